/*
 * Works out what the collection book shows from its inputs and its current state, and stores the
 * drafts typed into it. Cells, pages and picks are computed afresh on each call, so a changed
 * state needs no further updating. Layout setters change the state and then notify; draft setters
 * also save before they notify. A failed save does not interrupt typing: its error is kept and
 * handed over when the book closes.
 */
#include "main/pages/Book.h"

#include <algorithm>

namespace qv {

// A null image is kept too, so a picture that could not be drawn is not tried again.
const QImage& BookEntry::image() {
    if (!image_) image_ = thumbnail ? thumbnail() : QImage();
    return *image_;
}

// A postcard title counts when it is present, even if empty. Entries that are not gifts use their
// own title, not the item's.
std::string BookEntry::tileTitle() const {
    if (received && received->title) return *received->title;
    return received ? item.title() : title;
}

std::string BookView::Cell::id() const {
    switch (kind) {
        case Kind::entry:
            return "entry-" + entry->id;
        case Kind::slot:
            return "slot-" + std::to_string(number);
        case Kind::blank:
            break;
    }
    return "blank-" + std::to_string(position);
}

std::string_view sampleNote(Keepsake keepsake) {
    switch (keepsake) {
        case Keepsake::lantern:
            return "I still remember the quiet by the pond.";
        case Keepsake::pagoda:
            return "Remember walking under all those cherry blossoms?";
        case Keepsake::gundam:
            break;
    }
    return "I forgot how tiny we felt standing next to this guy.";
}

BookView::BookView(Inputs inputs, State initial)
    : inputs_(std::move(inputs)), state_(std::move(initial)) {}

// Reports a failed save even if nobody called close() before. The saveFailed callback must not
// throw here, as an exception leaving a destructor ends the program.
BookView::~BookView() {
    close();
}

// With b and d pinned, a, b, c, d becomes b, d, a, c. Only the pointers are copied; the entries
// stay shared.
BookEntries BookView::pinnedFirst(const BookEntries& entries, const std::set<std::string>& pinned) {
    BookEntries ordered = entries;
    std::stable_partition(ordered.begin(), ordered.end(),
                          [&](const auto& entry) { return pinned.contains(entry->id); });
    return ordered;
}

std::shared_ptr<BookEntry> BookView::defaultPick(const BookEntries& entries) {
    const auto pagoda = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        const Keepsake* keepsake = entry->item.template get<Keepsake>();
        return keepsake && *keepsake == Keepsake::pagoda;
    });
    if (pagoda != entries.end()) return *pagoda;
    return entries.empty() ? nullptr : entries.front();
}

// Without gifts the collected shelf is shown, although the state still remembers the received one.
bool BookView::showsReceived() const {
    return !inputs_.gifts.empty() && state_.shelf == Shelf::received;
}

namespace {

// Gives null for an id that is no longer listed as well as for none, so callers can fall back to
// their default.
std::shared_ptr<BookEntry> withID(const BookEntries& entries,
                                  const std::optional<std::string>& id) {
    if (!id) return nullptr;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return entry->id == *id; });
    return found == entries.end() ? nullptr : *found;
}

}  // namespace

std::shared_ptr<BookEntry> BookView::picked() const {
    if (auto chosen = withID(inputs_.entries, state_.pickedID)) return chosen;
    return defaultPick(inputs_.entries);
}

// The fallback uses the same order as cells(), so it is the first tile of the received shelf.
std::shared_ptr<BookEntry> BookView::pickedGift() const {
    if (auto chosen = withID(inputs_.gifts, state_.giftID)) return chosen;
    const BookEntries ordered = pinnedFirst(inputs_.gifts, inputs_.pinned);
    return ordered.empty() ? nullptr : ordered.front();
}

// Two entries with a total of 5 give two entry cells, slots 3 to 5 with slot 3 marked as next, and
// blanks at positions 5 to 7: eight cells, or two pages.
std::vector<BookView::Cell> BookView::cells() const {
    std::vector<Cell> cells;
    const bool received = showsReceived();
    for (const auto& entry :
         pinnedFirst(received ? inputs_.gifts : inputs_.entries, inputs_.pinned))
        cells.push_back(
            {.kind = Cell::Kind::entry, .entry = entry, .number = 0, .next = false, .position = 0});
    if (!received) {
        const auto count = std::int64_t(inputs_.entries.size());
        // Adds nothing when the entries already reach the total.
        for (std::int64_t number = count + 1; number <= inputs_.total; ++number)
            cells.push_back({.kind = Cell::Kind::slot,
                             .entry = nullptr,
                             .number = number,
                             .next = number == count + 1,
                             .position = 0});
    }
    // Rounds up to whole pages of four: 5 becomes 8, and the minimum turns 0 into 4.
    const std::size_t length = std::max<std::size_t>(4, (cells.size() + 3) / 4 * 4);
    while (cells.size() < length)
        cells.push_back({.kind = Cell::Kind::blank,
                         .entry = nullptr,
                         .number = 0,
                         .next = false,
                         .position = std::int64_t(cells.size())});
    return cells;
}

std::int64_t BookView::pageCount() const {
    return std::max<std::int64_t>(1, std::int64_t(cells().size()) / 4);
}

// Pages count from 0. The stored page is not rewritten: a stored 3 shows as 1 while there are two
// pages, and counts again once there are four.
std::int64_t BookView::page() const {
    const std::int64_t stored = showsReceived() ? state_.receivedPage : state_.collectedPage;
    return std::min(stored, pageCount() - 1);
}

// The order sets the priority: reviewing skipped photos hides any pick, and a shown gift comes
// before a keepsake.
BookView::Detail BookView::detail() const {
    if (state_.reviewingSkipped) return Detail::skipped;
    if (showsReceived() && pickedGift()) return Detail::received;
    if (picked()) return Detail::compose;
    return Detail::empty;
}

// The id goes to the shelf being shown, so the entry must come from that shelf. Reviewing has to
// end, or detail() would keep showing the skipped photos.
void BookView::pick(const BookEntry& entry) {
    state_.reviewingSkipped = false;
    (showsReceived() ? state_.giftID : state_.pickedID) = entry.id;
    notify(Change::layout);
}

void BookView::showShelf(Shelf shelf) {
    state_.shelf = shelf;
    state_.reviewingSkipped = false;
    notify(Change::layout);
}

void BookView::turnTo(std::int64_t page) {
    (showsReceived() ? state_.receivedPage : state_.collectedPage) = page;
    notify(Change::layout);
}

void BookView::setReviewingSkipped(bool reviewing) {
    state_.reviewingSkipped = reviewing;
    notify(Change::layout);
}

// A fresh item is only returned, not stored; it enters the drafts with the first edit.
SavedDrafts::Item BookView::itemDraft(const BookEntry& entry) const {
    if (const auto found = state_.drafts.items.find(entry.id); found != state_.drafts.items.end())
        return found->second;
    SavedDrafts::Item fresh;
    if (inputs_.demo)
        if (const Keepsake* keepsake = entry.item.get<Keepsake>())
            fresh.note = std::string(sampleNote(*keepsake));
    return fresh;
}

// Both functions hold this view's address, so the binding must not outlive the view. The getter
// reads the current state on every call.
Binding<std::string> BookView::binding(std::string SavedDrafts::*field) {
    return {[this, field] { return state_.drafts.*field; },
            [this, field](const std::string& value) {
                state_.drafts.*field = value;
                save();
                notify(Change::drafts);
            }};
}

// The entry is held by reference and must outlive the binding. The setter changes one field of the
// whole item, so in the demonstration a first edit of the title also stores the sample note.
Binding<std::string> BookView::itemBinding(const BookEntry& entry,
                                           std::string SavedDrafts::Item::*field) {
    return {[this, &entry, field] { return itemDraft(entry).*field; },
            [this, &entry, field](const std::string& value) {
                SavedDrafts::Item item = itemDraft(entry);
                item.*field = value;
                storeItem(entry, std::move(item));
            }};
}

Binding<std::optional<CardTheme>> BookView::themeBinding(const BookEntry& entry) {
    return {[this, &entry] { return itemDraft(entry).theme; },
            [this, &entry](const std::optional<CardTheme>& theme) {
                SavedDrafts::Item item = itemDraft(entry);
                item.theme = theme;
                storeItem(entry, std::move(item));
            }};
}

void BookView::storeItem(const BookEntry& entry, SavedDrafts::Item item) {
    // Untrimmed: a note of one space is kept. In the demonstration an emptied item stays, so a
    // cleared sample note doesn't come back.
    if (inputs_.demo || !item.note.empty() || !item.title.empty() || item.theme)
        state_.drafts.items.insert_or_assign(entry.id, std::move(item));
    else
        state_.drafts.items.erase(entry.id);
    save();
    notify(Change::drafts);
}

void BookView::save() {
    if (!inputs_.draftStore) return;
    try {
        // A file that didn't read is kept beside, never overwritten: one bad value would
        // otherwise lose every draft with the first keystroke.
        if (inputs_.draftsUnreadable) {
            inputs_.draftStore->setDraftsAside();
            // Cleared only after setting aside has succeeded. If that throws, the save is skipped
            // and the next one tries again.
            inputs_.draftsUnreadable = false;
        }
        inputs_.draftStore->saveDrafts(state_.drafts);
        // A later success forgets an earlier failure, so only the outcome of the last save is
        // reported.
        lastSaveError_ = nullptr;
    } catch (...) {
        lastSaveError_ = std::current_exception();
    }
}

void BookView::close() {
    if (closed_) return;
    // Set before the callback, so that a call to close() from inside it returns at once.
    closed_ = true;
    if (lastSaveError_ && inputs_.saveFailed) inputs_.saveFailed(lastSaveError_);
}

void BookView::notify(Change change) {
    if (changed) changed(change);
}

}  // namespace qv

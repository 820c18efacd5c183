#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "main/collection/CollectionStore.h"
#include "main/collection/GiftItem.h"
#include "main/collection/Postcard.h"
#include "main/collection/SavedDrafts.h"
#include "main/look/Palette.h"
#include "platform/files/FileURL.h"

namespace qv {

// One keepsake or received gift listed in the collection book. Shared by the cells and pages
// that show it; a new book makes new entries, and so draws their pictures again.
class BookEntry {
public:
    BookEntry(std::string id, std::string title, GiftItem item)
        : id(std::move(id)), title(std::move(title)), item(std::move(item)) {}

    // A collected keepsake: its photo's full path; a received gift: its gift id.
    std::string id;
    std::string title;
    GiftItem item;
    // Exactly for gifts.
    std::optional<Postcard> received;
    // Opens the entry's photo in the photo inspector; none for gifts.
    std::function<void()> openPhoto;
    // Draws the keepsake's 320 × 320 picture (a null image when it can't); main thread only.
    std::function<QImage()> thumbnail;

    // The picture: `thumbnail` run on the first call, its result kept.
    const QImage& image();

    // The title a tile shows: a gift's postcard title when it has one, else its item's.
    std::string tileTitle() const;

private:
    std::optional<QImage> image_;
};

using BookEntries = std::vector<std::shared_ptr<BookEntry>>;

// The book's fixed colours and the corner radii of its pages (its drawing: BookDrawing.h).
struct BookStyle {
    static inline const QColor ink = palette::bookInk;
    static inline const QColor brown = palette::bookBrown;
    static inline const QColor teal = palette::bookTeal;
    static inline const QColor red = palette::bookRed;
    static constexpr double leftRadius = 8;
    static constexpr double rightRadius = 13;
};

// Two-way access to one value of the book's state.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

// The collection book's data: what the book command hands it (never changed here), the state it
// keeps while it is shown, and what is derived from both. The widgets of BookSpread draw it and
// change its state through the members below, which tell `changed` afterwards.
class BookView {
public:
    enum class Shelf { collected, received };
    enum class Detail { skipped, received, compose, empty };
    // What a change touched: the layout (picks, pages, shelves) or only the drafts being typed.
    enum class Change { layout, drafts };

    // One place of the left page's grid.
    struct Cell {
        enum class Kind { entry, slot, blank };
        Kind kind = Kind::blank;
        std::shared_ptr<BookEntry> entry;
        // `slot`: the 1-based place in the set, and whether it is the first missing one.
        std::int64_t number = 0;
        bool next = false;
        // `blank`: the cell's position in the list.
        std::int64_t position = 0;

        // "entry-<id>", "slot-<number>", "blank-<position>".
        std::string id() const;
    };

    struct Inputs {
        std::string album;
        bool demo = false;
        // The collected keepsakes of all usable photos of the album, in photo order.
        BookEntries entries;
        // The album's usable photos less those known to make no keepsake.
        std::int64_t total = 0;
        std::string nextLabel;
        // Newest first.
        BookEntries gifts;
        std::vector<CollectionStore::SkippedPhoto> skipped;
        // Paths of pinned photos and ids of gifts on shelf places.
        std::set<std::string> pinned;
        std::function<void(const files::FileURL&)> openSkipped;
        std::function<void(const Postcard&)> preview;
        std::function<void(const Postcard&)> openGift;
        std::function<void(const BookEntry&)> togglePin;
        std::function<void(const BookEntry&)> removeGift;
        std::function<void(const BookEntry&)> exclude;
        // Where the drafts are saved; none in the demonstration, where nothing is written.
        std::optional<CollectionStore> draftStore;
        // "Drafts.json" was there but gave no drafts: it is set aside before the first save.
        bool draftsUnreadable = false;
        // A skipped photo's small picture (at most 288 pixels); called off the main thread.
        std::function<std::optional<QImage>(const files::FileURL&)> skippedThumbnail;
        // The page closed while the last save of the drafts had failed; main thread.
        std::function<void(std::exception_ptr)> saveFailed;
    };

    struct State {
        Shelf shelf = Shelf::collected;
        std::optional<std::string> pickedID;
        std::optional<std::string> giftID;
        std::int64_t collectedPage = 0;
        std::int64_t receivedPage = 0;
        bool reviewingSkipped = false;
        SavedDrafts drafts;
    };

    BookView(Inputs inputs, State initial);
    ~BookView();
    BookView(const BookView&) = delete;
    BookView& operator=(const BookView&) = delete;

    const Inputs& inputs() const { return inputs_; }
    const State& state() const { return state_; }

    // The entries whose id is pinned, then the others, each in their given order.
    static BookEntries pinnedFirst(const BookEntries& entries, const std::set<std::string>& pinned);
    // The first built-in pagoda, else the first entry.
    static std::shared_ptr<BookEntry> defaultPick(const BookEntries& entries);

    // The left page lists the gifts: there are some and the received shelf is chosen.
    bool showsReceived() const;
    std::shared_ptr<BookEntry> picked() const;
    std::shared_ptr<BookEntry> pickedGift() const;
    // The grid's cells: at least 4, a multiple of 4.
    std::vector<Cell> cells() const;
    std::int64_t pageCount() const;
    // The stored page of the shown shelf, at most the last page.
    std::int64_t page() const;
    // What the right page shows.
    Detail detail() const;

    // View state, as the tiles, the picker, the page buttons and "Done" change it.
    void pick(const BookEntry& entry);
    void showShelf(Shelf shelf);
    void turnTo(std::int64_t page);
    void setReviewingSkipped(bool reviewing);

    // The drafts: the entry's item (a fresh one, with the sample note of a built-in keepsake
    // in the demonstration), and bindings whose setters store and save at once.
    SavedDrafts::Item itemDraft(const BookEntry& entry) const;
    Binding<std::string> binding(std::string SavedDrafts::*field);
    Binding<std::string> itemBinding(const BookEntry& entry, std::string SavedDrafts::Item::*field);
    Binding<std::optional<CardTheme>> themeBinding(const BookEntry& entry);
    // The error of the last save when it failed.
    std::exception_ptr lastSaveError() const { return lastSaveError_; }

    // The page left the screen: a failed last save is reported once.
    void close();

    // Told after every change of the state.
    std::function<void(Change)> changed;

private:
    void storeItem(const BookEntry& entry, SavedDrafts::Item item);
    void save();
    void notify(Change change);

    Inputs inputs_;
    State state_;
    std::exception_ptr lastSaveError_;
    bool closed_ = false;
};

// The demonstration's sample note of a built-in keepsake.
std::string_view sampleNote(Keepsake keepsake);

}  // namespace qv

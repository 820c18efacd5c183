// The page builders of FolderPage: which photos of an album go on which shelf place.
#include <algorithm>
#include <deque>

#include "main/collection/FolderPage.h"
#include "main/collection/Log.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"

namespace qv {

namespace {

using files::FileError;
using files::FileURL;

[[noreturn]] void nothingUsable() {
    throw FileError(FileError::Code::corruptFile);
}

std::string nameWithoutExtension(const FileURL& url) {
    const std::string_view name = url.lastComponent();
    const std::string_view extension = url.pathExtension();
    if (extension.empty()) return std::string(name);
    // The extra 1 is the dot: "a.jpg" has 5 characters, less 3 and 1 leaves "a".
    return std::string(name.substr(0, name.size() - extension.size() - 1));
}

std::set<FileURL> canonical(const std::set<FileURL>& urls) {
    std::set<FileURL> out;
    for (const FileURL& url : urls) out.insert(url.canonical());
    return out;
}

// The built-in keepsake whose demonstration photo has the same content, compared in this order.
std::optional<Keepsake> demoKind(const FileURL& url, const FileURL& references) {
    static constexpr std::pair<const char*, Keepsake> demos[] = {
        {"20230330_090428.jpg", Keepsake::lantern},
        {"20230402_173054.jpg", Keepsake::pagoda},
        {"20230330_162856.jpg", Keepsake::gundam},
    };
    // The comparison reads no bytes unless the sizes are equal.
    for (const auto& [file, kind] : demos)
        if (files::contentsEqual(url.filesystemPath(), references.appending(file).filesystemPath()))
            return kind;
    return std::nullopt;
}

// The working state of one build. Listed photos are named by their index in rotation order.
class Build {
public:
    // Each listed URL must be a key of canonicalOf, spelled the same, or at() throws. When two
    // listed photos share a canonical path, emplace keeps the first, so find returns the lower
    // index.
    Build(std::vector<FileURL> listed, const std::map<FileURL, FileURL>& canonicalOf,
          const FileURL& references)
        : listed_(std::move(listed)), references_(references) {
        for (std::size_t i = 0; i < listed_.size(); ++i)
            lookup_.emplace(canonicalOf.at(listed_[i]), i);
    }

    std::size_t count() const { return listed_.size(); }
    const FileURL& url(std::size_t i) const { return listed_[i]; }

    // The listed photo with the same canonical path.
    std::optional<std::size_t> find(const std::optional<FileURL>& url) const {
        if (!url) return std::nullopt;
        const auto it = lookup_.find(url->canonical());
        if (it == lookup_.end()) return std::nullopt;
        return it->second;
    }

    // Puts listed photo u on position p unless it is unreadable or already on the page; a photo
    // that fails to be made is unreadable from then on.
    bool place(std::size_t u, std::int64_t position) {
        // A false result leaves the position empty, so the caller can try another photo there. The
        // unreadable check spares a second decoding of a photo that has already failed.
        const FileURL& url = listed_[u];
        if (unreadable_.count(url)) return false;
        for (const auto& [p, photo] : placed_)
            if (photo.url == url) return false;
        try {
            // The page's final number of places isn't known yet, so the photo is laid out for
            // three; the end of the constructor remakes it if that proves wrong.
            Photo photo(url, position, 3, demoKind(url, references_));
            photo.localTitle = nameWithoutExtension(url);
            placed_.emplace(position, std::move(photo));
            return true;
        } catch (const FileError& error) {
            qCDebug(qvCollection, "the photo %s can't be read: %s", url.path().c_str(),
                    error.what());
            unreadable_.insert(url);
            return false;
        }
    }

    std::map<std::int64_t, Photo>& placed() { return placed_; }
    bool isUnreadable(const FileURL& url) const { return unreadable_.count(url) != 0; }
    bool isPlaced(const FileURL& url) const {
        return std::any_of(placed_.begin(), placed_.end(),
                           [&](const auto& entry) { return entry.second.url == url; });
    }

private:
    std::vector<FileURL> listed_;
    // Only a reference: the caller's references folder must outlive the build.
    const FileURL& references_;
    std::map<FileURL, std::size_t> lookup_;
    std::map<std::int64_t, Photo> placed_;
    std::set<FileURL> unreadable_;
};

}  // namespace

// Builds the page in one pass: filter, order, choose the places, then fill them with pins,
// preferred photos, the rotation and backing photos, in that priority. A place is a shelf slot
// from 0 to 2; a position is an index into the places that were kept, and photos are placed by
// position.
FolderPage::FolderPage(files::FileURL directory, const std::vector<FileURL>& files,
                       const std::optional<FileURL>& after, const FileURL& references,
                       const RotationOptions& options, const Today& today)
    : directory(std::move(directory)) {
    // Filter.
    const std::optional<std::set<FileURL>> approved =
        options.approved ? std::optional(canonical(*options.approved)) : std::nullopt;
    const std::set<FileURL> excluded = canonical(options.excluded);
    std::vector<FileURL> eligible;
    std::map<FileURL, FileURL> canonicalOf;
    for (const FileURL& file : files) {
        FileURL path = file.canonical();
        // Without an approved set every photo passes that test, while an empty set approves none.
        // Exclusion wins over approval.
        if ((approved && !approved->count(path)) || excluded.count(path) || !isEligible(file))
            continue;
        eligible.push_back(file);
        canonicalOf.emplace(file, std::move(path));
    }

    // Order.
    Build build(ordered(eligible, options.order, options.seed, today.clock(), today.calendar),
                canonicalOf, references);
    const std::size_t n = build.count();
    if (n == 0) nothingUsable();

    // The places: drop the last one that neither a gift nor a live pin holds, else the last.
    const auto isCovered = [&](std::int64_t place) { return options.covered.count(place) != 0; };
    // A pin counts only while its photo is among the listed ones; a pin to a filtered photo leaves
    // its place free.
    const auto pinned = [&](std::int64_t place) -> std::optional<std::size_t> {
        const auto it = options.pins.find(place);
        return it == options.pins.end() ? std::nullopt : build.find(it->second);
    };
    std::vector<std::int64_t> places{0, 1, 2};
    const std::size_t target = options.includeBackingPhotos ? std::min<std::size_t>(n, 3) : 3;
    // With backing photos the page has no more places than photos. For one photo and a gift on
    // place 2 without pins, place 1 goes first, then place 0, leaving {2}: position 0 now stands
    // for place 2. std::next(free).base() turns the reverse iterator into a forward one to the
    // same element.
    while (places.size() > target) {
        const auto free = std::find_if(places.rbegin(), places.rend(), [&](std::int64_t place) {
            return !isCovered(place) && !pinned(place);
        });
        places.erase(free == places.rend() ? places.end() - 1 : std::next(free).base());
    }
    const auto positions = std::int64_t(places.size());

    // Pins on the open positions.
    std::deque<std::int64_t> open;
    for (std::int64_t p = 0; p < positions; ++p)
        if (!isCovered(places[std::size_t(p)])) open.push_back(p);
    std::size_t pinsPlaced = 0;
    // Pins go first so that no preferred or rotating photo takes their place. One that can't be
    // placed leaves its position to the later steps.
    for (const std::int64_t p : open)
        if (const auto u = pinned(places[std::size_t(p)]); u && build.place(*u, p)) ++pinsPlaced;
    std::deque<std::int64_t> free;
    for (const std::int64_t p : open)
        if (!build.placed().count(p)) free.push_back(p);
    const std::size_t freeAfterPins = free.size();

    // The preferred photos, then the rotation from the page start.
    std::vector<std::size_t> rotation;
    // The position is taken off the queue only on success, so the next photo offered gets the same
    // position. Only photos that count as rotation move the start of what follows.
    const auto fill = [&](std::deque<std::int64_t>& positionsLeft, std::size_t u, bool rotates) {
        if (!build.place(u, positionsLeft.front())) return;
        positionsLeft.pop_front();
        if (rotates) rotation.push_back(u);
    };
    for (const FileURL& url : options.preferred) {
        if (free.empty()) break;
        if (const auto u = build.find(url)) fill(free, *u, true);
    }
    const auto afterLastPlaced = [&](std::size_t otherwise) {
        return rotation.empty() ? otherwise : (rotation.back() + 1) % n;
    };
    const auto afterStart = build.find(after);
    // The page starts after the last preferred photo placed, else after the `after` photo, else at
    // 0. With five photos and `after` at index 1 the start is 2; a preferred photo placed from
    // index 4 makes it 0.
    const std::size_t start = afterLastPlaced(afterStart ? (*afterStart + 1) % n : 0);
    // At most one lap over the photos, so the loop ends even if too few can be read.
    for (std::size_t i = 0; i < n && !free.empty(); ++i) fill(free, (start + i) % n, true);

    // A backing photo behind each gift.
    if (options.includeBackingPhotos) {
        std::deque<std::int64_t> covered;
        for (std::int64_t p = 0; p < positions; ++p)
            if (isCovered(places[std::size_t(p)])) covered.push_back(p);
        const std::size_t backingStart = afterLastPlaced(start);
        // Backing photos continue where the visible ones stopped but aren't recorded in the
        // rotation, so they don't change `last`.
        for (std::size_t j = 0; j < n && !covered.empty(); ++j)
            fill(covered, (backingStart + j) % n, false);
    }

    auto& placed = build.placed();
    // An empty page is accepted only when gifts cover every place and no backing photos were asked
    // for.
    if (placed.empty() && (!open.empty() || options.includeBackingPhotos)) nothingUsable();

    // Both lists must be made before the photos are moved out of the build below, as isPlaced
    // looks at them there. Only photos that were tried can be known as unreadable; an untried one
    // stays in the lists.
    for (const FileURL& url : eligible)
        if (!build.isUnreadable(url)) candidates.push_back(url);
    for (std::size_t i = 0; i < n; ++i) {
        const FileURL& url = build.url((start + i) % n);
        if (!build.isPlaced(url) && !build.isUnreadable(url)) remaining.push_back(url);
    }
    // Passed as the next page's `after`, this decides where that page starts. With five photos and
    // three free positions it is the last one placed, so the next page brings new photos. With
    // three photos all fit, and the first one placed is taken instead, so the next page shifts by
    // one.
    if (!rotation.empty())
        last = build.url(freeAfterPins < n - pinsPlaced ? rotation.back() : rotation.front());
    else
        last = build.url(afterStart.value_or(n - 1));

    // Compaction: fewer photos than places close up, keeping their order.
    std::map<std::int64_t, Photo> laidOut;
    // Photos at positions 0 and 2 of places {0, 1, 2} move to 0 and 1, and originalSlots becomes
    // {0, 2}, which still tells the place each one came from.
    if (options.includeBackingPhotos && placed.size() < std::min<std::size_t>(n, 3)) {
        std::int64_t next = 0;
        for (auto& [p, photo] : placed) {
            originalSlots.push_back(places[std::size_t(p)]);
            laidOut.emplace(next++, std::move(photo));
        }
    } else {
        originalSlots = places;
        laidOut = std::move(placed);
    }
    // The page reaches to its last photo or gift. A single photo at position 0 gives one slot, but
    // three if a gift covers place 2; no photo and no gift gives 0.
    std::int64_t highest = laidOut.empty() ? -1 : laidOut.rbegin()->first;
    for (std::size_t j = 0; j < originalSlots.size(); ++j)
        if (isCovered(originalSlots[j])) highest = std::max(highest, std::int64_t(j));
    slotCount = 1 + highest;

    // Every photo at its position on a page of `slotCount` places.
    for (auto& [p, photo] : laidOut) {
        // A photo's tile depends on both its index and the count, so one made for three places is
        // kept only if both still hold. A remade photo needs its title set again.
        if (slotCount == 3 && photo.index == p) {
            photos.push_back(std::move(photo));
            continue;
        }
        Photo remade(photo.url, p, slotCount, photo.kind);
        remade.localTitle = nameWithoutExtension(photo.url);
        photos.push_back(std::move(remade));
    }
}

FolderPage FolderPage::ofSelection(const std::vector<FileURL>& selection,
                                   const std::optional<FileURL>& after, const FileURL& references,
                                   const RotationOptions& options, const Today& today) {
    // The same file chosen twice under different spellings is kept once, as first given. Sorting
    // follows, so the page's directory is the parent of the first photo by name, not of the first
    // one chosen.
    std::set<FileURL> seen;
    std::vector<FileURL> kept;
    for (const FileURL& url : selection)
        if (seen.insert(url.canonical()).second) kept.push_back(url);
    kept = sortedByName(std::move(kept));
    if (kept.empty()) nothingUsable();
    return FolderPage(kept.front().parent(), kept, after, references, options, today);
}

}  // namespace qv

/*
 * Keeps an album's photo references consistent while its folder moves, its page is rebuilt or its
 * photos are reordered, and stores the album as JSON. The keys of pins and gifts are positions in
 * current, so place() and move() renumber them together with it. A page build runs in a circle:
 * rotationOptions() gives the inputs, and place() takes the built page and sets the positions the
 * next call reads.
 */
#include "main/collection/ShelfAlbum.h"

#include "platform/crypto/Crypto.h"
#include "platform/files/Bookmark.h"

namespace qv {

using files::FileURL;

// Null for a demonstration or files album. The pointer leads into value_, so it must not be used
// after the source is assigned anew.
const FileURL* ShelfAlbum::Source::folderURL() const {
    const auto* folder = std::get_if<Folder>(&value_);
    return folder ? &folder->url : nullptr;
}

void ShelfAlbum::Source::encode(json::Writer& out) const {
    if (std::holds_alternative<Demo>(value_))
        out.enumCase("demo");
    else if (const auto* folder = std::get_if<Folder>(&value_))
        out.enumCase("folder", folder->url);
    else
        out.enumCase("files", std::get<Files>(value_).urls);
}

ShelfAlbum::Source ShelfAlbum::Source::decode(const json::Reader& in) {
    // The index is the position in this list, so the cases below depend on its order.
    const json::EnumCase c = in.enumCase({"demo", "folder", "files"});
    switch (c.index) {
        case 0:
            return demo();
        case 1:
            return folder(c.value<FileURL>());
        default:
            return files(c.value<std::vector<FileURL>>());
    }
}

ShelfAlbum::ShelfAlbum(std::string name, Source source)
    : ShelfAlbum(crypto::Uuid::random(), std::move(name), std::move(source), crypto::randomSeed()) {
}

ShelfAlbum::ShelfAlbum(crypto::Uuid id, std::string name, Source source, std::int64_t seed)
    : id(id), name(std::move(name)), source(std::move(source)), seed(seed) {}

void ShelfAlbum::resolveFolder() {
    const FileURL* folder = source.folderURL();
    if (!folder || !bookmark) return;
    const auto resolution = files::Bookmark::resolve(*bookmark);
    // Renewed before the comparison below, since a bookmark can be stale while the folder's URL is
    // unchanged. Nothing in the album has been altered yet if this throws.
    if (resolution.stale) bookmark = files::Bookmark::make(resolution.url);
    // Both sides are standardized, so another spelling of the same path does not rewrite the photo
    // fields.
    if (resolution.url.standardized() == folder->standardized()) return;
    moveFolder(resolution.url);
}

void ShelfAlbum::moveFolder(const FileURL& moved) {
    if (!source.folderURL()) return;
    // Keeps just the file name: with the folder moved to /b, /a/x.jpg becomes /b/x.jpg. That is
    // enough because a folder album takes its photos from directly inside the folder.
    const auto into = [&](const FileURL& url) { return moved.appending(url.lastComponent()); };
    source = Source::folder(moved);
    // An absent set must stay absent: it allows every eligible photo, which an empty set would
    // not.
    if (approved) {
        std::set<FileURL> next;
        for (const FileURL& url : *approved) next.insert(into(url));
        approved = std::move(next);
    }
    // Set elements are their own sort keys and can't be changed in place, so a new set is built.
    // The vector and the values of the map below can be rewritten where they are.
    std::set<FileURL> hidden;
    for (const FileURL& url : excluded) hidden.insert(into(url));
    excluded = std::move(hidden);
    for (FileURL& url : current) url = into(url);
    for (auto& [slot, url] : pins) url = into(url);
    if (cursor) cursor = into(*cursor);
}

RotationOptions ShelfAlbum::rotationOptions(bool resume) const {
    RotationOptions options{.order = order,
                            .seed = seed,
                            .approved = approved,
                            .excluded = excluded,
                            .pins = pins,
                            .preferred = {},
                            .covered = {},
                            .includeBackingPhotos = true};
    for (const auto& [place, gift] : gifts) options.covered.insert(place);
    // With four current photos and a gift on place 1, the photos at 0, 2 and 3 are preferred, in
    // that order.
    if (resume)
        for (std::size_t i = 0; i < current.size(); ++i)
            if (!gifts.count(std::int64_t(i))) options.preferred.push_back(current[i]);
    return options;
}

void ShelfAlbum::place(const FolderPage& page) {
    // Built apart from the old maps, because old and new positions overlap and renumbering in
    // place could overwrite an entry not yet looked up.
    std::map<std::int64_t, FileURL> newPins;
    std::map<std::int64_t, std::string> newGifts;
    for (std::size_t i = 0; i < page.photos.size() && i < page.originalSlots.size(); ++i) {
        // The slot this page position had before. If originalSlots[2] is 5, what was kept under
        // key 5 moves to key 2.
        const std::int64_t slot = page.originalSlots[i];
        const FileURL& url = page.photos[i].url;
        // The slot alone does not keep a pin: the photo there must still be the same file,
        // compared in canonical form. The new pin takes the page's URL.
        if (const auto pin = pins.find(slot);
            pin != pins.end() && pin->second.canonical() == url.canonical())
            newPins.emplace(std::int64_t(i), url);
        // A gift follows its slot whatever photo the page has there.
        if (const auto gift = gifts.find(slot); gift != gifts.end())
            newGifts.emplace(std::int64_t(i), gift->second);
    }
    pins = std::move(newPins);
    gifts = std::move(newGifts);
    current.clear();
    for (const Photo& photo : page.photos) current.push_back(photo.url);
}

void ShelfAlbum::move(std::int64_t from, std::int64_t to) {
    const auto count = std::int64_t(current.size());
    if (from < 0 || to < 0 || from >= count || to >= count) return;
    // Maps new position to old one; this local hides the album's own order field. Moving 0 to 2
    // among four photos turns 0 1 2 3 into 1 2 3 and then 1 2 0 3.
    std::vector<std::int64_t> order(current.size());
    for (std::int64_t i = 0; i < count; ++i) order[std::size_t(i)] = i;
    order.erase(order.begin() + from);
    // Inserting after the erase makes `to` the final position in both directions; the last
    // position becomes the end of the shortened list.
    order.insert(order.begin() + to, from);

    std::vector<FileURL> moved;
    std::map<std::int64_t, FileURL> newPins;
    std::map<std::int64_t, std::string> newGifts;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t old = order[std::size_t(i)];
        moved.push_back(current[std::size_t(old)]);
        // Looked up by old position and stored under the new one. A pin or gift whose key is not a
        // position of current is not carried over.
        if (const auto pin = pins.find(old); pin != pins.end()) newPins.emplace(i, pin->second);
        if (const auto gift = gifts.find(old); gift != gifts.end())
            newGifts.emplace(i, gift->second);
    }
    current = std::move(moved);
    pins = std::move(newPins);
    gifts = std::move(newGifts);
}

std::set<std::string> ShelfAlbum::pinnedIDs() const {
    std::set<std::string> ids;
    // Paths and gift ids share one set, so a photo pinned on two slots appears once.
    for (const auto& [place, url] : pins) ids.insert(url.path());
    for (const auto& [place, gift] : gifts) ids.insert(gift);
    return ids;
}

void ShelfAlbum::encode(json::ObjectWriter& out) const {
    out.field("id", id);
    out.field("name", name);
    out.field("source", source);
    out.optionalField("bookmark", bookmark);
    out.optionalField("approved", approved);
    out.field("excluded", excluded);
    out.field("order", order);
    out.field("seed", seed);
    out.field("current", current);
    out.optionalField("cursor", cursor);
    out.optionalField("lastRotation", lastRotation);
    out.field("pins", pins);
    out.field("gifts", gifts);
}

ShelfAlbum ShelfAlbum::decode(const json::ObjectReader& in) {
    // Fields are read in their declared order, so the first failure is the first field's.
    auto id = in.field<crypto::Uuid>("id");
    auto name = in.field<std::string>("name");
    auto source = in.field<Source>("source");
    auto bookmark = in.optionalField<json::Bytes>("bookmark");
    auto approved = in.optionalField<std::set<FileURL>>("approved");
    auto excluded = in.field<std::set<FileURL>>("excluded");
    auto order = in.field<RotationOrder>("order");
    auto seed = in.field<std::int64_t>("seed");
    // The constructor needs the seed, so the fields read before it wait in locals; the later ones
    // can go straight into the album.
    ShelfAlbum album(id, std::move(name), std::move(source), seed);
    album.bookmark = std::move(bookmark);
    album.approved = std::move(approved);
    album.excluded = std::move(excluded);
    album.order = order;
    album.current = in.field<std::vector<FileURL>>("current");
    album.cursor = in.optionalField<FileURL>("cursor");
    album.lastRotation = in.optionalField<json::Date>("lastRotation");
    album.pins = in.field<std::map<std::int64_t, FileURL>>("pins");
    album.gifts = in.field<std::map<std::int64_t, std::string>>("gifts");
    return album;
}

}  // namespace qv

#include "main/collection/ShelfAlbum.h"

#include "platform/crypto/Crypto.h"
#include "platform/files/Bookmark.h"

namespace qv {

using files::FileURL;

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
    if (resolution.stale) bookmark = files::Bookmark::make(resolution.url);
    if (resolution.url.standardized() == folder->standardized()) return;

    const FileURL moved = resolution.url;
    const auto into = [&](const FileURL& url) { return moved.appending(url.lastComponent()); };
    source = Source::folder(moved);
    if (approved) {
        std::set<FileURL> next;
        for (const FileURL& url : *approved) next.insert(into(url));
        approved = std::move(next);
    }
    std::set<FileURL> hidden;
    for (const FileURL& url : excluded) hidden.insert(into(url));
    excluded = std::move(hidden);
    for (FileURL& url : current) url = into(url);
    for (auto& [slot, url] : pins) url = into(url);
    if (cursor) cursor = into(*cursor);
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

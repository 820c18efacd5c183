/*
 * Maintains the list of remembered albums and the selection, and converts the whole library to and
 * from JSON. Albums are matched by id: update() refreshes a saved one and writes the file, while
 * remember() and forget() change just the value in memory, leaving the write to the caller.
 */
#include "main/collection/ShelfLibrary.h"

#include <algorithm>

#include "platform/crypto/Crypto.h"
#include "platform/files/Bookmark.h"

namespace qv {

void ShelfLibrary::update(const ShelfAlbum& album, const files::FileURL& root) {
    const auto saved = std::ranges::find(albums, album.id, &ShelfAlbum::id);
    if (saved != albums.end()) {
        // Taken out first, because the assignment below overwrites the whole saved album, bookmark
        // included.
        std::optional<json::Bytes> bookmark = std::move(saved->bookmark);
        *saved = album;
        if (!saved->bookmark) saved->bookmark = std::move(bookmark);
        selected = album.id;
    } else {
        selected.reset();
    }
    write(*this, root.appending(fileName));
}

void ShelfLibrary::remember(const ShelfAlbum& album) {
    ShelfAlbum copy = album;
    // Done on the copy before the list is touched, so a failure leaves the library as it was. The
    // copy also outlives the erase below if the argument is itself an element of albums.
    if (const files::FileURL* folder = copy.source.folderURL())
        copy.bookmark = files::Bookmark::make(*folder);
    std::erase_if(albums, [&](const ShelfAlbum& a) { return a.id == copy.id; });
    selected = copy.id;
    albums.push_back(std::move(copy));
}

void ShelfLibrary::forget(const crypto::Uuid& id) {
    std::erase_if(albums, [&](const ShelfAlbum& a) { return a.id == id; });
    if (selected == id) selected.reset();
}

files::FileURL ShelfLibrary::noteURL(const files::FileURL& photo, const files::FileURL& root) {
    // The digest gives a name of fixed length without slashes, whatever the photo's path holds.
    return root.appending("Stories").appending(crypto::sha256Hex(photo.standardized().path()));
}

void ShelfLibrary::encode(json::ObjectWriter& out) const {
    out.field("albums", albums);
    out.optionalField("selected", selected);
    out.optionalField("origin", origin);
    out.field("onDesktop", onDesktop);
    out.optionalField("due", due);
}

ShelfLibrary ShelfLibrary::decode(const json::ObjectReader& in) {
    ShelfLibrary library;
    library.albums = in.field<std::vector<ShelfAlbum>>("albums");
    library.selected = in.optionalField<crypto::Uuid>("selected");
    library.origin = in.optionalField<geo::Point>("origin");
    library.onDesktop = in.field<bool>("onDesktop");
    library.due = in.optionalField<json::Date>("due");
    return library;
}

}  // namespace qv

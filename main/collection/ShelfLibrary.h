#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "main/collection/OwnFiles.h"
#include "main/collection/ShelfAlbum.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/FileURL.h"
#include "platform/geometry/Point.h"
#include "platform/json/Coding.h"
#include "platform/json/Date.h"

namespace qv {

// The saved shelves: the remembered albums and the state of the shelf window at the last save,
// the whole content of "Shelf.json" in the collection folder.
struct ShelfLibrary {
    static constexpr std::string_view fileName = "Shelf.json";

    // Oldest remembered first.
    std::vector<ShelfAlbum> albums;
    // The saved album active at the last save.
    std::optional<crypto::Uuid> selected;
    // The shelf panel's position on screen.
    std::optional<geo::Point> origin;
    bool onDesktop = false;
    // When the next timed rotation is due.
    std::optional<json::Date> due;

    // Replaces the saved copy of the album (keeping its bookmark when the album has none) and
    // selects it; an album that is not saved is not added and clears the selection. Then writes
    // "Shelf.json" under root (the value has changed even when that throws).
    void update(const ShelfAlbum& album, const files::FileURL& root);
    // Saves the album last, replacing an earlier copy, and selects it. A folder album gets a
    // fresh bookmark of its folder; when that fails (the folder is gone) the error is thrown and
    // nothing changes. Writes nothing.
    void remember(const ShelfAlbum& album);
    // Removes the saved album with that id, and the selection if it was that album.
    void forget(const crypto::Uuid& id);

    // The collection's writer: creates the folder of `url` with mode 0700, encodes the value
    // compactly and replaces the file atomically (an encoding failure writes nothing). Throws
    // files::FileError or json::Error.
    template <json::Codable T>
    static void write(const T& value, const files::FileURL& url) {
        collection::writeOwnFile(json::encode(value), url);
    }

    // The private caption file of a photo: root/Stories/<digest of the standardized path>.
    static files::FileURL noteURL(const files::FileURL& photo, const files::FileURL& root);

    void encode(json::ObjectWriter& out) const;
    static ShelfLibrary decode(const json::ObjectReader& in);

    friend bool operator==(const ShelfLibrary&, const ShelfLibrary&) = default;
};

}  // namespace qv

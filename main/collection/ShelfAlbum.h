#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "main/collection/FolderPage.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/FileURL.h"
#include "platform/json/Coding.h"
#include "platform/json/Date.h"

namespace qv {

// One album: where its photos come from, what the user decided about them and where its rotation
// stands. A saved album is matched by its id.
struct ShelfAlbum {
    // Where the photos come from: the built-in demonstration photos, every eligible photo
    // directly inside a folder, or exactly these files.
    class Source {
    public:
        struct Demo {
            friend bool operator==(const Demo&, const Demo&) = default;
        };
        struct Folder {
            files::FileURL url;
            friend bool operator==(const Folder&, const Folder&) = default;
        };
        struct Files {
            std::vector<files::FileURL> urls;
            friend bool operator==(const Files&, const Files&) = default;
        };
        using Value = std::variant<Demo, Folder, Files>;

        explicit Source(Value value) : value_(std::move(value)) {}
        static Source demo() { return Source(Demo{}); }
        static Source folder(files::FileURL url) { return Source(Folder{std::move(url)}); }
        static Source files(std::vector<files::FileURL> urls) {
            return Source(Files{std::move(urls)});
        }

        const Value& value() const { return value_; }
        // The folder of a folder album.
        const files::FileURL* folderURL() const;

        // {"demo": {}}, {"folder": {"_0": url}}, {"files": {"_0": [url, ...]}}.
        void encode(json::Writer& out) const;
        static Source decode(const json::Reader& in);

        friend bool operator==(const Source&, const Source&) = default;

    private:
        Value value_;
    };

    crypto::Uuid id;
    std::string name;
    Source source;
    // The folder's bookmark, for a remembered folder album.
    std::optional<json::Bytes> bookmark;
    // The photos allowed on the shelf; absent allows every eligible photo.
    std::optional<std::set<files::FileURL>> approved;
    // The photos the user hid.
    std::set<files::FileURL> excluded;
    RotationOrder order = RotationOrder::filename;
    std::int64_t seed = 1;
    // The photos of the page last placed on the shelf, in page order.
    std::vector<files::FileURL> current;
    // The photo after which the next page of a rotation begins.
    std::optional<files::FileURL> cursor;
    std::optional<json::Date> lastRotation;
    // Shelf slot to pinned photo, and to the gift id standing there.
    std::map<std::int64_t, files::FileURL> pins;
    std::map<std::int64_t, std::string> gifts;

    // A new album: a fresh random id and a random seed in 1 ... 2^63 - 1, the rest at defaults.
    ShelfAlbum(std::string name, Source source);
    ShelfAlbum(crypto::Uuid id, std::string name, Source source, std::int64_t seed);

    // For a folder album with a bookmark: finds the folder again and, when it has moved, points
    // the source and every photo field (approved, excluded, current, pins, cursor) into it by
    // file name. A stale bookmark is made again. Throws the bookmark's files::FileError, leaving
    // the album as it was.
    void resolveFolder();
    // Points a folder album at `folder` and every photo field into it by file name, as a move
    // found by resolveFolder does; the bookmark is left as it is.
    void moveFolder(const files::FileURL& folder);

    // The inputs of this album's next page build: its order, seed, approved and hidden photos
    // and pins, the places its gifts stand on and, to build the page it shows again (`resume`),
    // its current photos on the places without a gift.
    RotationOptions rotationOptions(bool resume) const;
    // Takes a built page: the pins still on their photo and the gifts on a kept place follow
    // their place to its page position; the others are dropped. `current` becomes the page.
    void place(const FolderPage& page);
    // Moves the photo at page position `from` to `to`, each photo keeping its pin and its gift;
    // nothing changes unless both are positions of `current`.
    void move(std::int64_t from, std::int64_t to);
    // The paths of the pinned photos and the ids of the gifts on the shelf.
    std::set<std::string> pinnedIDs() const;

    void encode(json::ObjectWriter& out) const;
    static ShelfAlbum decode(const json::ObjectReader& in);

    friend bool operator==(const ShelfAlbum&, const ShelfAlbum&) = default;
};

}  // namespace qv

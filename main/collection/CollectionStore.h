#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/collection/GiftItem.h"
#include "main/collection/Postcard.h"
#include "main/collection/SavedDrafts.h"
#include "platform/files/FileURL.h"
#include "platform/json/Coding.h"

namespace qv {

// What the application keeps on disk about the user's photos and gifts, in one private folder:
//
//   Shelf.json    the saved shelves (ShelfLibrary)
//   Drafts.json   the collection book's postcard drafts
//   Collected/    one analysis record per photo version, named by its record key
//   Postcards/    the kept gifts, each named by its gift id
//   Stories/      one private caption per photo (MemoryNote)
//   Imports/      photos brought in from elsewhere
//
// A plain value: every call works on the files directly. Folders are made with mode 0700, every
// file is replaced atomically.
struct CollectionStore {
    // One photo's analysis record. Every key is optional.
    struct Discovery {
        std::optional<GiftItem> item;
        // True in every record written here; a record without it is trusted only in part.
        std::optional<bool> objectChecked;
        // Why the photo stayed a framed photo, as the album preparation words it.
        std::optional<std::string> skipReason;

        void encode(json::ObjectWriter& out) const;
        static Discovery decode(const json::ObjectReader& in);
        friend bool operator==(const Discovery&, const Discovery&) = default;
    };

    struct SkippedPhoto {
        files::FileURL url;
        std::string reason;
        friend bool operator==(const SkippedPhoto&, const SkippedPhoto&) = default;
    };

    // A photo and what it became, when it became a keepsake (a built-in one's `prepared` item,
    // or the photo's gift item).
    struct Outcome {
        files::FileURL url;
        std::optional<GiftItem> item;
    };

    struct Progress {
        std::vector<std::pair<files::FileURL, GiftItem>> collected;
        std::vector<SkippedPhoto> skipped;
        // The photos asked about, less those known to have no keepsake.
        std::int64_t total = 0;
    };

    files::FileURL root;

    // $XDG_DATA_HOME/Quorvel (~/.local/share/Quorvel without an absolute $XDG_DATA_HOME).
    static files::FileURL defaultRoot();

    // Writes a skip record for each photo. The first failure is thrown; records written before
    // it stay.
    void recordSkips(const std::map<files::FileURL, std::string>& reasons) const;
    // Writes a record of what each photo became, in order, replacing any earlier record of the
    // same version (a skip record too). The first failure is thrown.
    void collect(const std::vector<Outcome>& photos) const;
    // How far the collection has come for these photos. A photo among `current` (the shelf's
    // live photos) is taken from there; the others from their records, an unreadable record
    // counting as none. Never fails.
    Progress progress(const std::vector<files::FileURL>& urls,
                      const std::vector<Outcome>& current) const;

    // Keeps a received gift as Postcards/<gift id>. Throws the encoding's files::FileError
    // before anything is written, or the write's.
    void keep(const Postcard& postcard) const;
    // The kept gifts that read, newest first (equal dates by path), as (gift id, postcard).
    // Never fails.
    std::vector<std::pair<std::string, Postcard>> gifts() const;
    // Deletes a kept gift. Refused with noSuchFile unless `id` names, directly in Postcards, a
    // gift file whose re-encoded bytes give exactly that id: nothing else is ever deleted.
    void removeGift(std::string_view id) const;

    // Writes "Drafts.json".
    void saveDrafts(const SavedDrafts& drafts) const;
    // The saved drafts, or nothing when "Drafts.json" is missing, unreadable or doesn't decode.
    std::optional<SavedDrafts> drafts() const;
    // The same, telling a missing file from one that is there but gives no drafts.
    struct DraftsFile {
        std::optional<SavedDrafts> drafts;
        bool unreadable = false;
    };
    DraftsFile readDrafts() const;
    // Renames "Drafts.json" to "Drafts.json.unreadable" (replacing an older one), so that a
    // file that didn't read is kept rather than overwritten. Throws files::FileError; a file
    // that is gone already is no error.
    void setDraftsAside() const;

    // The name of a photo's record: the digest of its standardized path, "|", its size and "|"
    // and its modification time in seconds since 1970 (shortest form, always with a fraction),
    // with 0 and "0.0" when the file can't be asked about. A changed, replaced or moved photo
    // gets a new record.
    static std::string recordKey(const files::FileURL& photo);
    files::FileURL recordURL(const files::FileURL& photo) const;
    // The digest of a gift file's bytes followed by ".quorvel".
    static std::string giftID(std::string_view giftFileBytes);

    // Creates the destination's folder privately and replaces the file atomically.
    static void write(std::string_view bytes, const files::FileURL& url);
};

}  // namespace qv

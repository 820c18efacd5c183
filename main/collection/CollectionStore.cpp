/*
 * Keeps photo analysis results, received gifts and postcard drafts as files under one root folder,
 * and reads them back. Nothing is cached, so what collect() or recordSkips() learns reaches
 * progress() through the disk, under a name that recordKey() derives from the photo's path, size
 * and modification time. Gifts are named by the digest of their own bytes, which removeGift()
 * works out again before it deletes. Failed reads give empty or partial results, while failed
 * writes and removals throw. Before saving over drafts that readDrafts() reports as unreadable,
 * setDraftsAside() has to run, or the old file is lost.
 */
#include "main/collection/CollectionStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "main/collection/Log.h"
#include "main/collection/OwnFiles.h"
#include "platform/crypto/Crypto.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Locations.h"

namespace qv {

namespace {

using files::FileError;
using files::FileURL;

constexpr std::string_view kGiftExtension = "quorvel";

// The Discovery written for a photo: what it became, or why it was skipped.
void writeRecord(const CollectionStore& store, const FileURL& photo,
                 const CollectionStore::Discovery& record) {
    CollectionStore::write(json::encode(record), store.recordURL(photo));
}

FileError noSuchGift(const FileURL& path) {
    return FileError(FileError::Code::noSuchFile, path.path());
}

}  // namespace

void CollectionStore::Discovery::encode(json::ObjectWriter& out) const {
    out.optionalField("item", item);
    out.optionalField("objectChecked", objectChecked);
    out.optionalField("skipReason", skipReason);
}

// The braces fill the members in declaration order, so reordering Discovery means changing this
// line too. A missing key leaves its member empty, and progress() then decides how far the record
// counts.
CollectionStore::Discovery CollectionStore::Discovery::decode(const json::ObjectReader& in) {
    return {in.optionalField<GiftItem>("item"), in.optionalField<bool>("objectChecked"),
            in.optionalField<std::string>("skipReason")};
}

FileURL CollectionStore::defaultRoot() {
    return FileURL::fromPath((files::dataHome() / "Quorvel").native());
}

void CollectionStore::recordSkips(const std::map<FileURL, std::string>& reasons) const {
    // With no item in the record, progress() lists the photo as skipped and also takes it off the
    // total.
    for (const auto& [photo, reason] : reasons)
        writeRecord(*this, photo, {std::nullopt, true, reason});
}

void CollectionStore::collect(const std::vector<Outcome>& photos) const {
    // The empty skip reason matters: a photo skipped earlier and collected now loses the old
    // reason with the old record. An outcome without an item is written too, and progress() then
    // takes that photo as finished without a keepsake.
    for (const Outcome& photo : photos) writeRecord(*this, photo.url, {photo.item, true, {}});
}

CollectionStore::Progress CollectionStore::progress(const std::vector<FileURL>& urls,
                                                    const std::vector<Outcome>& current) const {
    Progress progress;
    // Starts at the number asked about and drops by one for each photo known to have no item. With
    // 5 photos, one live without an item, one with a skip record and three without records, the
    // total ends at 3 and those three still count as outstanding.
    progress.total = std::int64_t(urls.size());
    for (const FileURL& url : urls) {
        // The shelf's live photos know what they became; their records are not read.
        if (const auto live = std::ranges::find(current, url, &Outcome::url);
            live != current.end()) {
            if (live->item)
                progress.collected.emplace_back(url, *live->item);
            else
                --progress.total;
            // Going on to the record as well would count a live photo twice.
            continue;
        }
        const auto record = collection::readOwnFile<Discovery>(recordURL(url));
        // A photo edited since its analysis has a new record name, so it ends here and stays in
        // the total until it is analysed again.
        if (!record) continue;
        // An item from a record that was never checked for an object is not trusted, unless it
        // is a built-in keepsake.
        const bool trusted = record->objectChecked.value_or(false) || !record->item ||
                             record->item->kind() == GiftItem::Case::prepared;
        // An untrusted record acts like a missing one: the photo stays in the total but in neither
        // list. A record holding just a skip reason has no item to doubt, so it passes.
        if (!trusted) continue;
        if (record->skipReason) progress.skipped.push_back({url, *record->skipReason});
        if (record->item)
            progress.collected.emplace_back(url, *record->item);
        else
            --progress.total;
    }
    return progress;
}

void CollectionStore::keep(const Postcard& postcard) const {
    // Encoded once, so that the name is the digest of exactly the bytes written. Keeping an
    // identical gift again gives the same name and leaves one file.
    const std::string bytes = postcard.encoded();
    write(bytes, root.appending("Postcards").appending(giftID(bytes)));
}

std::vector<std::pair<std::string, Postcard>> CollectionStore::gifts() const {
    std::vector<files::DirectoryEntry> entries;
    try {
        entries = files::listDirectory(root.appending("Postcards"), {.includeHidden = true});
    } catch (const FileError& error) {
        qCDebug(qvCollection, "no kept gifts: %s can't be listed: %s",
                root.appending("Postcards").path().c_str(), error.what());
        return {};
    }
    // Dates are read once, before sorting, because a file touched during the sort could make the
    // comparison contradict itself. The pointers lead into entries, which must not grow or be
    // reordered until the last loop is done.
    std::vector<std::pair<double, const files::DirectoryEntry*>> dated;
    dated.reserve(entries.size());
    for (const auto& entry : entries) {
        const auto revision = files::revision(entry.url.path());
        // A file whose date can't be read gets minus infinity and so sorts after the dated ones.
        dated.emplace_back(
            revision ? revision->modified.unixSeconds() : -std::numeric_limits<double>::infinity(),
            &entry);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second->url.path() < b.second->url.path();
    });
    std::vector<std::pair<std::string, Postcard>> gifts;
    for (const auto& [date, entry] : dated) {
        if (entry->url.pathExtension() != kGiftExtension) continue;
        // The try stands inside the loop, so a damaged gift costs its own entry and the others are
        // still returned.
        try {
            gifts.emplace_back(entry->name, Postcard::read(entry->url.path()));
        } catch (const FileError& error) {
            qCWarning(qvCollection, "the kept gift %s can't be read: %s", entry->url.path().c_str(),
                      error.what());
        } catch (const json::Error& error) {
            qCWarning(qvCollection, "the kept gift %s is damaged: %s", entry->url.path().c_str(),
                      error.what());
        }
    }
    return gifts;
}

void CollectionStore::removeGift(std::string_view id) const {
    // The path is built first but doesn't reach the disk until the checks pass. For the id
    // "../x.quorvel" the last component is "x.quorvel", which differs from the id, so it is
    // refused.
    const FileURL path = root.appending("Postcards").appending(id);
    // Only a plain name of a gift file inside Postcards, never a path, a hidden entry or the
    // folder itself.
    if (id.empty() || path.lastComponent() != id || id.front() == '.' ||
        path.pathExtension() != kGiftExtension)
        throw noSuchGift(path);
    std::string bytes;
    try {
        // Decoding and encoding again gives the form that keep() hashed, and proves that the file
        // really holds a postcard.
        bytes = Postcard::read(path.path()).encoded();
    } catch (const FileError&) {
        throw noSuchGift(path);
    } catch (const json::Error&) {
        throw noSuchGift(path);
    }
    // A gift file that was renamed gives a digest other than its name and is left in place.
    if (giftID(bytes) != id) throw noSuchGift(path);
    files::removeFile(path.path());
}

void CollectionStore::saveDrafts(const SavedDrafts& drafts) const {
    write(json::encode(drafts), root.appending("Drafts.json"));
}

std::optional<SavedDrafts> CollectionStore::drafts() const {
    return collection::readOwnFile<SavedDrafts>(root.appending("Drafts.json"));
}

CollectionStore::DraftsFile CollectionStore::readDrafts() const {
    const FileURL url = root.appending("Drafts.json");
    try {
        return {json::decode<SavedDrafts>(
                    files::readRegularFile(url.path(), collection::kOwnFileLimit)),
                false};
    } catch (const FileError& error) {
        // No file is the normal state before the first save, so it is neither logged nor reported
        // as unreadable.
        if (error.code() != FileError::Code::noSuchFile)
            qCWarning(qvCollection, "the drafts file %s can't be read: %s", url.path().c_str(),
                      error.what());
        return {std::nullopt, error.code() != FileError::Code::noSuchFile};
    } catch (const json::Error& error) {
        qCWarning(qvCollection, "the drafts file %s is damaged: %s", url.path().c_str(),
                  error.what());
        return {std::nullopt, true};
    }
}

void CollectionStore::setDraftsAside() const {
    const std::string from = root.appending("Drafts.json").path();
    // The new name is in the same folder, so rename() stays within one file system and replaces an
    // older copy in one step.
    const std::string to = from + ".unreadable";
    if (std::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)
        throw FileError::fromErrno(errno, FileError::Access::write, from);
}

std::string CollectionStore::recordKey(const FileURL& photo) {
    const auto revision = files::revision(photo.path());
    // A photo /p/a.jpg of 1200 bytes, modified at 1700000000 seconds, gives
    // "/p/a.jpg|1200|1700000000.0". Changing this form would orphan the existing records, and
    // their photos would count as not yet analysed.
    const std::string text = photo.standardized().path() + "|" +
                             std::to_string(revision ? revision->size : 0) + "|" +
                             json::doubleText(revision ? revision->modified.unixSeconds() : 0.0);
    return crypto::sha256Hex(text);
}

FileURL CollectionStore::recordURL(const FileURL& photo) const {
    return root.appending("Collected").appending(recordKey(photo));
}

std::string CollectionStore::giftID(std::string_view giftFileBytes) {
    // gifts() and removeGift() test for this same extension, so a gift named otherwise would be
    // neither listed nor removable.
    return crypto::sha256Hex(giftFileBytes) + "." + std::string(kGiftExtension);
}

void CollectionStore::write(std::string_view bytes, const FileURL& url) {
    collection::writeOwnFile(bytes, url);
}

}  // namespace qv

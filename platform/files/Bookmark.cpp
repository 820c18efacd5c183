/*
 * Saves a folder's URL, device and inode as JSON and later turns those bytes back into a current
 * URL. Resolving trusts device and inode before the path, and accepts a folder of another identity
 * only as a last resort.
 */
#include "platform/files/Bookmark.h"

#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Log.h"

namespace qv::files {

namespace {

// The bookmark's bytes: {"url", "device", "inode"}.
struct Record {
    FileURL url;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    void encode(json::ObjectWriter& out) const {
        out.field("url", url);
        out.field("device", device);
        out.field("inode", inode);
    }
    static Record decode(const json::ObjectReader& in) {
        return {in.field<FileURL>("url"), in.field<std::uint64_t>("device"),
                in.field<std::uint64_t>("inode")};
    }
};

bool isFolder(const std::optional<FileStatus>& s) {
    return s && s->type == FileStatus::Type::directory;
}

bool isSameFolder(const std::optional<FileStatus>& s, const Record& record) {
    // An inode number is unique only within its device, so both must match. isFolder comes first
    // because it also rules out an empty status before the dereference.
    return isFolder(s) && s->device == record.device && s->inode == record.inode;
}

}  // namespace

json::Bytes Bookmark::make(const FileURL& folder) {
    const auto s = targetStatus(folder.path());
    if (!isFolder(s)) throw FileError(FileError::Code::noSuchFile, folder.path());
    const std::string text = json::encode(Record{folder, s->device, s->inode});
    return json::Bytes(text.begin(), text.end());
}

Bookmark::Resolution Bookmark::resolve(std::span<const std::uint8_t> bytes) {
    std::optional<Record> decoded;
    try {
        decoded = json::fromValue<Record>(json::parse(bytes));
    } catch (const json::Error&) {
        throw FileError(FileError::Code::corruptFile);
    }
    const Record& record = *decoded;
    if (isSameFolder(targetStatus(record.url.path()), record)) return {record.url, false};
    try {
        // Hidden entries are included so that a rename to a dot name is found. Entry statuses
        // don't follow links, so a link to the folder is passed over.
        for (const DirectoryEntry& entry :
             listDirectory(record.url.parent(), {.includeHidden = true})) {
            if (isSameFolder(entry.status, record)) return {entry.url, true};
        }
    } catch (const FileError& error) {
        // The old parent is gone too; only the path itself can still hold a folder.
        qCDebug(qvFiles, "a bookmarked folder's parent %s can't be listed: %s",
                record.url.parent().path().c_str(), error.what());
    }
    // A folder recorded with inode 40 whose path now holds one with inode 52 failed both
    // comparisons and is accepted here by path alone.
    if (isFolder(targetStatus(record.url.path()))) return {record.url, true};
    throw FileError(FileError::Code::noSuchFile, record.url.path());
}

}  // namespace qv::files

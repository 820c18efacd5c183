#pragma once

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FileURL.h"

// The file-system calls the collection and the photo listings need, each failure a FileError.
namespace qv::files {

// A moment as the file system keeps it, to the nanosecond.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    // Seconds since 1970 as a double: seconds + nanoseconds / 1e9.
    double unixSeconds() const { return double(seconds) + double(nanoseconds) / 1e9; }
    friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

// What lstat or stat tells of one entry.
struct FileStatus {
    enum class Type { regular, directory, symbolicLink, other };
    Type type = Type::other;
    std::int64_t size = 0;
    FileTime modified;
    FileTime changed;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The entry itself (a link is a link); nothing when it can't be asked about.
std::optional<FileStatus> linkStatus(const std::filesystem::path& path);
// What the path leads to, links followed.
std::optional<FileStatus> targetStatus(const std::filesystem::path& path);

// The version of a file that a record or a cached result belongs to: a readable regular file
// that is not a link, by size, content and status change times. Nothing for anything else.
struct FileRevision {
    std::int64_t size = 0;
    FileTime modified;
    FileTime changed;
    friend bool operator==(const FileRevision&, const FileRevision&) = default;
};
std::optional<FileRevision> revision(const std::filesystem::path& path);

// One direct entry of a folder with what lstat told of it when it was listed (nothing when the
// entry vanished in between).
struct DirectoryEntry {
    std::string name;
    FileURL url;
    std::optional<FileStatus> status;

    bool isHidden() const { return !name.empty() && name.front() == '.'; }
    bool isRegularFile() const { return status && status->type == FileStatus::Type::regular; }
};

struct ListingOptions {
    bool includeHidden = false;  // names beginning with "."
};

// The direct entries of a folder ("." and ".." never), in the order the file system gives them.
// Throws FileError when the folder can't be read (missing, no permission, not a folder).
std::vector<DirectoryEntry> listDirectory(const FileURL& folder, ListingOptions options = {});

// Whether two files hold the same bytes; a file that can't be read equals nothing.
bool contentsEqual(const std::filesystem::path& a, const std::filesystem::path& b);

// Creates `folder` and every missing folder above it, each with mode exactly 0700 whatever the
// umask. Existing folders above it are used as they are; `folder` itself, when it exists, must
// be a folder owned by this user and no link (writeNoPermission otherwise), and is brought to
// 0700. Throws FileError (a file in the way, no permission).
void createPrivateFolders(const std::filesystem::path& folder);

// Replaces `path` with `bytes` in one step: a hidden temporary file in the same folder, written,
// flushed to disk, renamed over the target, then the folder flushed. A reader sees the old file
// or the new one; on failure the temporary file is removed and the target stays as it was. The
// new file gets the default mode for new files. Throws FileError.
// Before its first write into a folder, a process removes the temporary files of writers that
// were killed mid-save there (see removeStaleTemporaries).
void writeAtomically(const std::filesystem::path& path, std::string_view bytes);
// The same with the new file's mode exactly 0600 whatever the umask: for files only this user
// may read.
void writePrivateFile(const std::filesystem::path& path, std::string_view bytes);

// Whether a folder entry's name is one writeAtomically gives its temporary files.
bool isTemporaryName(std::string_view name);
// Removes the temporary files (by their name, regular files only) in `folder` that no writer
// holds any more: each writer keeps its temporary file locked until the rename. Failures are
// ignored: a file left is tried again by the next process.
void removeStaleTemporaries(const std::filesystem::path& folder);

// The bytes of a regular file, reading at most maxBytes + 1. Opened without following a link
// and without blocking, then tested on the descriptor, so a link or anything but a regular file
// (a folder, a named pipe, a device) is a corruptFile error even when swapped in after a check.
// More than maxBytes is tooLarge: by the file's size before anything is read, and by what the
// read brings for a file that grows meanwhile. Other failures are the file system's.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// Removes one file (not a folder). Throws FileError.
void removeFile(const std::filesystem::path& path);

// Copies the bytes of `from` into a new file `to` (never over an existing one), which gets the
// default mode for new files. Throws FileError, also when the copy's data did not reach it; a
// partial copy is left for the caller to remove.
void copyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qv::files

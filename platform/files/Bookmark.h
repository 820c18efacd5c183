#pragma once

#include <cstdint>
#include <span>

#include "platform/files/FileURL.h"
#include "platform/json/Coding.h"

namespace qv::files {

// A note of a folder that finds it again after it was renamed in place, without asking the
// user and without mounting anything. The bytes are opaque to their keepers (our own JSON of the
// folder's URL, device and inode).
struct Bookmark {
    struct Resolution {
        FileURL url;
        // The bookmark no longer describes the folder and should be made again.
        bool stale = false;
    };

    // The bookmark of a folder as it is now. Throws FileError when there is no such folder.
    static json::Bytes make(const FileURL& folder);

    // Where the folder is now: the same folder at its path (not stale); else the same folder
    // among the direct entries of its old parent, renamed (stale); else some folder at the old
    // path, a replacement (stale). Throws FileError: noSuchFile when none of these is found,
    // corruptFile when the bytes are not a bookmark.
    static Resolution resolve(std::span<const std::uint8_t> bytes);
};

}  // namespace qv::files

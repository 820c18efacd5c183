#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "main/collection/Log.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FileURL.h"
#include "platform/json/Coding.h"

// The collection's own files: written privately and atomically, read back as optional values.
namespace qv::collection {

// Our files are small; anything larger than this is not one of them and is not read.
inline constexpr std::size_t kOwnFileLimit = 64 * 1024 * 1024;

// Creates the folder of `url` (and any missing folder above it) with mode 0700, or makes sure
// the existing one is ours and brings it to 0700, then replaces the file atomically with one of
// mode 0600. Throws files::FileError.
inline void writeOwnFile(std::string_view bytes, const files::FileURL& url) {
    files::createPrivateFolders(url.parent().path());
    files::writePrivateFile(url.path(), bytes);
}

// The value a file of ours holds, or nothing when it is missing, can't be read or doesn't
// decode (records, captions and drafts count as absent then, without a message).
template <json::Codable T>
std::optional<T> readOwnFile(const files::FileURL& url) {
    try {
        return json::decode<T>(files::readRegularFile(url.path(), kOwnFileLimit));
    } catch (const files::FileError& error) {
        if (error.code() != files::FileError::Code::noSuchFile)
            qCWarning(qvCollection, "%s can't be read: %s", url.path().c_str(), error.what());
    } catch (const json::Error& error) {
        qCWarning(qvCollection, "%s is damaged: %s", url.path().c_str(), error.what());
    }
    return std::nullopt;
}

}  // namespace qv::collection

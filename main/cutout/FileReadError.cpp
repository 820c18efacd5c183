/*
 * Turns a read failure's code and path into one finished sentence while the error is being
 * constructed, so later calls to the accessors hand out stored text.
 */
#include "main/cutout/FileReadError.h"

#include <filesystem>

namespace qv {

namespace {

// The sentence quotes the last path component and drops the folders: "/a/b.png" yields b.png. An
// empty path, or one ending in a slash, has no such component and falls back to "The file".
std::string describe(FileReadError::Code code, const std::string& path) {
    const std::string name =
        path.empty() ? std::string() : std::filesystem::path(path).filename().string();
    const std::string file = name.empty() ? "The file" : "The file \u201C" + name + "\u201D";
    switch (code) {
        case FileReadError::Code::noSuchFile:
            return file + " couldn\u2019t be opened because there is no such file.";
        case FileReadError::Code::noPermission:
            return file +
                   " couldn\u2019t be opened because you don\u2019t have permission to view it.";
        case FileReadError::Code::inapplicableStringEncoding:
            return file +
                   " couldn\u2019t be opened because the text encoding of its contents "
                   "can\u2019t be determined.";
        case FileReadError::Code::corruptFile:
            return file + " couldn\u2019t be opened because it isn\u2019t in the correct format.";
        case FileReadError::Code::unknown:
            break;
    }
    return file + " couldn\u2019t be opened.";
}

}  // namespace

// Initialisation follows declaration order, so describe() must read the members: the parameter
// `path` has been moved from by then.
FileReadError::FileReadError(Code code, std::string path)
    : code_(code), path_(std::move(path)), description_(describe(code_, path_)) {}

}  // namespace qv

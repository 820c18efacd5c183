#include "platform/files/FileError.h"

namespace qv::files {

namespace {

std::string describe(FileError::Code code, const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::string file = name.empty() ? "The file" : "The file \u201C" + name + "\u201D";
    switch (code) {
        case FileError::Code::noSuchFile:
            return file + " couldn\u2019t be opened because there is no such file.";
        case FileError::Code::noPermission:
            return file +
                   " couldn\u2019t be opened because you don\u2019t have permission to view it.";
        case FileError::Code::inapplicableStringEncoding:
            return file +
                   " couldn\u2019t be opened because the text encoding of its contents "
                   "can\u2019t be determined.";
        case FileError::Code::corruptFile:
            return file + " couldn\u2019t be opened because it isn\u2019t in the correct format.";
        case FileError::Code::tooLarge:
            return file + " couldn\u2019t be opened because it is too large.";
        case FileError::Code::unknown:
            break;
    }
    return file + " couldn\u2019t be opened.";
}

}  // namespace

FileError::FileError(Code code, std::filesystem::path path)
    : code_(code), path_(std::move(path)), description_(describe(code_, path_)) {}

}  // namespace qv::files

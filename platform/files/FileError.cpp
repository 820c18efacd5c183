/*
 * Sorts failures into codes and words each code as a sentence for the user. fromErrno picks the
 * code from the errno value and whether the file was being read or written; the constructor then
 * builds the sentence once and keeps it, so what() can hand out a pointer without allocating or
 * throwing.
 */
#include "platform/files/FileError.h"

#include <cerrno>

namespace qv::files {

namespace {

std::string describe(FileError::Code code, const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // "/tmp/notes.txt" is named by its last part, notes.txt; an empty path or one ending in a
    // slash has no filename and gives plain "The file".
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
        case FileError::Code::writeNoPermission:
            return file + " couldn\u2019t be saved because you don\u2019t have permission.";
        case FileError::Code::writeOutOfSpace:
            return file + " couldn\u2019t be saved because there isn\u2019t enough space.";
        case FileError::Code::writeVolumeReadOnly:
            return file + " couldn\u2019t be saved because the volume is read only.";
        case FileError::Code::writeFileExists:
            return file +
                   " couldn\u2019t be saved because a file with the same name already "
                   "exists.";
        case FileError::Code::writeUnknown:
            return file + " couldn\u2019t be saved.";
        // Leaves the switch for the general sentence at the end.
        case FileError::Code::unknown:
            break;
    }
    return file + " couldn\u2019t be opened.";
}

}  // namespace

FileError::FileError(Code code, std::filesystem::path path)
    : code_(code), path_(std::move(path)), description_(describe(code_, path_)) {}

FileError FileError::fromErrno(int error, Access access, std::filesystem::path path) {
    switch (error) {
        case ENOENT:
            return FileError(Code::noSuchFile, std::move(path));
        case EACCES:
        case EPERM:
            // EACCES becomes noPermission on a read and writeNoPermission on a write.
            return FileError(access == Access::read ? Code::noPermission : Code::writeNoPermission,
                             std::move(path));
        default:
            break;
    }
    // Reads end here, so the switch below sees only writes. ENOTDIR on a read counts as a missing
    // file.
    if (access == Access::read)
        return FileError(error == ENOTDIR ? Code::noSuchFile : Code::unknown, std::move(path));
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return FileError(Code::writeOutOfSpace, std::move(path));
        case EROFS:
            return FileError(Code::writeVolumeReadOnly, std::move(path));
        // Something of the wrong kind holds the name, as when a file is renamed onto a folder and
        // the system reports EISDIR.
        case EEXIST:
        case ENOTDIR:
        case EISDIR:
            return FileError(Code::writeFileExists, std::move(path));
        default:
            return FileError(Code::writeUnknown, std::move(path));
    }
}

}  // namespace qv::files

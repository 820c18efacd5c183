#pragma once

#include <exception>
#include <filesystem>
#include <string>

namespace qv::files {

// A file that could not be read, as opposed to one whose format is refused: missing,
// unreadable, not text in the expected encoding, content that cannot be used (corrupt), or
// larger than its reader accepts. `path` may be empty when the error concerns data that no
// longer has a file (a cut image, a rendered mask).
class FileError : public std::exception {
public:
    enum class Code {
        noSuchFile,
        noPermission,
        unknown,
        inapplicableStringEncoding,
        corruptFile,
        tooLarge,
        // Saving: the folder refuses, the disk is full, the volume is read-only, or a file
        // stands where a folder must be made.
        writeNoPermission,
        writeOutOfSpace,
        writeVolumeReadOnly,
        writeFileExists,
        writeUnknown,
    };

    // Reading or saving a file: which errno values mean which code.
    enum class Access { read, write };
    // The error of a failed system call (errno), by what it means to the user.
    static FileError fromErrno(int error, Access access, std::filesystem::path path = {});

    explicit FileError(Code code, std::filesystem::path path = {});

    Code code() const { return code_; }
    const std::filesystem::path& path() const { return path_; }
    // The sentence an alert shows.
    const std::string& localizedDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Code code_;
    std::filesystem::path path_;
    std::string description_;
};

}  // namespace qv::files

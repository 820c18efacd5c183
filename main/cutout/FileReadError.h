#pragma once

#include <exception>
#include <string>

namespace qv {

// A file that could not be read, in the platform's terms: missing, unreadable, not text in the
// expected encoding, or with content that cannot be used (corrupt). `path` may be empty when
// the error concerns data that no longer has a file (a cut image, a rendered mask).
class FileReadError : public std::exception {
public:
    enum class Code {
        noSuchFile,
        noPermission,
        unknown,
        inapplicableStringEncoding,
        corruptFile,
    };

    explicit FileReadError(Code code, std::string path = {});

    Code code() const { return code_; }
    const std::string& path() const { return path_; }
    // The sentence an alert shows.
    const std::string& localizedDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Code code_;
    std::string path_;
    std::string description_;
};

}  // namespace qv

#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace qv {

// A file that could not be read at all, as opposed to one whose content is wrong.
class FileError : public std::runtime_error {
public:
    enum class Kind { noSuchFile, notReadable };

    FileError(Kind kind, std::filesystem::path path)
        : std::runtime_error(describe(kind, path)), kind_(kind), path_(std::move(path)) {}

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }

private:
    static std::string describe(Kind kind, const std::filesystem::path& path) {
        const std::string name = path.filename().string();
        if (kind == Kind::noSuchFile)
            return "The file \u201C" + name +
                   "\u201D couldn\u2019t be opened because there is no such file.";
        return "The file \u201C" + name + "\u201D couldn\u2019t be opened.";
    }

    Kind kind_;
    std::filesystem::path path_;
};

}  // namespace qv

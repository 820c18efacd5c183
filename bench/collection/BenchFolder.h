/*
 * Gives a benchmark a scratch directory of its own for as long as the object lives; if creation
 * fails, the path stays empty and nothing is deleted.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace qv::bench {

// A temporary folder, removed with its files at exit.
class Folder {
public:
    Folder() {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the directory under the original.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qv::bench

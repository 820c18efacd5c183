/*
 * Supplies the Drive tests with photo bytes, HTML of a folder page, ids and temporary folders. The
 * functions and photo accessors are inline so that several test files can include them. Page
 * entries built by pageEntry are passed to folderPage, which joins them in the given order.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/sources/GoogleDriveImport.h"
#include "testing/platform/FakeClient.h"

namespace qv::testing {

namespace fs = std::filesystem;
using Reply = http::FakeClient::Reply;

inline std::string fileBytes(const fs::path& path) {
    // A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two real photos as a server would send them.
inline const std::string& coffeePNG() {
    // The file is read at the first call and kept until the program ends, so the returned
    // reference stays valid.
    static const std::string bytes =
        fileBytes(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png");
    return bytes;
}
inline const std::string& rocketJPEG() {
    static const std::string bytes =
        fileBytes(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/rocket.jpg");
    return bytes;
}

// A folder-view page entry as the Drive web site writes it.
inline std::string pageEntry(std::string_view id, std::string_view name) {
    // The id appears in the element id, the link and the thumbnail address. Neither id nor name is
    // escaped here, so a caller passes them as they should stand in the HTML.
    return "<div class=\"flip-entry\" id=\"entry-" + std::string(id) +
           "\" tabindex=\"0\" role=\"link\"><div class=\"flip-entry-info\"><a href=\"https://"
           "drive.google.com/file/d/" +
           std::string(id) +
           "/view?usp=drive_web\" target=\"_blank\"><div class=\"flip-entry-thumb\"><img "
           "src=\"https://lh3.google.com/u/0/d/" +
           std::string(id) +
           "=w200\" alt=\"\"></div><div class=\"flip-entry-list-icon\"></div>\n<div "
           "class=\"flip-entry-title\">" +
           std::string(name) + "</div></a></div></div>\n";
}

inline std::string folderPage(std::string_view title, const std::vector<std::string>& entries) {
    std::string page = "<!DOCTYPE html><html><head><title>" + std::string(title) +
                       "</title></head><body><div class=\"flip-contents\">";
    for (const std::string& e : entries) page += e;
    return page + "</div></body></html>";
}

// An id of the id alphabet for entry number i.
inline std::string fileID(int i) {
    // Adding a million keeps the number at seven digits for small indexes: fileID(7) is
    // "file-1000007", twelve characters long.
    return "file-" + std::to_string(1000000 + i);
}

// A fresh folder under the temporary folder, removed afterwards.
class TemporaryFolder {
public:
    // Only the path is prepared; the folder itself is not created, so a test can check whether the
    // code under test makes it.
    TemporaryFolder() {
        // The process id separates test programs running at once, and the counter separates
        // objects within one program.
        path_ = fs::temp_directory_path() /
                ("quorvel-drive-" + std::to_string(getpid()) + "-" + std::to_string(counter()++));
        // An earlier process with the same id may have left a folder of this name.
        fs::remove_all(path_);
    }
    ~TemporaryFolder() {
        // The overload with an error code does not throw for a failed removal, which would end the
        // program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    fs::path path_;
};

}  // namespace qv::testing

/*
 * Checks that a bookmark finds its folder again after a rename, a replacement and a removal, and
 * that bad input is refused with the right code. One bookmark is made once and resolved after each
 * change on disk, so the steps of the first test depend on their order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/Bookmark.h"
#include "platform/files/FileError.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

json::Bytes bytesOf(std::string_view text) {
    return json::Bytes(text.begin(), text.end());
}

FileError::Code resolveError(const json::Bytes& bookmark) {
    try {
        Bookmark::resolve(bookmark);
    } catch (const FileError& e) {
        return e.code();
    }
    // Reached only when resolve() returns. The failure is recorded here, and the code below merely
    // completes the function.
    ADD_FAILURE() << "resolved";
    return FileError::Code::unknown;
}

TEST(Bookmark, FindsTheSameFolderWhereverItWasRenamedTo) {
    test::TempFolder temp;
    fs::create_directory(temp / "Trip");
    const json::Bytes bookmark = Bookmark::make(temp.url("Trip"));

    auto found = Bookmark::resolve(bookmark);
    EXPECT_EQ(found.url, temp.url("Trip"));
    EXPECT_FALSE(found.stale);

    fs::rename(temp / "Trip", temp / "Trip 2023");
    found = Bookmark::resolve(bookmark);
    EXPECT_EQ(found.url, temp.url("Trip 2023"));
    // Stale reports that the stored path no longer leads to the folder, although the folder itself
    // was found.
    EXPECT_TRUE(found.stale);

    // A new folder at the old path does not hide the renamed one.
    fs::create_directory(temp / "Trip");
    EXPECT_EQ(Bookmark::resolve(bookmark).url, temp.url("Trip 2023"));

    // Once the original is gone, the folder at the path stands in for it.
    fs::remove(temp / "Trip 2023");
    found = Bookmark::resolve(bookmark);
    EXPECT_EQ(found.url, temp.url("Trip"));
    // The URL equals the stored one again, yet the result is stale because this is a different
    // folder.
    EXPECT_TRUE(found.stale);

    fs::remove(temp / "Trip");
    EXPECT_EQ(resolveError(bookmark), FileError::Code::noSuchFile);
}

TEST(Bookmark, NeedsAFolderAndItsOwnBytes) {
    test::TempFolder temp;
    temp.write("file.jpg", "x");
    // An existing regular file is refused with the same code as a missing path.
    for (const char* name : {"file.jpg", "missing"}) {
        try {
            Bookmark::make(temp.url(name));
            ADD_FAILURE() << name;
        } catch (const FileError& e) {
            EXPECT_EQ(e.code(), FileError::Code::noSuchFile) << name;
        }
    }
    // From empty bytes to well-formed JSON: missing fields, a URL that is not a file URL and a
    // negative device number all count as corrupt.
    for (const char* bad :
         {"", "not json", "{}", "{\"url\":\"http://x/\",\"device\":1,\"inode\":2}",
          "{\"url\":\"file:///a\",\"device\":-1,\"inode\":2}"})
        EXPECT_EQ(resolveError(bytesOf(bad)), FileError::Code::corruptFile) << bad;
}

}  // namespace
}  // namespace qv::files

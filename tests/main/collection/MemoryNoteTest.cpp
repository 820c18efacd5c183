/*
 * Checks how a photo's note is kept under a root folder: where its file lies, what a read gives
 * when it is missing or damaged, and that saving the choice or the caption leaves the other part
 * alone. Each test starts with a fresh temporary folder and uses MemoryNote's save and read calls,
 * with ShelfLibrary::noteURL to reach the same file directly. The state is on disk, so the order
 * of saves within a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/collection/MemoryNote.h"
#include "main/collection/ShelfLibrary.h"
#include "platform/crypto/Crypto.h"
#include "tests/main/collection/CollectionTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using files::FileURL;

class Captions : public ::testing::Test {
protected:
    // Declared first, because root and photo are built from it during construction.
    test::TempFolder temp;
    FileURL root = temp.url("Quorvel");
    FileURL photo = temp.url("Trip/a.jpg");

    void writeNote(std::string_view text) {
        collection::writeOwnFile(text, ShelfLibrary::noteURL(photo, root));
    }
};

TEST_F(Captions, AreNamedByTheStandardizedPath) {
    EXPECT_EQ(ShelfLibrary::noteURL(photo, root),
              root.appending("Stories").appending(crypto::sha256Hex(photo.path())));
    EXPECT_EQ(ShelfLibrary::noteURL(temp.url("Trip/./a.jpg"), root),
              ShelfLibrary::noteURL(photo, root));
    // The same photo through a linked folder is another note.
    fs::create_directories(temp / "Trip");
    fs::create_directory_symlink(temp / "Trip", temp / "Linked");
    EXPECT_NE(ShelfLibrary::noteURL(temp.url("Linked/a.jpg"), root),
              ShelfLibrary::noteURL(photo, root));
}

TEST_F(Captions, ReadAsTheDefaultNoteWhenMissingOrDamaged) {
    EXPECT_EQ(MemoryNote::read(photo, root), MemoryNote{});
    // In turn: no related list, no caption, a choice without a case, a choice named "frame", and
    // text that isn't JSON. The whole note is discarded each time, so the first text's "Hi" is
    // lost too.
    for (const char* damaged :
         {R"({"choice":{"automatic":{}},"caption":"Hi"})",
          R"({"choice":{"automatic":{}},"related":[]})",
          R"({"choice":{},"caption":"","related":[]})",
          R"({"choice":{"frame":{}},"caption":"","related":["http://x/"]})", "not json"}) {
        writeNote(damaged);
        EXPECT_EQ(MemoryNote::read(photo, root), MemoryNote{}) << damaged;
    }
    // The next caption save writes a whole note with the automatic choice.
    MemoryNote::saveCaption(photo, root, "Hi", {});
    EXPECT_EQ(MemoryNote::read(photo, root), (MemoryNote{SubjectChoice::automatic(), "Hi", {}}));
}

TEST_F(Captions, SaveOnePartAndKeepTheOthers) {
    {
        // This mask would cut a new folder's 0777 to 0500, which its owner couldn't write to; the
        // folder must still end up as 0700.
        test::ScopedUmask hostile(0277);
        MemoryNote::saveChoice(photo, root, SubjectChoice::crop({{0.1, 0.2}, {0.5, 0.25}}));
    }
    EXPECT_EQ(test::modeOf(temp / "Quorvel/Stories"), 0700u);
    const std::vector<FileURL> related{temp.url("Trip/b c.jpg")};
    MemoryNote::saveCaption(photo, root, "Kyoto, March / spring", related);
    MemoryNote note = MemoryNote::read(photo, root);
    EXPECT_EQ(note.choice, SubjectChoice::crop({{0.1, 0.2}, {0.5, 0.25}}));
    EXPECT_EQ(note.caption, "Kyoto, March / spring");
    EXPECT_EQ(note.related, related);

    MemoryNote::saveChoice(photo, root, SubjectChoice::subject({0.25, 0.5}));
    note = MemoryNote::read(photo, root);
    EXPECT_EQ(note.choice, SubjectChoice::subject({0.25, 0.5}));
    EXPECT_EQ(note.caption, "Kyoto, March / spring");
    EXPECT_EQ(note.related, related);
    // Pins down the exact bytes: the key order, the payload under "_0" and the slash escaped as
    // \/.
    EXPECT_EQ(test::contentsOf(ShelfLibrary::noteURL(photo, root).path()),
              "{\"choice\":{\"subject\":{\"_0\":[0.25,0.5]}},\"caption\":\"Kyoto, March \\/ "
              "spring\",\"related\":[" +
                  json::encode(related[0]) + "]}");

    // Saving the default note keeps the file.
    MemoryNote::saveChoice(photo, root, SubjectChoice::automatic());
    MemoryNote::saveCaption(photo, root, "", {});
    EXPECT_TRUE(fs::exists(ShelfLibrary::noteURL(photo, root).path()));
    EXPECT_EQ(MemoryNote::read(photo, root), MemoryNote{});
}

}  // namespace
}  // namespace qv

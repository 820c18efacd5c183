/*
 * Imports picked files into a temporary collection and checks which copies remain, how they are
 * named and what progress is reported. The fixture writes the picks into one folder, run() imports
 * them into another and records each progress call, and importedNames() reads back the folder that
 * the import returns. Progress calls can also request a stop, which lets a test end an import at a
 * known position.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <regex>
#include <stop_token>
#include <utility>
#include <vector>

#include "main/sources/PhotoFileImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/files/FileError.h"
#include "tests/main/sources/ThrownError.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

using files::FileURL;
using Report = std::pair<std::int64_t, std::int64_t>;

// Encodes a real image in memory, since the import checks that a copy can be read as an image and
// not only its name.
std::string pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class PhotoFileImportTest : public ::testing::Test {
protected:
    FileURL pick(std::string_view name, const std::string& bytes) {
        picked.write(name, bytes);
        return picked.url(name);
    }
    std::vector<std::string> importedNames(const FileURL& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.filesystemPath()))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The stop source is taken by value, but copies share one stop state: a source that the caller
    // has already stopped arrives here stopped.
    FileURL run(const std::vector<FileURL>& picks, std::stop_source stop = {}) {
        return PhotoFileImport::importResults(
            picks, collection.path(),
            [&](std::int64_t i, std::int64_t n) {
                reports.emplace_back(i, n);
                // The position counts from 1 and comes from inside the import, so the stop takes
                // effect between two picks.
                if (stopAfter && i >= *stopAfter) stop.request_stop();
            },
            stop.get_token());
    }
    // Looks for leftover import folders. The Imports folder itself must exist, since is_empty
    // throws for a missing path.
    bool importsEmpty() { return std::filesystem::is_empty(collection / "Imports"); }

    const std::string png = pngBytes();
    test::TempFolder picked, collection;
    std::vector<Report> reports;
    std::optional<std::int64_t> stopAfter;
};

TEST_F(PhotoFileImportTest, SkipsWhatIsNoImageAndNumbersByPosition) {
    const FileURL folder = run({pick("IMG_0042.png", png), pick("notes.txt", "plain words"),
                                pick("IMG_0042 copy.PNG", png)});
    // The number is the position among the picks, so the skipped notes.txt leaves a gap at 002 and
    // gets no progress report. The blank becomes an underscore and the extension lower case.
    EXPECT_EQ(importedNames(folder),
              (std::vector<std::string>{"001-IMG_0042.png", "003-IMG_0042_copy.png"}));
    EXPECT_EQ(reports, (std::vector<Report>{{1, 3}, {3, 3}}));
    EXPECT_TRUE(std::regex_match(folder.lastComponent().begin(), folder.lastComponent().end(),
                                 std::regex("photos-[0-9]+-[0-9A-F]{6}")));
    EXPECT_EQ(folder.parent().filesystemPath(), collection / "Imports");
}

TEST_F(PhotoFileImportTest, AnExtensionOutsideTheImageSetBecomesJpg) {
    // The content is a PNG either way; only the name's extension decides.
    const FileURL folder = run({pick("a:b.gif", png), pick("photo.tiff", png)});
    // The colon is replaced by an underscore, and gif gives way to jpg while tiff is kept.
    EXPECT_EQ(importedNames(folder), (std::vector<std::string>{"001-a_b.jpg", "002-photo.tiff"}));
}

TEST_F(PhotoFileImportTest, AnUnreadableCopyIsDeletedAndNotCounted) {
    const FileURL folder = run({pick("broken.jpg", "not a jpeg at all"), pick("good.png", png)});
    EXPECT_EQ(importedNames(folder), (std::vector<std::string>{"002-good.png"}));
    // A file with an image extension is reported even when its copy turns out unreadable, unlike
    // notes.txt above, which is passed over by name. Its number 001 isn't reused.
    EXPECT_EQ(reports, (std::vector<Report>{{1, 2}, {2, 2}}));
}

TEST_F(PhotoFileImportTest, StoppingAfterTwoKeepsThoseTwo) {
    // The stop is requested during the report for b.png, which is kept; c.png and d.png are not
    // imported. A stop with photos already in place returns the folder instead of throwing.
    stopAfter = 2;
    const FileURL folder =
        run({pick("a.png", png), pick("b.png", png), pick("c.png", png), pick("d.png", png)});
    EXPECT_EQ(importedNames(folder), (std::vector<std::string>{"001-a.png", "002-b.png"}));
}

TEST_F(PhotoFileImportTest, NothingUsableRemovesTheFolder) {
    for (const auto& picks : std::vector<std::vector<FileURL>>{
             {}, {pick("broken.jpg", "garbage")}, {pick("readme.txt", "words")}}) {
        EXPECT_EQ(testing::thrownError([&] { run(picks); }), PhotoSourceError::noReadablePhotos());
        EXPECT_TRUE(importsEmpty());
    }
    // Stopped before the first copy, the import has nothing to keep, so it ends like an empty one.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(testing::thrownError([&] { run({pick("a.png", png)}, stopped); }),
              PhotoSourceError::noReadablePhotos());
    EXPECT_TRUE(importsEmpty());
}

TEST_F(PhotoFileImportTest, AFailedCopyEndsTheImportAndKeepsWhatWasCopied) {
    // Only the URL is made; no file is written there, so copying it has to fail.
    const FileURL gone = picked.url("vanished.png");
    try {
        run({pick("a.png", png), gone});
        FAIL() << "a missing pick imports";
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.code(), files::FileError::Code::noSuchFile);
    }
    // One import folder is left, whereas an import that ends with noReadablePhotos removes its
    // own.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(collection / "Imports"), {}), 1);
}

// A leading dot doesn't start an extension, so .hidden stays whole.
TEST(PhotoFileImportNames, SuggestedNameDropsOnlyTheLastExtension) {
    for (const auto& [name, suggested] :
         std::vector<std::pair<std::string, std::string>>{{"IMG_1.JPG", "IMG_1"},
                                                          {"a.tar.png", "a.tar"},
                                                          {".hidden", ".hidden"},
                                                          {"README", "README"}})
        EXPECT_EQ(PhotoFileImport::suggestedName(FileURL::fromPath("/x/" + name)), suggested);
}

}  // namespace
}  // namespace qv

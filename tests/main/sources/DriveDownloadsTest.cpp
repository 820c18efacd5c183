/*
 * Follows photos from their remote names to files on disk: names are cleaned, made unique within
 * one import, and the files fetched into a folder prepared for them. A fake HTTP client answers
 * each request from a function, so replies can fail, stall or run too long at will. The download
 * tests share a fixture that records the progress reports and the threads they came on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "tests/main/sources/DriveTestSupport.h"

namespace qv::GoogleDriveImport {
namespace {

using namespace qv::testing;

TEST(GoogleDriveImport, CleansDisplayNamesIntoSafeFileNames) {
    struct Case {
        std::string name;
        std::string expected;
        std::string defaultExtension = "jpg";
    };
    // Entities are decoded and only the last part of a path counts. Each code point that is not
    // allowed becomes one underscore, so the space and the two code points of the emoji give
    // three. Leading dots and underscores go, which leaves "jpg" of "___.jpg", and that gets the
    // default extension. An extension that is no known image type is replaced.
    const Case cases[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"},
        {"My trip/beach?.png", "beach_.png"},
        {"a/b/", "b.jpg"},
        {"..hidden.jpg", "hidden.jpg"},
        {"?!*", "photo.jpg"},
        {"___.jpg", "jpg.jpg"},
        {"notes", "notes.jpg"},
        {"clip.mov", "clip.jpg"},
        {"photo.tar.gz", "photo.tar.jpg"},
        {"Ça été.HEIC", "Ça_été.HEIC"},
        {"日本語.webp", "日本語.webp"},
        {"emoji 👍🏽.png", "emoji___.png"},
        {"Tom &amp; Jerry.jpg", "Tom___Jerry.jpg"},
        {"x:y\\z\t.tif", "x_y_z_.tif"},
        {std::string(116, 'a') + ".jpg", std::string(96, 'a') + ".jpg"},
        {std::string(94, 'a') + ".jpg", std::string(94, 'a') + ".jpg"},
        {std::string(120, 'a') + "." + std::string(20, 'b'), std::string(96, 'a') + ".jpg"},
        {std::string(95, 'e') + "\u0301\u0301.jpg", std::string(95, 'e') + "\u0301\u0301.jpg"},
        {"raw", "raw.png", "png"},
    };
    // The stem may have 96 characters as a reader sees them: 95 letters with two combining accents
    // on the last are 97 code points, yet stay whole.
    for (const Case& c : cases)
        EXPECT_EQ(sanitizeFilename(c.name, c.defaultExtension), c.expected) << c.name;
}

TEST(GoogleDriveImport, GivesEveryPlannedFileANameOfItsOwn) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> planned;
    };
    std::vector<std::string> twelve(12, "");
    std::vector<std::string> twelvePlanned(12, "");
    for (int i = 0; i < 11; ++i) twelve[i] = twelvePlanned[i] = "f" + std::to_string(i) + ".jpg";
    twelve[0] = twelvePlanned[0] = "IMG_1.jpg";
    twelve[11] = "img_1.JPG";
    twelvePlanned[11] = "012-img_1.JPG";
    // Names clash when they are equal after cleaning, without regard to case. The later one gets
    // its position as a prefix, counted from 1 in three digits, and a further number if that is
    // taken too: in the third case the last file wants 003-a.jpg, finds it in use and becomes
    // 003-a-2.jpg.
    const Case cases[] = {
        {{"IMG_1.jpg", "img_1.JPG"}, {"IMG_1.jpg", "002-img_1.JPG"}},
        {twelve, twelvePlanned},
        {{"003-a.jpg", "a.jpg", "a.jpg"}, {"003-a.jpg", "a.jpg", "003-a-2.jpg"}},
        {{"003-a.jpg", "003-A-2.jpg", "a.jpg", "a.jpg"},
         {"003-a.jpg", "003-A-2.jpg", "a.jpg", "004-a.jpg"}},
        {{"a.jpg", "002-a.jpg", "a", "a.jpg", "A.JPG"},
         {"a.jpg", "002-a.jpg", "003-a.jpg", "004-a.jpg", "005-A.JPG"}},
        {{"x?.png", "x_.png"}, {"x_.png", "002-x_.png"}},
    };
    for (const Case& c : cases) {
        std::vector<RemotePhoto> files;
        for (const std::string& name : c.names) files.push_back({fileID(int(files.size())), name});
        std::vector<std::string> planned;
        for (const PlannedDownload& p : planDownloads(files, "/imports")) {
            EXPECT_EQ(p.destination.parent_path(), "/imports");
            planned.push_back(p.destination.filename().string());
        }
        EXPECT_EQ(planned, c.planned);
    }
}

TEST(GoogleDriveImport, MakesThePrivateFoldersAboveAnImportFolderOfTheDefaultMode) {
    TemporaryFolder root;
    const files::FileURL folder = prepareImportDirectory("folder-id-1", root.path() / "Quorvel");
    const fs::path expected = root.path() / "Quorvel" / "Imports" / "drive-folder-id-1";
    EXPECT_EQ(folder.path(), expected.string());
    const auto mode = [](const fs::path& p) {
        // This starts zeroed, so a missing folder reads as mode 0 and fails the comparison.
        struct stat s {};
        ::stat(p.c_str(), &s);
        return s.st_mode & 07777;
    };
    // The mask can only be read by setting it, so it is put back at once; it belongs to the whole
    // process. With a mask of 022 the import folder is expected at 0755, while the two above it
    // stay at 0700.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode(root.path() / "Quorvel"), 0700u);
    EXPECT_EQ(mode(root.path() / "Quorvel" / "Imports"), 0700u);
    EXPECT_EQ(mode(expected), 0777u & ~mask);
    files::writeAtomically(expected / "kept.jpg", "x");
    EXPECT_EQ(prepareImportDirectory("folder-id-1", root.path() / "Quorvel"), folder);
    EXPECT_TRUE(fs::exists(expected / "kept.jpg"));

    // A plain file occupies the name, so no folder can be made there, which is a file error. An ID
    // that would climb out of the root is refused as a photo source error instead.
    files::writeAtomically(root.path() / "Quorvel" / "Imports" / "drive-in-the-way", "");
    EXPECT_THROW(prepareImportDirectory("in-the-way", root.path() / "Quorvel"), files::FileError);
    EXPECT_THROW(prepareImportDirectory("../../../etc", root.path()), PhotoSourceError);
}

// Reports arrive on the caller's thread, so the two vectors need no lock. The callback from
// record() points into the fixture and must not outlive it.
class Downloads : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::vector<std::thread::id> reporters;

    // A TemporaryFolder gives a path without creating it, and some of these tests write into it
    // directly.
    void SetUp() override { fs::create_directories(folder.path()); }

    Progress record() {
        return [this](std::int64_t done, std::int64_t total) {
            progress.emplace_back(done, total);
            reporters.push_back(std::this_thread::get_id());
        };
    }
    // Inside the fixture this hides the namespace of the same name, but lookup before :: skips
    // functions, so files::writeAtomically still works in the tests.
    static std::vector<RemotePhoto> files(int count) {
        std::vector<RemotePhoto> list;
        for (int i = 0; i < count; ++i)
            list.push_back({fileID(i), "p" + std::to_string(i) + ".png"});
        return list;
    }
    std::int64_t download(const std::vector<RemotePhoto>& list, http::FakeClient& http,
                          std::optional<std::string> token = std::nullopt,
                          std::stop_token stop = {}) {
        return downloadFiles(list, folder.path(), token, http, record(), stop);
    }
};

TEST_F(Downloads, RunsFourAtATimeAndReportsEachFromTheCallersThread) {
    http::FakeClient http(
        [](const http::Request&) { return Reply::withBody(200, coffeePNG(), "image/png"); });
    // Quick replies could finish before the next request starts, and the peak might then never
    // reach 4.
    http.holdUntilConcurrent(4);
    EXPECT_EQ(download(files(10), http), 10);
    EXPECT_EQ(http.peakConcurrency(), 4u);
    ASSERT_EQ(progress.size(), 10u);
    // Downloads may end in any order; the count goes up by one for each finished file, whichever
    // it was.
    for (std::size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i], (std::pair<std::int64_t, std::int64_t>(i + 1, 10)));
    for (const auto& id : reporters) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(fileBytes(folder.path() / "p9.png") == coffeePNG());
}

TEST_F(Downloads, StoresThePhotosBytesAsTheyCame) {
    http::FakeClient http([](const http::Request& request) {
        return request.url.find(fileID(0)) != std::string::npos
                   ? Reply::withBody(200, coffeePNG(), "image/png")
                   : Reply::withBody(200, rocketJPEG());
    });
    EXPECT_EQ(download({{fileID(0), "coffee.png"}, {fileID(1), "rocket"}}, http, "tok"), 2);
    EXPECT_TRUE(fileBytes(folder.path() / "coffee.png") == coffeePNG());
    EXPECT_TRUE(fileBytes(folder.path() / "rocket.jpg") == rocketJPEG());
    for (const http::Request& request : http.requests()) {
        EXPECT_TRUE(request.url.starts_with("https://www.googleapis.com/drive/v3/files/file-"));
        EXPECT_TRUE(request.url.ends_with("?alt=media&supportsAllDrives=true"));
        ASSERT_EQ(request.headers.size(), 1u);
        EXPECT_EQ(request.headers[0].name, "Authorization");
        EXPECT_EQ(request.headers[0].value, "Bearer tok");
        EXPECT_EQ(request.timeout, std::chrono::seconds(60));
        EXPECT_EQ(request.maxBodyBytes, 52'428'800u);
    }
}

TEST_F(Downloads, SkipsAnswersThatAreNoPhotoWithoutHoldingLargeOnes) {
    struct Case {
        const char* label;
        Reply reply;
        std::size_t maxDelivered;
    };
    // 60,000,000 bytes are over the limit of 52,428,800. When that size is announced, the reply is
    // refused before any body arrives; when it is streamed, it is cut off with at most 65,536
    // bytes beyond the limit.
    const Case cases[] = {
        {"html", Reply::withBody(200, coffeePNG(), "text/html"), coffeePNG().size()},
        {"100 bytes", Reply::withBody(200, coffeePNG().substr(0, 100), "image/png"), 100},
        {"not found", Reply::withBody(404, coffeePNG(), "image/png"), coffeePNG().size()},
        {"no image", Reply::withBody(200, std::string(4096, 'x')), 4096},
        {"cut image", Reply::withBody(200, coffeePNG().substr(0, 40)), 40},
        {"60 MB announced", Reply::generated(60'000'000, true, "image/jpeg"), 0},
        {"60 MB streamed", Reply::generated(60'000'000, false, "image/jpeg"), 52'428'800 + 65'536},
    };
    for (const Case& c : cases) {
        http::FakeClient http([&](const http::Request&) { return c.reply; });
        progress.clear();
        EXPECT_EQ(download(files(1), http), 0) << c.label;
        // A skipped file still counts as finished in the progress, though not in the returned
        // number.
        EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 1}}))
            << c.label;
        EXPECT_LE(http.bytesDelivered(), c.maxDelivered) << c.label;
        EXPECT_FALSE(fs::exists(folder.path() / "p0.png")) << c.label;
    }
}

TEST_F(Downloads, CountsPhotosAlreadyThereWithoutARequest) {
    files::writeAtomically(folder.path() / "p0.png", coffeePNG());
    files::writeAtomically(folder.path() / "p1.png", "not a photo");
    // p1.png exists but holds no photo, so it is fetched again and replaced; its name alone does
    // not make it count.
    http::FakeClient http([](const http::Request&) { return Reply::withBody(200, rocketJPEG()); });
    EXPECT_EQ(download(files(2), http), 2);
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_TRUE(http.requests()[0].url.ends_with(fileID(1)));
    EXPECT_TRUE(fileBytes(folder.path() / "p0.png") == coffeePNG());
    EXPECT_TRUE(fileBytes(folder.path() / "p1.png") == rocketJPEG());
}

TEST_F(Downloads, AFailedTransferStopsTheOthersAndIsThrownOnceTheyEnded) {
    http::FakeClient http([](const http::Request& request) {
        // The others never answer by themselves and end only when the failure of file 2 cancels
        // them.
        return request.url.ends_with(fileID(2)) ? Reply::failed("Couldn't connect to server")
                                                : Reply::stalled();
    });
    // Handlers are tried in order, so Cancelled comes first: were it a kind of Error, the more
    // general handler would take it unnoticed.
    try {
        download(files(20), http);
        FAIL();
    } catch (const http::Cancelled&) {
        FAIL() << "the first error, not the others' cancellation";
    } catch (const http::Error& e) {
        EXPECT_STREQ(e.what(), "Couldn't connect to server");
    }
    // File 2 is among the first four started, and after its failure no fifth request begins.
    EXPECT_EQ(http.requests().size(), 4u);
    EXPECT_TRUE(progress.empty());
}

TEST_F(Downloads, TheCallersStopCancelsThem) {
    std::stop_source stop;
    http::FakeClient http([&](const http::Request&) {
        // Several downloads may get here at once; request_stop allows that, and later calls have
        // no effect.
        stop.request_stop();
        return Reply::stalled();
    });
    EXPECT_THROW(download(files(8), http, std::nullopt, stop.get_token()), http::Cancelled);
    EXPECT_LE(http.requests().size(), 4u);
}

TEST_F(Downloads, DoNothingForAnEmptyList) {
    http::FakeClient http([](const http::Request&) { return Reply::withBody(200, ""); });
    EXPECT_EQ(download({}, http), 0);
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(http.requests().empty());
}

}  // namespace
}  // namespace qv::GoogleDriveImport

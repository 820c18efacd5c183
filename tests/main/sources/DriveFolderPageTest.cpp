/*
 * Covers the way from a pasted link to an imported public folder: the ID is taken out of the text,
 * the folder's page is scraped for image entries and a title, and the listed photos are
 * downloaded. The first tests call the parsing functions on strings, the later ones run the whole
 * import against a fake HTTP client. Much of it is about telling a private folder, a folder
 * without images and a failed transfer apart, since each has its own error.
 */
#include <gtest/gtest.h>

#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/files/FileSystem.h"
#include "tests/main/sources/DriveTestSupport.h"
#include "tests/main/sources/ThrownError.h"

namespace qv::GoogleDriveImport {
namespace {

using namespace qv::testing;

constexpr const char* kID = "1AbCdEfGhIjK_-9";

TEST(GoogleDriveImport, FindsTheFolderIDInPastedText) {
    // The link has 54 characters; with "?pad=" and 1989 letters it reaches 2048, the longest that
    // is accepted. One letter more is refused.
    const std::string link = "https://drive.google.com/drive/folders/" + std::string(kID);
    struct Case {
        std::string pasted;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {kID, kID},
        {"  " + std::string(kID) + " \n", kID},
        {"123456789", std::nullopt},
        {"12345.7890", std::nullopt},
        {std::string(128, 'a'), std::string(128, 'a')},
        {std::string(129, 'a'), std::nullopt},
        {"ÀbCdEfGhIjK", std::nullopt},
        {link, kID},
        {"https://drive.google.com/drive/u/0/folders/" + std::string(kID) + "?usp=sharing", kID},
        {"https://drive.google.com/drive/folders/" + std::string(kID) + "/view", kID},
        {"HTTP://DRIVE.Google.COM/drive/folders/" + std::string(kID), kID},
        {"https://www.drive.google.com/drive/folders/" + std::string(kID), kID},
        {"https://drive.google.com/drive/folders/1AbC%64EfGhIjK", "1AbCdEfGhIjK"},
        {"https://drive.google.com/drive/folders/short?id=" + std::string(kID), std::nullopt},
        {"https://drive.google.com/drive/FOLDERS/x?id=" + std::string(kID), kID},
        {"https://drive.google.com/drive/folders?id=" + std::string(kID), kID},
        {"https://drive.google.com/open?id=" + std::string(kID), kID},
        {"https://drive.google.com/open?ID=" + std::string(kID), std::nullopt},
        {"https://drive.google.com/open?id&id=" + std::string(kID), std::nullopt},
        {"https://drive.google.com/open?id=bad&id=" + std::string(kID), std::nullopt},
        {"https://drive.google.com/drive/folders/", std::nullopt},
        {"https://docs.google.com/drive/folders/" + std::string(kID), std::nullopt},
        {"https://drive.google.com.evil.example/drive/folders/" + std::string(kID), std::nullopt},
        {"ftp://drive.google.com/drive/folders/" + std::string(kID), std::nullopt},
        {"drive.google.com/drive/folders/" + std::string(kID), std::nullopt},
        {"https://drive.google.com/drive/folders/" + std::string(kID) + " x", std::nullopt},
        {link + "?pad=" + std::string(2048 - link.size() - 5, 'p'), kID},
        {link + "?pad=" + std::string(2049 - link.size() - 5, 'p'), std::nullopt},
        {"", std::nullopt},
        {" \n\t", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(folderID(c.pasted), c.id) << c.pasted;
}

TEST(GoogleDriveImport, DecodesTheSixEntitiesInTheirOrder) {
    EXPECT_EQ(decodeHTMLEntities("Tom &amp; Jerry&#39;s &quot;x&quot; &lt;b&gt; &apos;"),
              "Tom & Jerry's \"x\" <b> '");
    // The ampersand is decoded before the other entities, so "&amp;lt;" passes through "&lt;" and
    // ends as "<". It gets a single pass, so "&amp;amp;" stops at "&amp;".
    EXPECT_EQ(decodeHTMLEntities("&amp;lt;"), "<");
    EXPECT_EQ(decodeHTMLEntities("&amp;amp;"), "&amp;");
    EXPECT_EQ(decodeHTMLEntities("&eacute; &#233; &amp"), "&eacute; &#233; &amp");
}

TEST(GoogleDriveImport, ScrapesTheFirst250DistinctImagesOfAPageInOrder) {
    std::vector<std::string> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back(pageEntry(fileID(i), "IMG_" + std::to_string(i) + ".jpg"));
    const PublicListing listing = parsePublicFolderHTML(folderPage("Trip - Google Drive", entries));
    ASSERT_EQ(listing.photos.size(), 250u);
    EXPECT_EQ(listing.photos.front(), (RemotePhoto{fileID(0), "IMG_0.jpg"}));
    EXPECT_EQ(listing.photos.back(), (RemotePhoto{fileID(249), "IMG_249.jpg"}));
    EXPECT_EQ(listing.title, "Trip");
}

TEST(GoogleDriveImport, TakesImagesByExtensionAndEachIDOnce) {
    // An ID is used up only by an entry that is taken: clip.mov is passed over, the next entry
    // with the same ID is kept, and again.png is dropped as a repeat. dir.jpg/notes fails because
    // the extension is looked for after the last slash.
    const PublicListing listing = parsePublicFolderHTML(folderPage(
        "x", {pageEntry(fileID(1), "clip.mov"), pageEntry(fileID(1), "Caf&eacute; &amp; bar.JPG"),
              pageEntry(fileID(1), "again.png"), pageEntry(fileID(2), "README"),
              pageEntry(fileID(3), "dir.jpg/notes"), pageEntry(fileID(4), " spaced .webp"),
              pageEntry("short", "a.jpg"), pageEntry(fileID(5), "x.tiff")}));
    EXPECT_EQ(listing.photos, (std::vector<RemotePhoto>{{fileID(1), "Caf&eacute; & bar.JPG"},
                                                        {fileID(4), " spaced .webp"},
                                                        {fileID(5), "x.tiff"}}));
}

TEST(GoogleDriveImport, ReadsTheTitleWithoutTheSitesSuffix) {
    struct Case {
        std::string page;
        std::optional<std::string> title;
    };
    const std::string entry = pageEntry(fileID(1), "a.jpg");
    // The suffix goes even when doubled, and a title with nothing left is no title at all, not an
    // empty one. The tag is matched in lower case only, and may stand after the entries.
    const Case cases[] = {
        {folderPage("Summer &amp; Sea - Google Drive", {entry}), "Summer & Sea"},
        {folderPage(" - Google Drive   ", {entry}), std::nullopt},
        {folderPage("A - Google Drive - Google Drive", {entry}), "A"},
        {"<title></title>" + entry, std::nullopt},
        {"<TITLE>Upper</TITLE>" + entry, std::nullopt},
        {entry + "<title>Late</title>", "Late"},
    };
    for (const Case& c : cases) EXPECT_EQ(parsePublicFolderHTML(c.page).title, c.title) << c.page;
}

TEST(GoogleDriveImport, TellsSignInPagesAndFoldersWithoutImagesApart) {
    struct Case {
        std::string page;
        std::optional<PhotoSourceError> error;
    };
    // Entries without an image among them are an error. A page without entries gives an empty
    // listing and no error here, which importPublicFolder then reports as a folder that needs
    // signing in.
    const Case cases[] = {
        {"<a href=\"https://accounts.google.com/ServiceLogin?continue=x\">",
         PhotoSourceError::privateFolderNeedsAuth()},
        {"see accounts.google.com/v3/signin/identifier",
         PhotoSourceError::privateFolderNeedsAuth()},
        {"<title>Google Drive: Sign-in</title>", PhotoSourceError::privateFolderNeedsAuth()},
        {folderPage("Films", {pageEntry(fileID(1), "a.mov"), pageEntry(fileID(2), "b.pdf")}),
         PhotoSourceError::noReadablePhotos()},
        {"<div class=\"flip-entry\"></div>", PhotoSourceError::noReadablePhotos()},
        {"<html>nothing here</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The check inside runs only if parsing returns; when it throws, thrownError hands back
        // the error instead.
        const auto empty = [&] { EXPECT_TRUE(parsePublicFolderHTML(c.page).photos.empty()); };
        EXPECT_EQ(thrownError(empty), c.error) << c.page;
    }
}

TEST(GoogleDriveImport, ScrapesALongPageWithoutRecursing) {
    // The entry's run to its title spans a megabyte.
    std::string page = pageEntry(fileID(1), "a.jpg");
    // A matcher that recurses for each character, as std::regex does in libstdc++, could run out
    // of stack on these 1,048,576 line breaks. If the entry no longer held this div, find would
    // return npos and insert would throw, so the test cannot pass without the long run.
    page.insert(page.find("<div class=\"flip-entry-title\">"), std::string(1 << 20, '\n'));
    EXPECT_EQ(parsePublicFolderHTML(page).photos.size(), 1u);
}

class PublicImport : public ::testing::Test {
protected:
    // The sign-in host is a local address unlike the real one, so a redirect is recognised only if
    // the import compares it with these endpoints.
    GoogleEndpoints endpoints{.driveWeb = "https://drive.google.com",
                              .driveAPI = "https://www.googleapis.com",
                              .accounts = "http://localhost:9",
                              .oauth2 = "https://oauth2.googleapis.com"};
    TemporaryFolder root;

    ImportedFolder run(http::FakeClient& http) {
        return importPublicFolder(kID, root.path(), http, {}, {}, endpoints);
    }
    // Gives the same reply to each request, the photos' included, and returns the error the import
    // ended with, or nothing if it succeeded.
    std::optional<PhotoSourceError> failure(Reply page) {
        http::FakeClient http([&](const http::Request&) { return page; });
        return thrownError([&] { run(http); });
    }
};

TEST_F(PublicImport, ClassifiesThePagesAnswer) {
    const std::string page = folderPage("x", {pageEntry(fileID(1), "a.jpg")});
    // The body is a good page, so only the final address can give the sign-in away.
    Reply redirected = Reply::withBody(200, page);
    redirected.url = "http://localhost:9/v3/signin/identifier?continue=x";
    struct Case {
        Reply reply;
        PhotoSourceError error;
    };
    // The status is judged before the body: 401 and 403 come with a readable page and still count
    // as private. The byte 0xC0 never occurs in valid UTF-8, so that page fails although its
    // status is 200.
    const Case cases[] = {
        {Reply::withBody(401, page), PhotoSourceError::privateFolderNeedsAuth()},
        {Reply::withBody(403, page), PhotoSourceError::privateFolderNeedsAuth()},
        {Reply::withBody(404, ""), PhotoSourceError::privateFolderNeedsAuth()},
        {redirected, PhotoSourceError::privateFolderNeedsAuth()},
        {Reply::withBody(500, page), PhotoSourceError::networkFailed("HTTP 500.")},
        {Reply::withBody(302, ""), PhotoSourceError::networkFailed("HTTP 302.")},
        {Reply::withBody(200, "<title>\xC0</title>"), PhotoSourceError::networkFailed("HTTP 200.")},
        {Reply::withBody(200, "<html></html>"), PhotoSourceError::privateFolderNeedsAuth()},
        {Reply::withBody(200, folderPage("x", {pageEntry(fileID(1), "a.mp4")})),
         PhotoSourceError::noReadablePhotos()},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.reply), c.error) << c.reply.status;
    // Nothing was downloaded, so no folder was made.
    EXPECT_FALSE(fs::exists(root.path()));
}

TEST_F(PublicImport, RefusesAPagePastEightMebibytesWithoutHoldingIt) {
    for (const bool announced : {true, false}) {
        http::FakeClient http([&](const http::Request&) {
            return Reply::generated(9 << 20, announced, "text/html");
        });
        EXPECT_EQ(thrownError([&] { run(http); }),
                  PhotoSourceError::networkFailed("Folder page too large."));
        // 9 MiB is over the limit of 8 MiB. Announced, none of it is delivered; streamed, at most
        // 8,388,608 + 65,536 = 8,454,144 bytes arrive.
        EXPECT_LE(http.bytesDelivered(), announced ? 0u : (8u << 20) + (64u << 10));
    }
}

TEST_F(PublicImport, PassesTransferFailuresOn) {
    http::FakeClient http(
        [](const http::Request&) { return Reply::failed("Could not resolve host"); });
    EXPECT_THROW(run(http), http::Error);
}

TEST_F(PublicImport, DownloadsTheListedPhotosIntoTheFoldersImportFolder) {
    const std::string page = folderPage("Café - Google Drive", {pageEntry(fileID(1), "coffee.png"),
                                                                pageEntry(fileID(2), "rocket.JPG"),
                                                                pageEntry(fileID(3), "notes.txt")});
    http::FakeClient http([&](const http::Request& request) {
        if (request.url.find("/embeddedfolderview") != std::string::npos)
            return Reply::withBody(200, page, "text/html");
        if (request.url.ends_with(fileID(1))) return Reply::withBody(200, coffeePNG(), "image/png");
        return Reply::withBody(200, rocketJPEG(), "image/jpeg");
    });
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    const ImportedFolder folder = importPublicFolder(
        kID, root.path(), http,
        [&](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); }, {},
        endpoints);

    EXPECT_EQ(folder.name, "Café");
    // notes.txt is no image, so two photos count, and with the page itself three requests go out.
    EXPECT_EQ(folder.count, 2);
    const fs::path directory = root.path() / "Imports" / ("drive-" + std::string(kID));
    EXPECT_EQ(folder.directory.path(), directory.string());
    EXPECT_TRUE(fileBytes(directory / "coffee.png") == coffeePNG());
    EXPECT_TRUE(fileBytes(directory / "rocket.JPG") == rocketJPEG());
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}, {2, 2}}));

    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The page has to arrive before any photo is known, so its request is the first. The photos
    // run side by side and may come in either order, which is why only the start of their
    // addresses is checked below.
    EXPECT_EQ(requests[0].url,
              "https://drive.google.com/embeddedfolderview?id=" + std::string(kID) + "#list");
    ASSERT_EQ(requests[0].headers.size(), 1u);
    EXPECT_EQ(requests[0].headers[0].name, "User-Agent");
    EXPECT_EQ(requests[0].headers[0].value, "Quorvel/1.0");
    EXPECT_EQ(requests[0].timeout, std::chrono::seconds(30));
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_TRUE(
            requests[i].url.starts_with("https://drive.google.com/uc?export=download&id=file-"));
        EXPECT_TRUE(requests[i].headers.empty());
    }
}

TEST_F(PublicImport, NamesTheAlbumGoogleDriveWithoutATitleAndFailsWhenNothingDownloads) {
    const std::string page = folderPage(" - Google Drive", {pageEntry(fileID(1), "a.jpg")});
    // Downloads may read this flag from other threads, so it changes only between the two runs,
    // when none is working.
    bool photos = true;
    http::FakeClient http([&](const http::Request& request) {
        if (request.url.find("/embeddedfolderview") != std::string::npos)
            return Reply::withBody(200, page);
        return photos ? Reply::withBody(200, coffeePNG())
                      : Reply::withBody(200, coffeePNG(), "text/html");
    });
    // Stripping the suffix leaves no title, so the album falls back to this name.
    EXPECT_EQ(run(http).name, "Google Drive");

    // A fresh folder is needed: the first run left a.jpg behind, and a photo already there counts
    // without a request.
    TemporaryFolder other;
    photos = false;
    EXPECT_EQ(thrownError([&] { importPublicFolder(kID, other.path(), http, {}, {}, endpoints); }),
              PhotoSourceError::noReadablePhotos());
    // The import folder is made before the downloads and stays even if none succeeds.
    EXPECT_TRUE(fs::is_directory(other.path() / "Imports" / ("drive-" + std::string(kID))));
}

}  // namespace
}  // namespace qv::GoogleDriveImport

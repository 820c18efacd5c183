/*
 * Checks how a Drive folder is listed, titled and imported over HTTP, without a network. Apart
 * from the two decoding tests, the tests give http::FakeClient a handler that makes up the
 * server's reply, call the import function, and compare its result or error and often the recorded
 * requests. Listing replies come from listingPage, whose ids are made by fileID, so the id
 * expected at a position can be calculated.
 */
#include <gtest/gtest.h>

#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/json/Error.h"
#include "tests/main/sources/DriveTestSupport.h"
#include "tests/main/sources/ThrownError.h"

namespace qv::GoogleDriveImport {
namespace {

using namespace qv::testing;

constexpr const char* kFolder = "folder-id-1";

// A listing page of `count` image files numbered from `first`, with a next-page token or not.
std::string listingPage(int first, int count, std::optional<std::string> token) {
    std::string files;
    // Page two of a listing continues the ids of page one: first 200 and count 200 give
    // fileID(200) to fileID(399). A count of 0 leaves the array empty but present.
    for (int i = first; i < first + count; ++i) {
        if (!files.empty()) files += ",";
        files += R"({"id":")" + fileID(i) + R"(","name":"p)" + std::to_string(i) +
                 R"(.jpg","mimeType":"image/jpeg"})";
    }
    std::string page = R"({"files":[)" + files + "]";
    // Without a token the member is left out altogether. The token is inserted without JSON
    // escaping, so it must hold no quote or backslash.
    if (token) page += R"(,"nextPageToken":")" + *token + "\"";
    return page + "}";
}

TEST(GoogleDriveImport, DecodesAListingPageKeepingItsImages) {
    // Three of the seven entries survive. The nine-digit id and the id with slashes are dropped
    // although name and type are those of a JPEG. The TIFF without a type and the video type named
    // .jpg are kept for their names, while the PNG without an extension is kept for its type in
    // capitals.
    const auto [files, token] = decodeDriveAPIList(R"({
        "kind": "drive#fileList", "nextPageToken": "next",
        "files": [
            {"id": "123456789", "name": "short.jpg", "mimeType": "image/jpeg"},
            {"id": "png-file-01", "name": "Screenshot", "mimeType": "IMAGE/PNG"},
            {"id": "tiff-file-01", "name": "scan.tiff"},
            {"id": "text-file-01", "name": "notes.txt"},
            {"id": "video-jpg-01", "name": "a &amp; b.jpg", "mimeType": "video/mp4"},
            {"id": "pdf-file-001", "name": "doc.pdf", "mimeType": "application/pdf"},
            {"id": "bad/id/0001", "name": "x.jpg", "mimeType": "image/jpeg"}
        ]})");
    // The entity in the last name stays as it was sent, since names in the JSON are not HTML.
    EXPECT_EQ(files, (std::vector<RemotePhoto>{{"png-file-01", "Screenshot"},
                                               {"tiff-file-01", "scan.tiff"},
                                               {"video-jpg-01", "a &amp; b.jpg"}}));
    EXPECT_EQ(token, "next");
    // An empty array is a valid page, and its missing token is reported as no token.
    EXPECT_FALSE(decodeDriveAPIList(R"({"files":[]})").second);
}

TEST(GoogleDriveImport, RefusesListingPagesThatDoNotDecode) {
    // One entry without a name, or with a number as its name, fails the whole page rather than
    // being skipped. A page without a files array fails too, even when it has a token.
    for (const char* page :
         {R"({"nextPageToken":"x"})", R"({"files":{}})", R"({"files":[{"id":"abcdefghij"}]})",
          R"({"files":[{"id":"abcdefghij","name":7}]})", R"([])", "<html>", ""})
        EXPECT_THROW(decodeDriveAPIList(page), json::Error) << page;
}

TEST(GoogleDriveImport, ListsAFolderPageByPageUpTo250Files) {
    // The server offers 400 files in two pages and a token for a third. All 200 of the first page
    // and 50 of the second are taken, so the last index is 249 and "t2" is never followed.
    http::FakeClient http([](const http::Request& request) {
        if (request.url.find("pageToken=") == std::string::npos)
            return Reply::withBody(200, listingPage(0, 200, "t+1"));
        return Reply::withBody(200, listingPage(200, 200, "t2"));
    });
    const auto files = fetchDriveAPIImages(kFolder, "tok", http, {});
    ASSERT_EQ(files.size(), 250u);
    EXPECT_EQ(files.back().id, fileID(249));

    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].url,
              "https://www.googleapis.com/drive/v3/files?q=%27folder-id-1%27%20in%20parents%20and"
              "%20trashed%20%3D%20false%20and%20mimeType%20contains%20%27image%2F%27&fields="
              "nextPageToken%2Cfiles%28id%2Cname%2CmimeType%29&orderBy=name&pageSize=200&"
              "includeItemsFromAllDrives=true&supportsAllDrives=true");
    // The plus of "t+1" has to travel as %2B, because a bare plus in a query is commonly read as a
    // space.
    EXPECT_EQ(requests[1].url, requests[0].url + "&pageToken=t%2B1");
    for (const http::Request& request : requests) {
        EXPECT_EQ(request.timeout, std::chrono::seconds(30));
        ASSERT_EQ(request.headers.size(), 1u);
        EXPECT_EQ(request.headers[0].value, "Bearer tok");
    }
}

TEST(GoogleDriveImport, EndsAListingWhosePagesNeverEnd) {
    // The pages bring new files, 0 to 9 and then 10 to 19, but the same token. The repeated token
    // ends the listing after the second page, with the 20 files found so far.
    int served = 0;
    http::FakeClient repeating([&](const http::Request&) {
        return Reply::withBody(200, listingPage(10 * served++, 10, "same"));
    });
    EXPECT_EQ(fetchDriveAPIImages(kFolder, "tok", repeating, {}).size(), 20u);
    EXPECT_EQ(repeating.requests().size(), 2u);

    // Here the token is new each time and no file arrives, so neither a repeated token nor the 250
    // files can end the loop. The limit of 64 requests does.
    int tokens = 0;
    http::FakeClient empty([&](const http::Request&) {
        return Reply::withBody(200, listingPage(0, 0, "token" + std::to_string(tokens++)));
    });
    EXPECT_TRUE(fetchDriveAPIImages(kFolder, "tok", empty, {}).empty());
    EXPECT_EQ(empty.requests().size(), 64u);
}

TEST(GoogleDriveImport, ClassifiesListingAnswers) {
    struct Case {
        Reply reply;
        PhotoSourceError error;
    };
    const Case cases[] = {
        {Reply::withBody(401, ""), PhotoSourceError::privateFolderNeedsAuth()},
        {Reply::withBody(403, "{}"), PhotoSourceError::networkFailed("Drive API HTTP 403.")},
        {Reply::withBody(500, ""), PhotoSourceError::networkFailed("Drive API HTTP 500.")},
    };
    for (const Case& c : cases) {
        http::FakeClient http([&](const http::Request&) { return c.reply; });
        EXPECT_EQ(thrownError([&] { fetchDriveAPIImages(kFolder, "tok", http, {}); }), c.error);
    }
    // A 200 answer without a files array is reported as a decoding error, not as a
    // PhotoSourceError.
    http::FakeClient undecodable([](const http::Request&) { return Reply::withBody(200, "{}"); });
    EXPECT_THROW(fetchDriveAPIImages(kFolder, "tok", undecodable, {}), json::Error);
    // The folder id stands between apostrophes in the query, so an id holding apostrophes is
    // refused before a request is made. The count below stays at the one request of the call
    // before.
    EXPECT_THROW(fetchDriveAPIImages("x' or 'y", "tok", undecodable, {}), PhotoSourceError);
    EXPECT_TRUE(undecodable.requests().size() == 1);
}

TEST(GoogleDriveImport, ReadsTheFolderTitleOrNothing) {
    struct Case {
        Reply reply;
        std::optional<std::string> title;
    };
    // Spaces and the line break around a title are trimmed, but its entity is kept. A blank title,
    // a wrong type, bad JSON and a 404 all give no title instead of an error; the 404 does so even
    // though its body has a name.
    const Case cases[] = {
        {Reply::withBody(200, R"({"name":"  Summer &amp; Sea \n"})"), "Summer &amp; Sea"},
        {Reply::withBody(200, R"({"name":"   "})"), std::nullopt},
        {Reply::withBody(200, R"({"name":5})"), std::nullopt},
        {Reply::withBody(200, R"(["name"])"), std::nullopt},
        {Reply::withBody(200, "not json"), std::nullopt},
        {Reply::withBody(404, R"({"name":"Gone"})"), std::nullopt},
    };
    for (const Case& c : cases) {
        http::FakeClient http([&](const http::Request&) { return c.reply; });
        EXPECT_EQ(fetchFolderTitle(kFolder, "tok", http, {}), c.title) << c.reply.body;
        const http::Request request = http.requests().at(0);
        EXPECT_EQ(request.url,
                  "https://www.googleapis.com/drive/v3/files/folder-id-1?fields=name&"
                  "supportsAllDrives=true");
        EXPECT_EQ(request.timeout, std::chrono::seconds(20));
    }
    // A request that gets no answer at all differs from an answer without a title: it throws.
    http::FakeClient failing([](const http::Request&) { return Reply::failed("timed out"); });
    EXPECT_THROW(fetchFolderTitle(kFolder, "tok", failing, {}), http::Error);
}

TEST(GoogleDriveImport, ImportsASignedInFolder) {
    TemporaryFolder root;
    // The handler reads both variables by reference, so changing them later changes what the same
    // server answers.
    bool photos = true;
    std::string listing = listingPage(0, 2, std::nullopt);
    http::FakeClient http([&](const http::Request& request) {
        // The listing URL has its fields after an ampersand, so only the title request matches
        // "?fields=name". Whatever matches neither test is a photo download.
        if (request.url.find("?fields=name") != std::string::npos)
            return Reply::withBody(200, R"({"name":"Trip"})");
        if (request.url.find("files?q=") != std::string::npos) return Reply::withBody(200, listing);
        return photos ? Reply::withBody(200, rocketJPEG()) : Reply::withBody(403, "");
    });
    const ImportedFolder folder = importSignedInFolder(kFolder, "tok", root.path(), http, {}, {});
    EXPECT_EQ(folder.name, "Trip");
    EXPECT_EQ(folder.count, 2);
    EXPECT_TRUE(fileBytes(root.path() / "Imports" / "drive-folder-id-1" / "p1.jpg") ==
                rocketJPEG());

    photos = false;
    // Clearing the root keeps the photos of the first import from counting in the second.
    fs::remove_all(root.path());
    const auto signedIn = [&] { importSignedInFolder(kFolder, "tok", root.path(), http, {}, {}); };
    EXPECT_EQ(thrownError(signedIn), PhotoSourceError::noReadablePhotos());
    // The listing still names two files, so the import folder is made before their downloads fail.
    EXPECT_TRUE(fs::is_directory(root.path() / "Imports" / "drive-folder-id-1"));
    listing = listingPage(0, 0, std::nullopt);
    fs::remove_all(root.path());
    EXPECT_EQ(thrownError(signedIn), PhotoSourceError::noReadablePhotos());
    // An empty listing gives the same error, but earlier: not even the root folder is created.
    EXPECT_FALSE(fs::exists(root.path()));
}

}  // namespace
}  // namespace qv::GoogleDriveImport

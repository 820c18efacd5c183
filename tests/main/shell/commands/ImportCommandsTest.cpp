/*
 * Tests how photos reach the shelf: by drops, the folder and file choosers, and Google Drive. A
 * typical test writes photos to a temporary folder, starts a command through imports(), answers
 * the recorded dialog or sheet, runs the event loop until the work ends, and then compares the
 * cards, alerts and progress texts. Imports report to the main thread through queued calls, so
 * nothing arrives until events are handled, and some tests use that to fix the order of events.
 * The Drive tests steer the scripted HTTP client through the addresses requested.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fstream>

#include "main/shell/controller/ImportCommands.h"
#include "main/sources/GoogleDriveAuth.h"
#include "platform/http/Http.h"
#include "platform/secrets/SecretStore.h"
#include "testing/platform/FakeClient.h"
#include "tests/main/shell/commands/CommandsHarness.h"

namespace qv::test {
namespace {

constexpr std::string_view kFolderID = "1AbCdEfGhIjKlMnOp";

// Reads in binary mode so that image bytes stay unchanged. A file that can't be opened gives an
// empty string and no error.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::string& coffee() {
    static const std::string bytes = bytesOf(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png");
    return bytes;
}

// A public folder's page in the markup the importer reads. Its two entries are file-1000000 with
// the title photo0.png and file-1000001 with photo1.png.
std::string drivePage(bool withEntries = true) {
    std::string page =
        "<!DOCTYPE html><html><head><title>Summer - Google Drive</title></head><body>"
        "<div class=\"flip-contents\">";
    if (withEntries)
        for (int i = 0; i < 2; ++i) {
            const std::string id = "file-" + std::to_string(1000000 + i);
            page += "<div class=\"flip-entry\" id=\"entry-" + id +
                    "\"><div class=\"flip-entry-info\"><a href=\"https://drive.google.com/file/d/" +
                    id + "/view\"><div class=\"flip-entry-title\">photo" + std::to_string(i) +
                    ".png</div></a></div></div>\n";
        }
    return page + "</div></body></html>";
}

// Sends the loopback sign-in listener the browser's redirect of a denied access.
void denyInBrowser(const std::string& authorization) {
    // Both values come from the query of the sign-in address: the redirect tells where the
    // listener waits, and the state is sent back unchanged so that the answer can be matched to
    // its request.
    std::string state, redirect;
    const auto query = authorization.substr(authorization.find('?') + 1);
    for (const auto& item : http::queryItems(query)) {
        if (item.name == "state") state = item.value.value_or("");
        if (item.name == "redirect_uri") redirect = item.value.value_or("");
    }
    // The last colon is the one before the port, as the scheme has a colon too. stoi() stops at
    // the first character that isn't a digit, so a path after the port does no harm.
    const int port = std::stoi(redirect.substr(redirect.rfind(':') + 1));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string line =
            "GET /callback?error=access_denied&state=" + state + " HTTP/1.1\r\n\r\n";
        (void)!::write(fd, line.data(), line.size());
        // Blocks until the listener answers or hangs up, so the connection isn't closed before the
        // request has been taken in.
        char answer[512];
        (void)!::read(fd, answer, sizeof answer);
    }
    ::close(fd);
}

class ImportCommandsTest : public CommandsTest {
protected:
    // Runs queued calls until the import task ended and its late reports arrived.
    void finishImport() {
        // The loop handles events at least once, so a call that is still queued gets a chance to
        // start its task. After ten seconds it gives up silently and leaves the failure to the
        // test's expectations.
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (app && app->importTask().isRunning() && clock.elapsed() < 10000);
        // The task can end with reports still queued for this thread; these extra rounds deliver
        // them.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::string lastAlert() const {
        return dialogs.shown.empty() ? "" : dialogs.shown.back().alert.message;
    }
    // Messages in the order shown, including those of plain questions and not only of errors.
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& shown : dialogs.shown) out.push_back(shown.alert.message);
        return out;
    }

    // Makes the folder page in DriveImportRoads answer 403 in place of 200.
    bool private_ = false;
};

TEST_F(ImportCommandsTest, RefusedDrops) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png"});
    const files::FileURL other = photos("Other", {"c.png"});
    std::filesystem::create_directory_symlink(folder.filesystemPath(), temp / "Linked");
    Quorvel& controller = make();
    struct Case {
        const char* name;
        std::function<void()> before;
        std::vector<files::FileURL> urls;
    };
    const std::vector<Case> cases = {
        {"playing", [&] { controller.shelf().setMode(Quorvel::Mode::playing); }, {folder}},
        {"sheet", [&] { panel.sheets = 1; }, {folder}},
        {"page", [&] { pages.open = 1; }, {folder}},
        {"nothing", [] {}, {}},
        {"two folders", [] {}, {folder, other}},
        {"linked folder", [] {}, {temp.url("Linked")}},
        {"missing file", [] {}, {temp.url("gone.png")}},
    };
    // Each round starts from a state that would accept a drop, so the one condition set by
    // before() or the URLs themselves must cause the refusal.
    for (const Case& c : cases) {
        controller.shelf().setMode(Quorvel::Mode::ready);
        panel.sheets = 0;
        pages.open = 0;
        c.before();
        EXPECT_FALSE(imports().drop(c.urls)) << c.name;
    }
    // These refusals are silent: neither a sheet nor an alert appears.
    EXPECT_EQ(choosers.sheets, 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ImportCommandsTest, ADroppedFolderOpensTheSheetAndConfirmingLoadsIt) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png"});
    make();
    ASSERT_TRUE(imports().drop({folder}));
    EXPECT_EQ(names(choosers.sheetFiles), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(choosers.sheetSelected.size(), 3u);
    // Only a.png and c.png are confirmed, so the album approves two photos and b.png gets no card.
    ASSERT_TRUE(choosers.confirm(
        std::set<files::FileURL>{folder.appending("a.png"), folder.appending("c.png")}));
    settle();
    EXPECT_EQ(app->loader().activeAlbum().name, "Trip");
    EXPECT_EQ(app->loader().activeAlbum().approved->size(), 2u);
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "c.png"}));
}

TEST_F(ImportCommandsTest, CancellingTheSheetChangesNothing) {
    const files::FileURL folder = photos("Trip", {"a.png"});
    choosers.folders = {folder};
    make();
    const auto before = app->loader().activeAlbum().id;
    imports().chooseFolder();
    ASSERT_TRUE(choosers.cancel());
    settle();
    EXPECT_EQ(app->loader().activeAlbum().id, before);
    // A folder without photos never opens the sheet.
    choosers.folders = {photos("Empty", {})};
    imports().chooseFolder();
    // The count is still 1 from the sheet cancelled above, so the empty folder added none.
    EXPECT_EQ(choosers.sheets, 1);
    EXPECT_EQ(alerts(), std::vector<std::string>{"No readable local photos"});
}

TEST_F(ImportCommandsTest, ConfirmingKeepsThePinsOfChosenPhotosThroughALinkedFolder) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png"});
    std::filesystem::create_directory_symlink(folder.filesystemPath(), temp / "Linked");
    make();
    ShelfAlbum album = folderAlbum(folder);
    // The pin on a.png is written through the link while the sheet's choice names the real folder.
    // It survives only if both paths are taken as the same photo; the pin on b.png goes because
    // that photo isn't chosen.
    album.pins = {{0, temp.url("Linked").appending("a.png")}, {1, folder.appending("b.png")}};
    imports().selectPhotos(album);
    ASSERT_TRUE(choosers.confirm(
        std::set<files::FileURL>{folder.appending("a.png"), folder.appending("c.png")}));
    settle();
    ASSERT_EQ(app->loader().activeAlbum().pins.size(), 1u);
    EXPECT_EQ(app->loader().activeAlbum().pins.begin()->second.lastComponent(), "a.png");
}

TEST_F(ImportCommandsTest, ThreeFilesDroppedInReadyLoadWithoutTheSheet) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png"});
    make();
    ASSERT_TRUE(imports().drop(
        {folder.appending("a.png"), folder.appending("b.png"), folder.appending("c.png")}));
    settle();
    EXPECT_EQ(choosers.sheets, 0);
    // Loose files don't take the name of their folder: the album is called "My memories" and not
    // "Trip".
    EXPECT_EQ(app->loader().activeAlbum().name, "My memories");
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

// One photo dropped on the desktop shelf goes to the first place without a pin or a gift.
TEST_F(ImportCommandsTest, OnePhotoDroppedOnTheDesktopShelf) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png"});
    const auto url = [&](const char* name) { return folder.appending(name); };
    struct Case {
        const char* name;
        std::vector<const char*> shelf;
        std::map<std::int64_t, std::string> pins;
        std::vector<std::string> after;
    };
    // In the first case place 0 is pinned and the shelf is full, so d.png replaces b.png in place
    // 1. In the second, place 1 is unpinned as well, but b.png stays because the third place is
    // still empty and d.png goes there.
    for (const Case& c : std::vector<Case>{
             {"A B C, 0 pinned",
              {"a.png", "b.png", "c.png"},
              {{0, "a.png"}},
              {"a.png", "d.png", "c.png"}},
             {"A B, 0 pinned", {"a.png", "b.png"}, {{0, "a.png"}}, {"a.png", "b.png", "d.png"}},
         }) {
        // The commands never outlive their controller.
        imports_.reset();
        // Each case gets a new controller, so the shelf and pins of the case before don't carry
        // over.
        app.reset();
        make();
        std::vector<files::FileURL> shelf;
        for (const char* name : c.shelf) shelf.push_back(url(name));
        ShelfAlbum album("Shelf", ShelfAlbum::Source::files(shelf));
        for (const auto& [slot, name] : c.pins)
            album.pins.insert_or_assign(slot, folder.appending(name));
        app->loader().load(album, false, false, false, std::nullopt);
        settle();
        // Lays the shelf out in desktop mode, where a single dropped photo is given a place
        // without the sheet.
        app->shelf().layout(Quorvel::Mode::desktop, std::nullopt);
        ASSERT_TRUE(imports().drop({url("d.png")})) << c.name;
        settle();
        EXPECT_EQ(cardNames(), c.after) << c.name;
        // The pin count stays the same: a dropped photo isn't pinned to the place it takes.
        EXPECT_EQ(app->loader().activeAlbum().pins.size(), c.pins.size()) << c.name;
    }

    // A photo already on the shelf opens its page.
    ASSERT_TRUE(imports().drop({url("b.png")}));
    // The last case left a.png, b.png and d.png on the shelf, so dropping b.png again shows its
    // page, titled with the name without its extension.
    ASSERT_FALSE(pages.shown.empty());
    EXPECT_EQ(pages.shown.back(), "photo " + url("b.png").path() + " b");

    // Every place pinned: the full-shelf alert, the drop refused.
    ShelfAlbum full("Shelf", ShelfAlbum::Source::files({url("a.png"), url("b.png"), url("c.png")}));
    full.pins = {{0, url("a.png")}, {1, url("b.png")}, {2, url("c.png")}};
    app->loader().load(full, false, false, false, std::nullopt);
    settle();
    app->shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    // Unlike the silent refusals in RefusedDrops, this one tells the user what to do.
    EXPECT_FALSE(imports().drop({url("d.png")}));
    EXPECT_EQ(lastAlert(), "Unpin a keepsake first");
}

// The dropped photo takes the first unpinned place, and only that place's gift goes.
TEST_F(ImportCommandsTest, ADropRemovesTheGiftOfThePlaceItTakes) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png"});
    const auto url = [&](const char* name) { return folder.appending(name); };
    make();
    ShelfAlbum album("Shelf",
                     ShelfAlbum::Source::files({url("a.png"), url("b.png"), url("c.png")}));
    album.pins = {{0, url("a.png")}, {1, url("b.png")}};
    // Places 0 and 1 are pinned, so d.png takes place 2 and gift-on-2 goes with the photo it
    // replaces. gift-on-0 stays, although its place is pinned and has a gift too.
    album.gifts = {{0, "gift-on-0"}, {2, "gift-on-2"}};
    app->loader().load(album, false, false, false, std::nullopt);
    settle();
    app->shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    ASSERT_TRUE(imports().drop({url("d.png")}));
    settle();
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png", "d.png"}));
    EXPECT_EQ(app->loader().activeAlbum().gifts,
              (std::map<std::int64_t, std::string>{{0, "gift-on-0"}}));
    EXPECT_EQ(app->loader().activeAlbum().pins.size(), 2u);
}

TEST_F(ImportCommandsTest, PhotoImportReportsEachPhotoThenOpensTheSheet) {
    const files::FileURL picked = photos("Picked", {"IMG_1.png", "IMG_3.png"});
    // A text file in the middle of the selection, to be passed over without ending the import.
    std::ofstream(temp / "Picked" / "notes.txt") << "words";
    make();
    imports().choosePhotoFiles();
    EXPECT_TRUE(imports().isPicking());
    ASSERT_TRUE(choosers.pick({picked.appending("IMG_1.png"), picked.appending("notes.txt"),
                               picked.appending("IMG_3.png")}));
    finishImport();
    // Reports are numbered by position in the selection: the unreadable second file leaves a gap
    // between 1 and 3, and the total stays 3.
    EXPECT_EQ(panel.progressLog,
              (std::vector<std::string>{"Importing 3 photos…", "Importing 1 of 3…",
                                        "Importing 3 of 3…"}));
    EXPECT_FALSE(panel.progress);
    // The copies carry the same positions as prefixes, so 002 is missing here.
    EXPECT_EQ(names(choosers.sheetFiles),
              (std::vector<std::string>{"001-IMG_1.png", "003-IMG_3.png"}));

    // A cancelled picker starts nothing; nothing readable is an alert.
    imports().choosePhotoFiles();
    ASSERT_TRUE(choosers.pick({}));
    EXPECT_FALSE(imports().isPicking());
    imports().choosePhotoFiles();
    ASSERT_TRUE(choosers.pick({picked.appending("notes.txt")}));
    finishImport();
    // One alert for two attempts: the cancelled picker added none.
    EXPECT_EQ(alerts(),
              std::vector<std::string>{"No readable photos were found in that selection."});
    EXPECT_FALSE(panel.progress);
}

TEST_F(ImportCommandsTest, DriveImportRoads) {
    make();
    int listingFiles = 2;
    // Addresses are matched from the particular to the general. Whatever isn't the folder page,
    // the folder's name or a listing counts as a download and gets the image.
    script = [&](const http::Request& request) {
        const std::string& url = request.url;
        if (url.find("/embeddedfolderview") != std::string::npos)
            return Reply::withBody(private_ ? 403 : 200, drivePage(), "text/html");
        if (url.find("?fields=name") != std::string::npos)
            return Reply::withBody(200, R"({"name":"Private trip"})");
        if (url.find("files?q=") != std::string::npos) {
            // Two files give file-100000 named p0.png and file-100001 named p1.png, joined by a
            // comma; none gives an empty "files" array, which is still valid JSON.
            std::string files;
            for (int i = 0; i < listingFiles; ++i)
                files += std::string(i ? "," : "") + R"({"id":"file-10000)" + std::to_string(i) +
                         R"(","name":"p)" + std::to_string(i) + R"(.png","mimeType":"image/png"})";
            return Reply::withBody(200, R"({"files":[)" + files + "]}");
        }
        return Reply::withBody(200, coffee(), "image/png");
    };
    // Runs one import from the question to its end. A failed ASSERT in here leaves only the
    // lambda, and the test goes on with the checks after the call.
    const auto run = [&] {
        // Alerts of the previous import are dismissed first: an open sheet blocks the command.
        while (dialogs.answer()) {
        }
        // Cleared after the old alerts are dismissed, so each road is compared with its own texts
        // alone.
        panel.progressLog.clear();
        dialogs.shown.clear();
        imports().importGoogleDrive();
        ASSERT_TRUE(dialogs.answer(
            {0, "https://drive.google.com/drive/folders/" + std::string(kFolderID)}));
        finishImport();
    };

    // Public.
    run();
    EXPECT_EQ(panel.progressLog,
              (std::vector<std::string>{"Checking Google Drive folder…", "Downloading 1 of 2…",
                                        "Downloading 2 of 2…"}));
    EXPECT_EQ(choosers.sheets, 1);
    // The sheet has to be closed before the next run, as an open one would block the command.
    choosers.cancel();

    // Private, signed in: straight on to the signed-in road.
    private_ = true;
    // The credentials go into the keyring that the commands use, with a date later than the fixed
    // clock's 700'000'000, so the import goes on without asking for a sign-in.
    GoogleDriveAuth::saveCredentials({"token", "refresh", json::Date{800'000'000}}, auth());
    run();
    EXPECT_EQ(panel.progressLog,
              (std::vector<std::string>{
                  "Checking Google Drive folder…", "Connecting to Google Drive…",
                  "Listing Google Drive folder…", "Downloading 1 of 2…", "Downloading 2 of 2…"}));
    EXPECT_EQ(choosers.sheets, 2);
    choosers.cancel();

    // An empty listing.
    listingFiles = 0;
    run();
    // The question for the folder's link is itself recorded as an alert, which is why it comes
    // before the message about the empty listing.
    EXPECT_EQ(alerts(),
              (std::vector<std::string>{"Import a Google Drive folder",
                                        "No readable photos were found in that selection."}));
    listingFiles = 2;

    // Signed out: the question; Cancel leaves no progress text.
    imports().signOutGoogleDrive();
    EXPECT_FALSE(imports().isSignedIn());
    run();
    ASSERT_EQ(lastAlert(), "Sign in to Google Drive?");
    EXPECT_NE(dialogs.shown.back().alert.informative.find("login keyring"), std::string::npos);
    // Button 1 cancels the sign-in question; button 0, used below, accepts it.
    ASSERT_TRUE(dialogs.answer({1, ""}));
    EXPECT_FALSE(panel.progress);

    // Signed out, a denial in the browser: no alert.
    browser = denyInBrowser;
    run();
    ASSERT_TRUE(dialogs.answer({0, ""}));
    // run() ended with the question still open. Accepting it starts the sign-in, which needs
    // another wait.
    finishImport();
    // The latest alert is still the question, so the denial added nothing after it.
    EXPECT_EQ(lastAlert(), "Sign in to Google Drive?");
    EXPECT_FALSE(panel.progress);
}

TEST_F(ImportCommandsTest, ASecondDriveImportCancelsTheFirst) {
    make();
    script = [&](const http::Request& request) {
        if (request.url.find("/embeddedfolderview") != std::string::npos) {
            // The first folder's page never arrives: its import waits until it is stopped.
            if (request.url.find(kFolderID) != std::string::npos) return Reply::stalled();
            return Reply::withBody(200, drivePage(), "text/html");
        }
        return Reply::withBody(200, coffee(), "image/png");
    };
    imports().importGoogleDrive();
    ASSERT_TRUE(dialogs.answer({0, std::string(kFolderID)}));
    // Lets the first import start and reach its stalled request before the second one replaces it.
    QCoreApplication::processEvents();
    imports().importGoogleDrive();
    // A different folder id, so the script answers this import with a page and not with a stall.
    ASSERT_TRUE(dialogs.answer({0, "1ZyXwVuTsRqPoNmLk"}));
    finishImport();
    EXPECT_EQ(choosers.sheets, 1);
    // Just the two questions: the stopped import reports no error of its own.
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Import a Google Drive folder",
                                                  "Import a Google Drive folder"}));
    EXPECT_EQ(panel.progressLog.back(), "Downloading 2 of 2…");
    EXPECT_FALSE(panel.progress);
    EXPECT_TRUE(std::filesystem::exists(app->collection().root.filesystemPath() / "Imports" /
                                        "drive-1ZyXwVuTsRqPoNmLk"));
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The reports of a cancelled import that were already on their way never reach the progress
// line: the import that replaced it owns it.
TEST_F(ImportCommandsTest, ACancelledImportsLateReportsAreDropped) {
    const files::FileURL picked = photos("Picked", {"a.png", "b.png", "c.png"});
    make();
    script = [&](const http::Request& request) {
        if (request.url.find("/embeddedfolderview") != std::string::npos)
            return Reply::withBody(200, drivePage(), "text/html");
        return Reply::withBody(200, coffee(), "image/png");
    };
    imports().choosePhotoFiles();
    ASSERT_TRUE(choosers.pick(
        {picked.appending("a.png"), picked.appending("b.png"), picked.appending("c.png")}));
    // This round starts the photo import. From here until the Drive import begins, no events are
    // handled.
    QCoreApplication::processEvents();
    // The copies are made (their reports queued for the main thread) before the Drive import
    // replaces the photo import.
    const auto importFolders = app->collection().root.filesystemPath() / "Imports";
    // Waits without handling events, unlike the usual helpers. Handling them would deliver the
    // copy reports while the photo import still owns the progress line, and nothing would be left
    // to drop.
    const auto eventually = [](const std::function<bool()>& condition) {
        QElapsedTimer clock;
        clock.start();
        while (!condition())
            if (clock.elapsed() > 5000) return false;
        return true;
    };
    ASSERT_TRUE(eventually([&] {
        // The folder may not exist yet. With an error code the iterator is then simply empty, and
        // the next poll tries again.
        std::error_code error;
        // Three entries in one import folder mean that all the picked photos have been copied.
        for (const auto& folder : std::filesystem::directory_iterator(importFolders, error))
            if (std::distance(std::filesystem::directory_iterator(folder.path()), {}) == 3)
                return true;
        return false;
    }));
    imports().importGoogleDrive();
    ASSERT_TRUE(dialogs.answer({0, std::string(kFolderID)}));
    finishImport();
    // After "Importing 3 photos…" no "Importing 1 of 3…" follows, although the copies were made:
    // their reports arrived only once the Drive import had taken over.
    EXPECT_EQ(panel.progressLog,
              (std::vector<std::string>{"Importing 3 photos…", "Checking Google Drive folder…",
                                        "Downloading 1 of 2…", "Downloading 2 of 2…"}));
    EXPECT_EQ(choosers.sheets, 1);
    // The single sheet lists the Drive photos, so the replaced import didn't open one for its
    // finished copies.
    EXPECT_EQ(names(choosers.sheetFiles), (std::vector<std::string>{"photo0.png", "photo1.png"}));
}

}  // namespace
}  // namespace qv::test

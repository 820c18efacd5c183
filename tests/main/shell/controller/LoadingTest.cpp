/*
 * Runs the album loader on real folders and a real Shelf.json in a temporary directory, and reads
 * the outcome from the stage, the panel, the dialogs and the saved file. Either restoreSession
 * picks the album, or a test passes one to load. Both return before the photos have been analysed,
 * and settle() lets that work finish. Checks placed before settle() therefore pin down what must
 * hold at once, and those after it the finished page. Arguments, saved shelves and analysis
 * results have to be in place before the load that uses them.
 */
#include <fstream>

#include "platform/files/Bookmark.h"
#include "platform/json/Coding.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

// Binary mode keeps the bytes as they are on disk, so the result can be compared exactly. A file
// that can't be opened reads as an empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool LoaderIsDemo(const Quorvel& q) {
    return AlbumLoader::isDemo(q.loader().activeAlbum());
}

class Loading : public ControllerTest {
protected:
    std::filesystem::path shelfFile() const { return temp / "Collection" / "Shelf.json"; }
    void saveLibrary(const ShelfLibrary& library) {
        // A fresh temporary directory may have no Collection yet; creating it again when it exists
        // does no harm.
        std::filesystem::create_directories(temp / "Collection");
        ShelfLibrary::write(library, temp.url("Collection").appending("Shelf.json"));
    }
    // A photo on the card, as the launch leaves the demo album there.
    void showDemoCard() {
        photos("Demo", {"20230330_090428.jpg"});
        stage.install(
            std::vector<Photo>{Photo(temp.url("Demo").appending("20230330_090428.jpg"), 0, 3)},
            "Japan 2023", true, {});
    }
};

TEST_F(Loading, WithoutShelvesTheDemoCardShowsAndALaterSaveWritesThem) {
    showDemoCard();
    Quorvel& q = make();
    q.loader().restoreSession();
    // A missing file counts as readable and empty, which leaves saving allowed. A file that exists
    // but can't be parsed blocks it, as the next test shows.
    EXPECT_TRUE(q.loader().libraryReadable());
    EXPECT_TRUE(q.loader().library().albums.empty());
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
    EXPECT_EQ(names(q.loader().candidates()), std::vector<std::string>{"20230330_090428.jpg"});
    EXPECT_TRUE(std::filesystem::exists(shelfFile()));  // showAlbum saves
}

TEST_F(Loading, AnUnreadableShelvesFileIsNeverWrittenOver) {
    std::filesystem::create_directories(temp / "Collection");
    temp.write("Collection/Shelf.json", "{not json");
    Quorvel& q = make();
    q.loader().restoreSession();
    EXPECT_FALSE(q.loader().libraryReadable());
    // An explicit save and the one that scheduling a rotation could cause are both tried, because
    // either would destroy albums that might still be recovered from the damaged file.
    q.loader().saveShelf();
    q.rotation().schedule(false);
    EXPECT_EQ(fileText(shelfFile()), "{not json");
}

TEST_F(Loading, TheAlbumArgumentOnlyAsTheWholeCommandLine) {
    const files::FileURL folder = photos("Summer", {"a.png", "b.png"});
    analysis.byName["a.png"].skip = std::nullopt;
    // The option counts when the command line is exactly program, --album, folder. A fourth
    // argument or the reversed order is ignored as a whole, and the launch goes on without that
    // album.
    struct Case {
        std::vector<std::string> arguments;
        bool loaded;
    } cases[] = {
        {{"quorvel", "--album", folder.path()}, true},
        {{"quorvel", "--album", folder.path(), "extra"}, false},
        {{"quorvel", folder.path(), "--album"}, false},
    };
    for (const Case& c : cases) {
        arguments = c.arguments;
        Quorvel& q = make();
        q.loader().restoreSession();
        settle();
        EXPECT_EQ(q.loader().activeAlbum().name == "Summer", c.loaded) << c.arguments.size();
    }
}

TEST_F(Loading, AnAlbumFolderThatFailsShowsTheModalAlert) {
    arguments = {"quorvel", "--album", (temp / "missing").string()};
    make().loader().restoreSession();
    // No settle() is needed: the folder fails while it is being listed, so the alert is up when
    // restoreSession returns.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].modal);
    EXPECT_EQ(dialogs.shown[0].alert.message, "No readable local photos");
    EXPECT_EQ(dialogs.shown[0].alert.informative,
              "Choose a folder containing JPEG, PNG, HEIC, TIFF or WebP photos stored on this "
              "computer.");
}

TEST_F(Loading, AShelfSavedOnTheDesktopComesBackThere) {
    const ShelfAlbum album = folderAlbum(photos("Trip", {"a.png", "b.png", "c.png"}));
    ShelfLibrary library;
    library.albums = {album};
    library.selected = album.id;
    library.onDesktop = true;
    saveLibrary(library);
    Quorvel& q = make();
    q.loader().restoreSession();
    // The shelf is on the desktop before the analysis has run. That is why the progress texts
    // below reach the panel, which stays silent for a load off the desktop.
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::desktop);
    settle();
    EXPECT_EQ(q.loader().activeAlbum().id, album.id);
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::desktop);
    EXPECT_EQ(panel.progressLog,
              (std::vector<std::string>{"Checking 1 of 3", "Checking 2 of 3", "Checking 3 of 3"}));
    // The last "Checking 3 of 3" must not stay on the panel once the page is ready.
    EXPECT_FALSE(panel.progress);
}

// A saved album whose folder was moved to another parent: the card says the folder can't be read
// and offers to choose it again; the saved shelf stays as it was (and selected) until then.
TEST_F(Loading, ASavedAlbumWhoseFolderMovedAwayCanBeFoundAgain) {
    enum class Answer { notNow, cancelled, empty, moved };
    struct Case {
        const char* name;
        Answer answer;
    } cases[] = {
        {"not now", Answer::notNow},
        {"chooser cancelled", Answer::cancelled},
        {"a folder without photos", Answer::empty},
        {"the folder where it went", Answer::moved},
    };
    for (const Case& c : cases) {
        // Every case starts from empty directories. A Trip left in Elsewhere by the case before
        // would make the rename below fail, since a directory can't replace one that has files in
        // it.
        std::filesystem::remove_all(temp / "Collection");
        std::filesystem::remove_all(temp / "Elsewhere");
        std::filesystem::remove_all(temp / "Trip");
        const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png"});
        ShelfAlbum album = folderAlbum(folder);
        // The bookmark and the pin are both made while the folder is at its old path, so each
        // refers to a place that is gone after the rename.
        album.bookmark = files::Bookmark::make(folder);
        album.pins = {{1, folder.appending("b.png")}};
        ShelfLibrary library;
        library.albums = {album};
        library.selected = album.id;
        saveLibrary(library);
        // Kept for comparison in decoded form, so that a save which only lays out the text
        // differently still counts as unchanged.
        const std::string saved = fileText(shelfFile());
        std::filesystem::create_directories(temp / "Elsewhere");
        std::filesystem::rename(temp / "Trip", temp / "Elsewhere" / "Trip");
        const files::FileURL moved = temp.url("Elsewhere").appending("Trip");
        std::filesystem::create_directories(temp / "Empty");

        dialogs.shown.clear();
        int chosen = 0;
        Quorvel& q = make();
        q.loader().setFolderChooser([&]() -> std::optional<files::FileURL> {
            ++chosen;
            if (c.answer == Answer::cancelled) return std::nullopt;
            return c.answer == Answer::empty ? temp.url("Empty") : moved;
        });
        q.loader().restoreSession();
        ASSERT_EQ(dialogs.openSheets(), 1u) << c.name;
        const Alert& alert = dialogs.shown.back().alert;
        EXPECT_EQ(alert.message, "No readable local photos") << c.name;
        EXPECT_EQ(alert.informative,
                  "Choose a folder containing JPEG, PNG, HEIC, TIFF or WebP photos stored on "
                  "this computer.")
            << c.name;
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Choose Folder…", "Not Now"}))
            << c.name;
        // The demo stands in on the card while the lost album waits, so the active album and the
        // selected one differ here. A save that simply stored the active album would lose the
        // selection.
        EXPECT_TRUE(LoaderIsDemo(q)) << c.name;
        // Saving meanwhile keeps the album, and keeps it selected for the next launch.
        q.loader().saveShelf();
        EXPECT_EQ(json::decode<ShelfLibrary>(fileText(shelfFile())).selected, album.id) << c.name;
        EXPECT_EQ(json::decode<ShelfLibrary>(fileText(shelfFile())).albums,
                  json::decode<ShelfLibrary>(saved).albums)
            << c.name;

        // Button 0 is "Choose Folder…" and button 1 "Not Now". Cancelling the chooser is therefore
        // also an answer of 0: the chooser opens once and returns nothing.
        dialogs.answer({.button = c.answer == Answer::notNow ? 1u : 0u, .text = ""});
        settle();
        EXPECT_EQ(chosen, c.answer == Answer::notNow ? 0 : 1) << c.name;
        const bool found = c.answer == Answer::moved;
        EXPECT_EQ(q.loader().activeAlbum().id == album.id, found) << c.name;
        // Choosing a folder without photos brings up a further alert, a modal one. In the other
        // three cases the last dialog is still the sheet from the launch.
        EXPECT_EQ(dialogs.shown.back().modal, c.answer == Answer::empty) << c.name;
        const ShelfLibrary after = json::decode<ShelfLibrary>(fileText(shelfFile()));
        EXPECT_EQ(after.selected, album.id) << c.name;
        // The found folder goes into the existing album, which keeps its id. Adding it as a new
        // album would leave two entries and a selection that points at the lost one.
        ASSERT_EQ(after.albums.size(), 1u) << c.name;
        if (!found) {
            EXPECT_EQ(after.albums, json::decode<ShelfLibrary>(saved).albums) << c.name;
            continue;
        }
        EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png", "c.png"})) << c.name;
        EXPECT_EQ(*after.albums[0].source.folderURL(), moved) << c.name;
        // The pin was saved with a URL inside the old folder. It has to move along with the
        // source, or place 1 would ask for a file that no longer exists.
        EXPECT_EQ(after.albums[0].pins.at(1), moved.appending("b.png")) << c.name;
        // The next launch finds the folder by itself.
        ShelfAlbum next = after.albums[0];
        EXPECT_NO_THROW(next.resolveFolder()) << c.name;
        EXPECT_EQ(*next.source.folderURL(), moved) << c.name;
    }
}

TEST_F(Loading, CursorIsKeptWhileItsPhotoIsStillThere) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png"});
    ShelfAlbum album = folderAlbum(folder);
    // The cursor marks where the album has got to in its folder. While that photo exists, a load
    // that doesn't advance keeps both the cursor and the time of the last rotation.
    album.cursor = folder.appending("b.png");
    album.lastRotation = utc(2026, 3, 1);
    Quorvel& q = make();
    q.loader().load(album, false, false, false, std::nullopt);
    EXPECT_EQ(q.loader().activeAlbum().cursor, folder.appending("b.png"));
    EXPECT_EQ(q.loader().activeAlbum().lastRotation, utc(2026, 3, 1));

    // Without its cursor photo the album starts a new page from the top: a, b and c fill the three
    // places, the cursor lands on c, and the rotation time becomes the current one.
    album.cursor = folder.appending("gone.png");
    q.loader().load(album, false, false, false, std::nullopt);
    settle();
    EXPECT_EQ(q.loader().activeAlbum().cursor, folder.appending("c.png"));
    EXPECT_EQ(q.loader().activeAlbum().lastRotation, timers.now());
}

TEST_F(Loading, AnAnniversaryAlbumRotatedYesterdayStartsAgain) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png", "e.png"});
    ShelfAlbum album = folderAlbum(folder);
    album.order = RotationOrder::anniversary;
    album.cursor = folder.appending("c.png");
    // The two times are only 65 minutes apart, but midnight lies between them. The calendar day
    // decides: a rotation on the 9th starts over at a, while one on the 10th goes on after the
    // cursor c, at d.
    for (const auto& [rotated, first] : {std::pair{utc(2026, 3, 9, 23, 0), std::string("a.png")},
                                         std::pair{utc(2026, 3, 10, 0, 5), std::string("d.png")}}) {
        album.lastRotation = rotated;
        make().loader().load(album, true, false, false, std::nullopt);
        settle();
        ASSERT_FALSE(stage.cardState.photos.empty());
        EXPECT_EQ(cardNames().front(), first);
    }
}

TEST_F(Loading, TheActorStaysForTheSamePhotosAndIsNewForOthersAndTheDemo) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png"});
    Quorvel& q = make();
    // Counted after make(), so actors created while the controller was built don't enter into the
    // differences below.
    const int atStart = analysis.actorsMade();
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    EXPECT_EQ(analysis.actorsMade(), atStart + 1);
    // The same album with the same photos keeps its actor, so a second load adds nothing to the
    // count.
    q.loader().load(q.loader().activeAlbum(), false, false, false, std::nullopt);
    settle();
    EXPECT_EQ(analysis.actorsMade(), atStart + 1);
    q.commands().loadDemo();
    EXPECT_EQ(analysis.actorsMade(), atStart + 2);
}

TEST_F(Loading, ADropThatIsNotOnThePageChangesNothing) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png"});
    Quorvel& q = make();
    const auto before = q.loader().activeAlbum();
    const auto card = stage.cardState.preparation;
    // The page would hold a and b, so other.png has no place on it. The load must throw before it
    // changes the album, the card or the stage, because the caller gets no other chance to restore
    // them.
    EXPECT_THROW(q.loader().load(folderAlbum(folder), false, true, false, temp.url("other.png")),
                 files::FileError);
    EXPECT_EQ(q.loader().activeAlbum(), before);
    EXPECT_EQ(stage.cardState.preparation, card);
    EXPECT_TRUE(stage.installs.empty());
}

TEST_F(Loading, OnTheDesktopAnAdvancingLoadKeepsTheOldShelfUntilReady) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png", "e.png"});
    Quorvel& q = make();
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    const auto shown = q.loader().activeAlbum();
    const std::size_t installs = stage.installs.size();

    // The first two flags are advancing and quiet. On the desktop such a load prepares the next
    // page behind the shown one, so before settle() neither the album nor the number of installs
    // may change.
    q.loader().load(q.loader().activeAlbum(), true, true, false, std::nullopt);
    EXPECT_TRUE(q.loader().replacingShelf());
    EXPECT_EQ(stage.installs.size(), installs);
    EXPECT_EQ(q.loader().activeAlbum(), shown);
    settle();
    EXPECT_FALSE(q.loader().replacingShelf());
    EXPECT_EQ(stage.installs.size(), installs + 1);
    // The first page was a, b, c. The next one takes d and e and then wraps round to a to fill the
    // third place.
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"d.png", "e.png", "a.png"}));

    // Neither advancing, quiet nor a drop: installed at once.
    q.loader().load(q.loader().activeAlbum(), false, false, false, std::nullopt);
    EXPECT_FALSE(q.loader().replacingShelf());
    EXPECT_EQ(stage.installs.size(), installs + 2);
    settle();
}

TEST_F(Loading, ALoadOnTheDesktopWithNothingLeftSaysSo) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png"});
    analysis.byName["a.png"].skip = SkipReason::people;
    analysis.byName["b.png"].skip = SkipReason::living;
    Quorvel& q = make();
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    // With both photos skipped there is no backup left, so the page and the cursor are cleared
    // together. A cursor without a page would point at a photo that was turned down.
    EXPECT_TRUE(stage.cardState.photos.empty());
    EXPECT_TRUE(q.loader().activeAlbum().current.empty());
    EXPECT_FALSE(q.loader().activeAlbum().cursor);
    // Unlike the checking texts, this message stays after the load, because an empty desktop shelf
    // would otherwise show no reason for being empty.
    EXPECT_EQ(panel.progress, "No miniatures found. Open the book to review photos.");
}

TEST_F(Loading, APlayRequestedDuringTheLoadPlaysWhenItEnds) {
    const files::FileURL folder = photos("Trip", {"a.png"});
    Quorvel& q = make();
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    q.shelf().play();
    // The request is stored in the card's preparation state and the mode stays ready, so playback
    // can't begin with a card that is still being shaped.
    EXPECT_EQ(stage.cardState.preparation, AlbumCard::Preparation::playWhenReady());
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
    settle();
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::playing);
    EXPECT_EQ(frames.linkCount(), 1u);
    frames.frame(5.5);  // one photo: over at 3.1 + 2.4 seconds
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::desktop);
    // The display link exists only during playback; one left behind would go on asking for frames
    // on a resting shelf.
    EXPECT_EQ(frames.linkCount(), 0u);
}

TEST_F(Loading, APlayRequestWaitsWhileASheetIsOpen) {
    const files::FileURL folder = photos("Trip", {"a.png"});
    Quorvel& q = make();
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    q.shelf().play();
    // The sheet opens after play was requested but before the load ends. The test for open sheets
    // must thus happen when playback would start, not only when it is requested.
    dialogs.sheet(Alert{});
    settle();
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
}

}  // namespace
}  // namespace qv::test

/*
 * Drives postcards through the controller: opening a file, holding it back while the card is empty
 * or a sheet is up, presenting it, receiving it onto the shelf, saving it and deleting it. Files
 * enter by openFiles() or openGift() and end as a page, a pending gift or an alert. A received
 * gift goes into the collection and then onto a transient place or into the book. The fakes record
 * pages, dialogs and stage gifts as text or values, and the tests answer sheets by hand to move
 * the flow on. The recorded lists grow over a whole test, so loops clear them between cases.
 */
#include <QCoreApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "main/shell/controller/Quorvel.h"
#include "platform/scene/Geometry.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

// Only the sender varies, so two calls with the same name give equal postcards. The tests on
// duplicate gifts depend on that.
Postcard lanternFrom(const std::string& from) {
    return Postcard{.item = GiftItem(Keepsake::lantern),
                    .to = "Ana",
                    .from = from,
                    .note = "See you soon",
                    .title = std::nullopt,
                    .signOff = std::nullopt,
                    .theme = std::nullopt};
}

class GiftCommands : public ControllerTest {
protected:
    // The lantern needs a template model before its miniature can be built; without one,
    // presenting the card ends in the failure alert.
    GiftCommands() {
        stage.templateModels[Keepsake::lantern] =
            scene::Node::make(scene::Geometry::box(0.4, 1.2, 0.4, 0));
    }

    // A gift file from `from` in the temporary folder.
    files::FileURL giftFile(const std::string& name, const std::string& from = "Ben") {
        return files::FileURL::fromPath(temp.write(name, lanternFrom(from).encoded()).string());
    }

    // At least one dialog must have been shown, because back() on an empty list is undefined.
    const std::string& lastAlert() const { return dialogs.shown.back().alert.message; }

    // The folder does not exist until a gift has been kept, and iterating over a missing folder
    // would throw, hence the early zero. Whatever lies in the folder is counted, so a leftover of
    // another kind would show up too.
    std::size_t keptFiles() const {
        const auto folder = temp / "Collection" / "Postcards";
        if (!std::filesystem::exists(folder)) return 0;
        return std::size_t(std::distance(std::filesystem::directory_iterator(folder),
                                         std::filesystem::directory_iterator()));
    }

    // Runs one turn of the event loop by hand. Work that the controller has put off to the next
    // turn happens here and not earlier, which lets a test look at the state on both sides of it.
    static void turn() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(GiftCommands, OnlyTheFirstOfSeveralFilesWaitsUntilTheCardHasPhotos) {
    Quorvel& q = make();
    // The controller has no photos yet, so the first file waits as the pending gift. The second is
    // dropped: once Ann's gift has opened nothing is pending, and no page from Bo appears.
    q.openFiles({giftFile("a.quorvel", "Ann"), giftFile("b.quorvel", "Bo")});
    EXPECT_EQ(q.pendingGift(), temp.url("a.quorvel"));
    EXPECT_TRUE(pages.shown.empty());

    q.loader().load(folderAlbum(photos("Trip", {"a.png", "b.png"})), false, false, false,
                    std::nullopt);
    // The album must have finished loading before the pending gift is opened, since the gift waits
    // for photos on the card.
    settle();
    q.openPendingGift();
    EXPECT_FALSE(q.pendingGift());
    EXPECT_EQ(pages.shown, std::vector<std::string>{"gift Ann"});
}

TEST_F(GiftCommands, AGiftArrivingDuringASheetOpensOneTurnAfterIt) {
    // The card already has photos, so the sheet is the one thing that holds the gift back.
    Quorvel& q = loaded({"a.png", "b.png"});
    dialogs.sheet(Alert{.message = "Busy", .informative = "", .buttons = {}, .field = {}});
    q.openFiles({giftFile("a.quorvel")});
    EXPECT_TRUE(q.pendingGift());
    dialogs.answer();
    // The sheet has just ended: the test for one waits for the next turn.
    EXPECT_TRUE(q.pendingGift());
    EXPECT_TRUE(pages.shown.empty());
    turn();
    EXPECT_FALSE(q.pendingGift());
    EXPECT_EQ(pages.shown, std::vector<std::string>{"gift Ben"});
}

TEST_F(GiftCommands, UnreadableFilesShowTheGiftFailureAlert) {
    // The cases cover a link to nothing, a folder with the right extension, a file that is too
    // large, text that breaks off, and a path that does not exist.
    std::filesystem::create_symlink(temp / "gone.quorvel", temp / "dangling.quorvel");
    std::filesystem::create_directories(temp / "folder.quorvel");
    std::string large = lanternFrom("Ben").encoded();
    // This is 256 * 1024 + 1 bytes. Trailing spaces do not break the text of the card, so the size
    // is what gets the file refused.
    large.resize(262'145, ' ');
    temp.write("large.quorvel", large);
    temp.write("bad.quorvel", "{\"to\": ");
    Quorvel& q = loaded({"a.png"});
    for (const char* name : {"dangling.quorvel", "folder.quorvel", "large.quorvel", "bad.quorvel",
                             "missing.quorvel"}) {
        // Cleared for each file, so that the count of one below belongs to this file alone.
        dialogs.shown.clear();
        q.openGift(temp.url(name));
        ASSERT_EQ(dialogs.shown.size(), 1u) << name;
        EXPECT_TRUE(dialogs.shown[0].modal) << name;
        EXPECT_EQ(lastAlert(), "This gift could not be opened") << name;
        EXPECT_EQ(dialogs.shown[0].alert.informative,
                  "Choose an intact .quorvel postcard saved by Quorvel.");
        EXPECT_TRUE(dialogs.shown[0].alert.buttons.empty());
    }
    EXPECT_TRUE(pages.shown.empty());

    // A card whose item makes no miniature shows no page either.
    stage.templateModels.clear();
    q.present(lanternFrom("Ben"), false);
    EXPECT_EQ(lastAlert(), "This gift could not be opened");
    EXPECT_TRUE(pages.shown.empty());
}

TEST_F(GiftCommands, AGiftReachedThroughALinkOpens) {
    const auto real = giftFile("real.quorvel");
    // Opening follows a link to the file behind it, so a link as such is no reason to refuse; the
    // dangling one above fails because its target is missing.
    std::filesystem::create_symlink(real.path(), temp / "link.quorvel");
    Quorvel& q = loaded({"a.png"});
    q.openGift(temp.url("link.quorvel"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(pages.shown, std::vector<std::string>{"gift Ben"});
}

TEST_F(GiftCommands, AGiftOpenedWhilePlayingReturnsToTheCardFirst) {
    Quorvel& q = loaded({"a.png", "b.png"});
    q.shelf().play();
    ASSERT_EQ(q.shelf().mode(), Quorvel::Mode::playing);
    // A gift page needs the card at rest, so playing ends first and the mode goes back to ready.
    q.openGift(giftFile("a.quorvel"));
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
    EXPECT_EQ(pages.shown, std::vector<std::string>{"gift Ben"});

    // On the desktop there is no playback to stop, and a preview leaves the mode as it is.
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    q.present(lanternFrom("Cy"), true);
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::desktop);
    ASSERT_NE(pages.topGift(), nullptr);
    EXPECT_TRUE(pages.topGift()->preview());
    EXPECT_EQ(pages.shown.back(), "preview Cy");
}

// A received gift stands on the free place nearest the middle (count / 2), the lower on a tie;
// with none free the book opens on it.
TEST_F(GiftCommands, ReceivingStandsTheGiftOnTheMiddleFreePlace) {
    // For three photos the middle is 3 / 2 = 1. With 1 pinned, places 0 and 2 are equally near and
    // the lower wins. Two photos also give 2 / 2 = 1, and one photo gives 0.
    struct Case {
        const char* name;
        std::vector<std::string> photos;
        std::vector<std::int64_t> pinned;
        std::optional<std::int64_t> place;
    } cases[] = {
        {"three free", {"a.png", "b.png", "c.png"}, {}, 1},
        {"middle pinned", {"a.png", "b.png", "c.png"}, {1}, 0},
        {"two photos", {"a.png", "b.png"}, {}, 1},
        {"one photo", {"a.png"}, {}, 0},
        {"all pinned", {"a.png", "b.png", "c.png"}, {0, 1, 2}, std::nullopt},
        {"no photos", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The fake pages and stage outlive the controllers made in this loop, so what the last
        // case left in them is removed first.
        pages.shown.clear();
        stage.cardState.photos.clear();
        Quorvel& q = make();
        // The case without photos skips the load and keeps the empty card of a new controller.
        if (!c.photos.empty()) {
            q.loader().load(folderAlbum(photos(std::string("Case ") + c.name, c.photos)), false,
                            false, false, std::nullopt);
            settle();
        }
        ASSERT_EQ(stage.cardState.photos.size(), c.photos.size()) << c.name;
        // Pins map a place to the photo standing there, so the photo now at that place is pinned
        // to it.
        for (std::int64_t p : c.pinned)
            q.loader().activeAlbum().pins.insert_or_assign(
                p, q.loader().activeAlbum().current[std::size_t(p)]);
        const Postcard card = lanternFrom("Ben");
        q.receive(card);
        EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::desktop) << c.name;
        if (c.place) {
            ASSERT_TRUE(q.shelf().transientGift()) << c.name;
            EXPECT_EQ(q.shelf().transientGift()->first, *c.place) << c.name;
            EXPECT_TRUE(stage.gifts.contains(*c.place)) << c.name;
            EXPECT_TRUE(pages.shown.empty()) << c.name;
        } else {
            EXPECT_FALSE(q.shelf().transientGift()) << c.name;
            const auto kept = q.collection().gifts();
            // An equal card is received in each case and equal cards share one file, so the count
            // stays at one here.
            ASSERT_EQ(kept.size(), 1u) << c.name;
            EXPECT_EQ(pages.shown, std::vector<std::string>{"book " + kept[0].first}) << c.name;
        }
        // Not stored in the album's gift places, so saving the shelf does not record it.
        EXPECT_TRUE(q.loader().activeAlbum().gifts.empty()) << c.name;
        // Without this, a gift left from an earlier case could satisfy the check for this one's
        // place.
        stage.gifts.clear();
    }
}

TEST_F(GiftCommands, ACoveredShelfOpensTheBookOnTheGift) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    shell.desktop.add(4242);
    // The window spans 1440 by 900 and hides the shelf. The gift still takes its transient place,
    // but the book opens as well so that it can be seen.
    shell.desktop.windows.push_back(desktop::makeWindow(4242, 0, {{0, 0}, {1440, 900}}, 1, true));
    q.receive(lanternFrom("Ben"));
    ASSERT_TRUE(q.shelf().transientGift());
    ASSERT_FALSE(pages.shown.empty());
    EXPECT_EQ(pages.shown.back(), "book " + q.collection().gifts().at(0).first);
}

TEST_F(GiftCommands, TheSamePostcardReceivedTwiceIsOneFile) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    q.receive(lanternFrom("Ben"));
    // The second card equals the first and adds no file. The one from Cy differs just in its
    // sender, which is enough for a file of its own.
    q.receive(lanternFrom("Ben"));
    EXPECT_EQ(keptFiles(), 1u);
    q.receive(lanternFrom("Cy"));
    EXPECT_EQ(keptFiles(), 2u);
}

TEST_F(GiftCommands, TheSessionsActionKeepsAReceivedGift) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    q.present(lanternFrom("Ben"), false);
    ASSERT_NE(pages.topGift(), nullptr);
    // The page was opened as a received gift, not as a preview, so its action receives the gift:
    // it is kept, the page closes and the gift stands on the shelf.
    pages.topGift()->runAction();
    EXPECT_EQ(keptFiles(), 1u);
    EXPECT_FALSE(pages.isOpen());
    EXPECT_TRUE(q.shelf().transientGift());
}

TEST_F(GiftCommands, ACancelledSaveKeepsThePreviewAWrittenOneClosesIt) {
    Quorvel& q = loaded({"a.png"});
    const Postcard card = lanternFrom("Ben");
    q.present(card, true);
    // For a preview the same action opens the save panel instead, and the page stays until a file
    // has been written.
    pages.topGift()->runAction();
    ASSERT_EQ(dialogs.savePanels.size(), 1u);
    EXPECT_EQ(dialogs.savePanels[0],
              "Share this file with someone who has Quorvel. Your keepsake stays in your book.");
    EXPECT_TRUE(q.services().panel.hasSheet());
    dialogs.answerSave(std::nullopt);
    EXPECT_TRUE(pages.isOpen());

    // A folder that isn't there: the error's alert, and the preview stays.
    pages.topGift()->runAction();
    dialogs.answerSave(temp.url("nowhere/Postcard.quorvel"));
    EXPECT_TRUE(dialogs.shown.back().modal);
    EXPECT_TRUE(pages.isOpen());

    pages.topGift()->runAction();
    dialogs.answerSave(temp.url("Postcard.quorvel"));
    EXPECT_FALSE(pages.isOpen());
    // Reading the file back gives an equal card, so nothing is lost in writing.
    EXPECT_EQ(Postcard::read(temp / "Postcard.quorvel"), card);

    // A received gift's page has no save panel.
    q.present(card, false);
    q.saveGift(card);
    // The three panels come from the three actions above; the call for the received gift adds
    // none.
    EXPECT_EQ(dialogs.savePanels.size(), 3u);
}

TEST_F(GiftCommands, ADeletedGiftLeavesEverySavedShelfAndItsTransientPlace) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    const Postcard card = lanternFrom("Ben");
    q.collection().keep(card);
    const std::string id = q.collection().gifts().at(0).first;
    // A second name beside the real one, so the test can show that deleting takes out matching
    // entries and leaves others.
    const std::string other = std::string(64, 'f') + ".quorvel";
    ShelfAlbum first = folderAlbum(temp.url("Trip"), "First");
    first.gifts = {{1, id}};
    ShelfAlbum second = folderAlbum(temp.url("Trip"), "Second");
    second.gifts = {{0, id}, {2, other}};
    // The gift is placed in both saved albums, in the active album and on the transient place, so
    // each of these has to be cleared on its own.
    q.loader().library().albums = {first, second};
    q.loader().activeAlbum().gifts = {{2, id}};
    q.shelf().transientGift() = {{0, card}};

    // Not a gift: no question. "Cancel" (the default): nothing changes.
    q.removeGift(id, std::nullopt);
    EXPECT_EQ(dialogs.openSheets(), 0u);
    q.removeGift(id, card);
    ASSERT_EQ(dialogs.openSheets(), 1u);
    const Alert& asked = dialogs.shown.back().alert;
    EXPECT_EQ(asked.message, "Delete this gift from your book?");
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Cancel", "Delete Gift"}));
    // Button 0 is Cancel, the first in the list checked above.
    dialogs.answer({.button = 0, .text = {}});
    EXPECT_EQ(keptFiles(), 1u);
    EXPECT_EQ(q.loader().activeAlbum().gifts.size(), 1u);

    q.removeGift(id, card);
    dialogs.answer({.button = 1, .text = {}});
    settle();
    EXPECT_EQ(keptFiles(), 0u);
    EXPECT_FALSE(q.shelf().transientGift());
    ASSERT_EQ(q.loader().library().albums.size(), 2u);
    EXPECT_TRUE(q.loader().library().albums[0].gifts.empty());
    // The albums themselves stay. In the second, place 0 held the deleted gift and goes, while
    // place 2 keeps the other one.
    EXPECT_EQ(q.loader().library().albums[1].gifts,
              (std::map<std::int64_t, std::string>{{2, other}}));
    EXPECT_TRUE(q.loader().activeAlbum().gifts.empty());

    // Gone already: the failure is a sheet and nothing else changes.
    q.removeGift(id, card);
    dialogs.answer({.button = 1, .text = {}});
    // The question has been answered, so the sheet still open is the one reporting the failure.
    EXPECT_EQ(dialogs.openSheets(), 1u);
    EXPECT_FALSE(dialogs.shown.back().modal);
}

}  // namespace
}  // namespace qv::test

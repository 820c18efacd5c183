/*
 * Follows the analysis behind a load: which photos are looked at, which are skipped and recorded,
 * which backups take their places, and what a cancelled or failed run leaves behind. The fixture's
 * analysis object decides by file name and keeps a log, so a test sets its answers before load,
 * calls settle(), and then compares the log with the card and with the records on disk. A page has
 * three places; later photos in the folder are backups, analysed when a place comes free.
 * Cancelling tests hold the work open or stop it before settle().
 */
#include <atomic>
#include <thread>

#include "main/collection/MemoryNote.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

class Preparation : public ControllerTest {
protected:
    // Throws if the directory doesn't exist, so use anyRecords() where no record is expected. The
    // order is whatever the file system gives; only the count is dependable.
    std::vector<std::string> recorded() const {
        std::vector<std::string> out;
        for (const auto& entry :
             std::filesystem::directory_iterator(temp / "Collection" / "Collected"))
            out.push_back(entry.path().filename().string());
        return out;
    }
    bool anyRecords() const { return std::filesystem::exists(temp / "Collection" / "Collected"); }
    // Opens a new store on the directory, so the answer comes from what was written to disk and
    // not from the loader's memory. Empty when the photo isn't recorded as skipped.
    std::optional<std::string> skipOf(const files::FileURL& photo) const {
        const CollectionStore store{temp.url("Collection")};
        const auto progress = store.progress({photo}, {});
        for (const auto& skipped : progress.skipped)
            if (skipped.url == photo) return skipped.reason;
        return std::nullopt;
    }
};

TEST_F(Preparation, EveryPhotoAKeepsakeKeepsThePageAndCutsOutItsBounds) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png"});
    // Origin and size are fractions of the tile: the cutout starts a quarter across and halfway
    // down, and is half as wide and a quarter as high as the tile.
    analysis.byName["b.png"].bounds = {{0.25, 0.5}, {0.5, 0.25}};
    Quorvel& q = make();
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    EXPECT_EQ(stage.cardState.preparation, AlbumCard::Preparation::shaping());
    settle();
    // All three places are filled at the first try, so d is not analysed at all.
    EXPECT_EQ(names(analysis.decided()), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(stage.cardState.preparation, AlbumCard::Preparation::ready());
    ASSERT_EQ(stage.cardState.photos.size(), 3u);
    const Photo& b = stage.cardState.photos[1];
    ASSERT_TRUE(b.sculpture);
    const QRectF cut = b.cutout.boundingRect();
    EXPECT_DOUBLE_EQ(cut.x(), b.tile.minX() + b.tile.width() * 0.25);
    EXPECT_DOUBLE_EQ(cut.y(), b.tile.minY() + b.tile.height() * 0.5);
    EXPECT_DOUBLE_EQ(cut.width(), b.tile.width() * 0.5);
    EXPECT_DOUBLE_EQ(cut.height(), b.tile.height() * 0.25);
    EXPECT_FALSE(anyRecords());
    EXPECT_TRUE(panel.progressLog.empty());  // off the desktop
}

TEST_F(Preparation, ASkippedPhotoGivesWayToTheNextBackup) {
    const files::FileURL folder =
        photos("Trip", {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"});
    analysis.byName["b.png"].skip = SkipReason::people;
    Quorvel& q = make();
    ShelfAlbum album = folderAlbum(folder);
    // The pin holds c in the third place. When b is skipped, the backup d takes the middle, giving
    // a, d, c; without a pin the rest would close up, as in the next test.
    album.pins.insert_or_assign(2, folder.appending("c.png"));
    q.loader().load(album, false, false, false, std::nullopt);
    settle();
    EXPECT_EQ(names(analysis.decided()),
              (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png"}));
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "d.png", "c.png"}));
    EXPECT_EQ(skipOf(folder.appending("b.png")), "Possible person or hand in the selection");
    // The last place that is neither pinned nor a gift.
    EXPECT_EQ(q.loader().activeAlbum().cursor, folder.appending("d.png"));
    const auto pairing = analysis.pairings().back();
    // The skipped b closes the list of visited photos, after those that made the page.
    EXPECT_EQ(names(pairing.visited),
              (std::vector<std::string>{"a.png", "c.png", "d.png", "b.png"}));
}

TEST_F(Preparation, UsingUpTheWholeListPutsTheCursorOnThePagesLast) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png"});
    analysis.byName["a.png"].skip = SkipReason::size;
    Quorvel& q = make();
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    // With nothing pinned, b and c move up and d takes the third place.
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"b.png", "c.png", "d.png"}));
    // The new page's own cursor: all three fit, so the next page begins one photo further.
    EXPECT_EQ(q.loader().activeAlbum().cursor, folder.appending("b.png"));
}

TEST_F(Preparation, FramedPhotosStayWithoutSkipsOrBackups) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png"});
    analysis.byName["a.png"].skip = SkipReason::noSubject;
    // Framed photos need no subject, so a keeps its place without a sculpture even though the
    // analysis finds none in it, and no skip is written for it.
    settings->set("includeFrames", true);
    Quorvel& q = make();
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_FALSE(stage.cardState.photos[0].sculpture);
    EXPECT_FALSE(anyRecords());
}

TEST_F(Preparation, AFrameChoiceIsNeverAnalysed) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png"});
    // The choice is saved in the collection directory before the load reads it. It settles the
    // matter for a, which is neither analysed nor replaced.
    MemoryNote::saveChoice(folder.appending("a.png"), temp.url("Collection"),
                           SubjectChoice::frame());
    make().loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    EXPECT_EQ(names(analysis.decided()), std::vector<std::string>{"b.png"});
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_FALSE(stage.cardState.photos[0].sculpture);
}

TEST_F(Preparation, ABackupCopyOfADemoPhotoBecomesItsKeepsake) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png"});
    // The copy has the demo photo's content under another name. Since d.jpg is missing from the
    // analysed names yet gets its own kind of keepsake, it is recognised by content.
    std::filesystem::copy_file(QUORVEL_SOURCE_DIR "/resources/20230402_173054.jpg",
                               temp / "Trip" / "d.jpg");
    analysis.byName["a.png"].skip = SkipReason::cutOff;
    make().loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    EXPECT_EQ(names(analysis.decided()), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"b.png", "c.png", "d.jpg"}));
    EXPECT_EQ(stage.cardState.photos[2].kind, Keepsake::pagoda);
}

TEST_F(Preparation, AllSkippedClearsTheAlbumsPage) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png"});
    for (const char* name : {"a.png", "b.png"})
        analysis.byName[name].skip = SkipReason::unsupported;
    Quorvel& q = make();
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    EXPECT_TRUE(stage.cardState.photos.empty());
    EXPECT_TRUE(q.loader().activeAlbum().current.empty());
    EXPECT_FALSE(q.loader().activeAlbum().cursor);
    // Skips are recorded even when the whole page fails, one file for each photo, so a later visit
    // can know of them.
    EXPECT_EQ(recorded().size(), 2u);
    EXPECT_FALSE(panel.progress);  // off the desktop nothing says so
}

TEST_F(Preparation, OnTheDesktopTheCountRunsOverTheWholeVisit) {
    std::vector<std::string> files;
    for (char c = 'a'; c <= 'n'; ++c) files.push_back(std::string(1, c) + ".png");
    const files::FileURL folder = photos("Trip", files);
    analysis.byName["b.png"].skip = SkipReason::living;
    Quorvel& q = make();
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    q.loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    // The total is all 14 photos from a to n, not the three places. Four are checked because b is
    // skipped and d has to be tried in its stead.
    EXPECT_EQ(panel.progressLog,
              (std::vector<std::string>{"Checking 1 of 14", "Checking 2 of 14", "Checking 3 of 14",
                                        "Checking 4 of 14"}));
    EXPECT_FALSE(panel.progress);
}

TEST_F(Preparation, GiftSlotsComeLastAndStopThePairing) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png"});
    analysis.joined = {"a.png", "c.png"};
    ShelfAlbum album = folderAlbum(folder);
    Quorvel& q = make();
    q.loader().load(album, false, false, false, std::nullopt);
    settle();
    // The pair a and c is matched while no gift is present, which shows that the empty match
    // further down is due to the gift.
    EXPECT_EQ(stage.installs.back().matched.size(), 2u);

    album.gifts = {{0, std::string(64, 'a') + ".quorvel"}};
    q.loader().load(album, false, false, false, std::nullopt);
    settle();
    // The backing photo behind the gift stands first on the page and is visited last.
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"c.png", "a.png", "b.png"}));
    const auto decided = names(analysis.decided());
    // The log runs on across both loads, so only its last three entries belong to the second one.
    EXPECT_EQ(std::vector<std::string>(decided.end() - 3, decided.end()),
              (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    // The analysis would still join a and c, but with a gift on the page it is handed no keepsakes
    // to pair.
    EXPECT_TRUE(analysis.pairings().back().keepsakes.empty());
    EXPECT_TRUE(stage.installs.back().matched.empty());
}

TEST_F(Preparation, ALoadCancelledMidAnalysisLeavesNoTrace) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png"});
    analysis.byName["a.png"].skip = SkipReason::people;
    // Atomic because the analysis calls back on another thread while this one waits for it.
    std::atomic<bool> inside = false, release = false;
    // By the time b is held here, a has already been judged and skipped, so there is a result that
    // a careless cancel could write out.
    analysis.onDecide = [&](const files::FileURL& url) {
        if (url.lastComponent() != "b.png") return;
        inside = true;
        while (!release) std::this_thread::yield();
    };
    Quorvel& q = make();
    const ShelfAlbum album = folderAlbum(folder);
    q.loader().load(album, false, false, false, std::nullopt);
    while (!inside) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto loaded = q.loader().activeAlbum();
    // Cancel comes before release, so b's answer arrives at a load that is already over. The other
    // way round, the load might finish first.
    q.loader().cancelPreparation();
    release = true;
    settle();
    EXPECT_FALSE(anyRecords());
    EXPECT_EQ(q.loader().activeAlbum(), loaded);
    // Cancelling alone doesn't touch the card. Whoever cancels must bring it out of shaping, as
    // cancelReplacement does in the next test.
    EXPECT_EQ(stage.cardState.preparation, AlbumCard::Preparation::shaping());
    EXPECT_EQ(names(analysis.decided()), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(Preparation, ACancelledReplacementReturnsTheCardToReady) {
    const files::FileURL folder = photos("Trip", {"a.png", "b.png", "c.png", "d.png"});
    Quorvel& q = make();
    q.loader().cancelReplacement();  // nothing pending: nothing happens
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    q.loader().load(folderAlbum(folder), true, true, false, std::nullopt);
    ASSERT_TRUE(q.loader().replacingShelf());
    q.loader().cancelReplacement();
    EXPECT_FALSE(q.loader().replacingShelf());
    EXPECT_TRUE(q.loader().preparation().isCancelled());
    EXPECT_EQ(stage.cardState.preparation, AlbumCard::Preparation::ready());
    // Lets any late result arrive, to show that it no longer installs a page.
    settle();
    EXPECT_TRUE(stage.installs.empty());
}

TEST_F(Preparation, AFailedFinishShowsTheErrorUnlessQuiet) {
    const files::FileURL folder = photos("Trip", {"a.png"});
    Quorvel& q = make();
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    // Because the shelf is being replaced, the install and its failure come after load has
    // returned. No exception can reach the caller, so the error is shown as a sheet and the card
    // goes back to ready.
    stage.failInstall = true;
    q.loader().load(folderAlbum(folder), true, false, false,
                    std::nullopt);  // replacing: installs at the end
    settle();
    EXPECT_FALSE(q.loader().replacingShelf());
    EXPECT_EQ(stage.cardState.preparation, AlbumCard::Preparation::ready());
    ASSERT_EQ(dialogs.openSheets(), 1u);
    EXPECT_FALSE(dialogs.shown.back().modal);
}

TEST_F(Preparation, ACancelledAnalysisCallAnswersUnavailable) {
    // Held until released, then a definite reason the cancelled caller must not see.
    struct Held final : AlbumAnalysis {
        std::atomic<bool> release = false;
        // Ignores the stop token on purpose, so that turning the late result into unavailable is
        // left to the actor.
        Skippable<Sculpture> collectible(const Request&, std::stop_token) override {
            while (!release) std::this_thread::yield();
            return SkipReason::people;
        }
        Matched pair(const Keepsakes&, const std::vector<files::FileURL>&,
                     const std::vector<files::FileURL>&, std::stop_token) override {
            return {};
        }
    };
    const auto held = std::make_shared<Held>();
    std::atomic<bool>& release = held->release;
    AnalysisActor actor(held);
    std::stop_source stop;
    std::optional<SkipReason> answer;
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    actor.collectible(
        {temp.url("x.png"), *gfx::Image::fromQImage(image), SubjectChoice(),
         *imageio::ImageSource::open(QUORVEL_SOURCE_DIR "/resources/20230402_173054.jpg")},
        stop.get_token(), [&](Skippable<Sculpture> r) { answer = r.reason(); });
    // The stop must come before the release; otherwise the real reason could be delivered before
    // the call counts as cancelled.
    stop.request_stop();
    release = true;
    QElapsedTimer clock;
    clock.start();
    // Events are pumped while waiting, and five seconds is the limit. If no answer comes, the
    // empty optional fails the comparison below instead of hanging the test.
    while (!answer && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(answer, SkipReason::unavailable);
}

}  // namespace
}  // namespace qv::test

/*
 * Checks the photo inspector as the controller opens it: when a page is given at all, what it
 * shows for photos on and off the card, and what its callbacks store or open. Tests load three
 * photos through the harness, set the stage's card state where they need to, and ask photoPage for
 * a page that the fixture owns. Analysis answers through queued calls, so a test settles before it
 * reads a result. Stored notes are read from disk under the collection root.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>
#include <memory>

#include "main/collection/MemoryNote.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "main/pages/PhotoInspector.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

// The photo inspector's page as the controller makes it (widgets on the offscreen platform; the
// application object is the page stack tests').
class InspectorPage : public ControllerTest {
protected:
    // This body runs before the harness in the base class is torn down, so the page goes while the
    // controller is still there. No event loop runs here, so widgets left to deleteLater are
    // deleted by sending their events by hand.
    ~InspectorPage() override {
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The cast is unchecked, so page must hold an inspector page; tests assert first that it isn't
    // null.
    PhotoInspector& inspector() const { return *static_cast<PhotoInspector*>(page->content()); }
    // Runs queued calls until the inspector's analysis has answered.
    void settle() const {
        // The five second limit keeps an analysis that gives no answer from hanging the run; the
        // expectations after it fail instead.
        QElapsedTimer clock;
        clock.start();
        while (inspector().isPreviewing() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::unique_ptr<DetailPage> page;
};

TEST_F(InspectorPage, OpensOnlyAReadyCardAndAReadableImage) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    const files::FileURL url = temp.url("Trip").appending("a.png");
    for (const auto& waiting :
         {AlbumCard::Preparation::shaping(), AlbumCard::Preparation::playWhenReady(),
          AlbumCard::Preparation::bookWhenReady(), AlbumCard::Preparation::inspectWhenReady(url)}) {
        stage.cardState.preparation = waiting;
        EXPECT_EQ(q.photoPage(url, "a", {}), nullptr);
    }
    // With the card ready again, the null pages below are down to the files, one undecodable and
    // one absent.
    stage.cardState.preparation = AlbumCard::Preparation::ready();
    std::filesystem::create_directories(temp / "Bad");
    std::ofstream(temp / "Bad" / "broken.png") << "not a photo";
    EXPECT_EQ(q.photoPage(temp.url("Bad").appending("broken.png"), "broken", {}), nullptr);
    EXPECT_EQ(q.photoPage(temp.url("Bad").appending("missing.png"), "missing", {}), nullptr);
}

TEST_F(InspectorPage, APhotoOfTheCardOpensWithItsRecord) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    const Photo& onCard = stage.cardState.photos[1];
    page.reset(q.photoPage(onCard.url, "Tavin", {}));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "Tavin \u00B7 Trip");
    // The 48 × 32 photo on the 1440 × 875 visible frame: s = min(23.4, 21.05…).
    const geo::Size size = Quorvel::inspectorSize({48, 32}, {{0, 25}, {1440, 875}});
    EXPECT_EQ(page->preferredSize(),
              (geo::Size{size.width, size.height + DetailPage::headerHeight}));
    EXPECT_EQ(inspector().photo().index, onCard.index);
    EXPECT_FALSE(inspector().isPreviewing());
}

TEST_F(InspectorPage, APhotoOffTheCardIsAnalysedAtOnce) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    const files::FileURL other = photos("Elsewhere", {"x.png"}).appending("x.png");
    // Saved before the page is made, since the caption is expected in the field at once, without
    // settling.
    MemoryNote::saveCaption(other, q.collection().root, "The blue one", {});
    page.reset(q.photoPage(other, "x", {}));
    ASSERT_TRUE(page);
    EXPECT_EQ(inspector().captionField()->text().toStdString(), "The blue one");
    EXPECT_TRUE(inspector().isPreviewing());
    settle();
    // The scripted analysis makes every photo a scene charm: it is the applied one.
    EXPECT_TRUE(inspector().appliedSculpture());
    EXPECT_EQ(inspector().statusText().toStdString(),
              SceneCharm{}.title() + " inspired by the scene. No photo pixels.");
    EXPECT_FALSE(inspector().applyButton()->isEnabled());
}

TEST_F(InspectorPage, CallbacksStoreTheStoryAndOpenRelatedPhotos) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    const files::FileURL url = stage.cardState.photos[0].url;
    // Stored first, so that the note read at the end shows whether saving the story overwrote it.
    MemoryNote::saveChoice(url, q.collection().root, SubjectChoice::frame());
    page.reset(q.photoPage(url, "a", {}));
    ASSERT_TRUE(page);
    const files::FileURL related = temp.url("Trip").appending("b.png");

    // Saving the story keeps the stored choice, whatever the inspector shows.
    inspector().choose(0);
    inspector().captionField()->setText(QStringLiteral("  Garden day "));
    inspector().addRelated({related});
    inspector().saveMemory();
    const MemoryNote note = MemoryNote::read(url, q.collection().root);
    // The spaces around the typed text are trimmed.
    EXPECT_EQ(note.caption, "Garden day");
    EXPECT_EQ(note.related, std::vector<files::FileURL>{related});
    EXPECT_EQ(note.choice, SubjectChoice::frame());

    // A related photo opens its own page titled by its file name.
    inspector().openRelatedPhoto(0);
    // back() on an empty list is undefined, so the test stops here if nothing was shown.
    ASSERT_FALSE(pages.shown.empty());
    EXPECT_EQ(pages.shown.back(), "photo " + related.path() + " b");
}

TEST_F(InspectorPage, ASaveThatFailsIsASheet) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    // The page opens while the folder is intact, so only the save meets the file in its place.
    page.reset(q.photoPage(stage.cardState.photos[0].url, "a", {}));
    ASSERT_TRUE(page);
    // The collection folder can't be made: a file stands in its place.
    std::filesystem::remove_all(q.collection().root.filesystemPath());
    std::ofstream(q.collection().root.filesystemPath()) << "in the way";
    inspector().captionField()->setText(QStringLiteral("Lost?"));
    inspector().saveMemory();
    EXPECT_EQ(dialogs.openSheets(), 1u);
}

}  // namespace
}  // namespace qv::test

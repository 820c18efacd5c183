/*
 * Follows editSubject() through its outcomes, which depend on where the photo stands: a built-in
 * keepsake, a photo outside the load, a candidate off the card, a photo on the card, or one that
 * joins a card with room. The tests compare three traces of a call: the note on disk, the
 * collection's progress, and the installs counted by the fake stage. Counts are taken just before
 * the call, because loading the album has already used the same fakes. A separate table at the end
 * checks the size of the inspector page.
 */
#include "main/collection/MemoryNote.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/scene/Geometry.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

const SubjectChoice kCrop = SubjectChoice::crop({{0.2, 0.2}, {0.5, 0.5}});

// The rectangle holds fractions of the photo's tile, not points; the card test below checks how it
// is scaled. A new node is built on each call, so no two edits share one.
Sculpture charm() {
    return Sculpture{scene::Node::make(scene::Geometry::box(1, 1, 1)),
                     Sculpture::Origin(SceneCharm{}),
                     {{0.25, 0.5}, {0.5, 0.25}}};
}

// Applying a subject in the inspector of a photo, on the headless controller.
class EditSubject : public ControllerTest {
protected:
    // The reference points into the stage's present card. An edit that installs a new card can
    // leave it dangling, so tests copy the photo before editing and look it up again afterwards. A
    // photo that is not on the card throws, which fails the test at once.
    const Photo& cardPhoto(std::string_view name) const {
        for (const Photo& photo : stage.cardState.photos)
            if (photo.url.lastComponent() == name) return photo;
        throw std::runtime_error("not on the card");
    }
    // Asks for the progress of this one photo, so a collected entry can come from nothing else.
    bool recorded(const files::FileURL& url) const {
        return !app->collection().progress({url}, {}).collected.empty();
    }
    // Reads the note from disk rather than asking the controller, so it proves that the choice was
    // written. A photo without a note reads as automatic.
    SubjectChoice storedChoice(const files::FileURL& url) const {
        return MemoryNote::read(url, app->collection().root).choice;
    }
};

TEST_F(EditSubject, ABuiltInKeepsakeIsNeverEdited) {
    Quorvel& q = make();
    // The keepsake given to the photo is what marks it as built in. The edit stops before any
    // work: no note is created and no analysis actor is made.
    const Photo lantern(kResources.appending("20230330_090428.jpg"), 0, 1, Keepsake::lantern);
    const int actors = analysis.actorsMade();
    q.editSubject(lantern, kCrop, charm());
    EXPECT_EQ(storedChoice(lantern.url), SubjectChoice::automatic());
    EXPECT_FALSE(std::filesystem::exists(
        ShelfLibrary::noteURL(lantern.url, q.collection().root).filesystemPath()));
    EXPECT_EQ(analysis.actorsMade(), actors);
}

TEST_F(EditSubject, APhotoOutsideTheLoadOnlyWritesItsCaptionFile) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    const files::FileURL outside = photos("Elsewhere", {"x.png"}).appending("x.png");
    // The caption is saved first to show that writing a choice keeps what the note already holds.
    MemoryNote::saveCaption(outside, q.collection().root, "Tavin's cup", {});
    const int actors = analysis.actorsMade();
    const auto installs = stage.installs.size();

    q.editSubject(Photo(outside, 0, 1), kCrop, charm());
    EXPECT_EQ(storedChoice(outside), kCrop);
    EXPECT_EQ(MemoryNote::read(outside, q.collection().root).caption, "Tavin's cup");
    // One actor is made even for a photo outside the load, unlike for the built-in keepsake above.
    EXPECT_EQ(analysis.actorsMade(), actors + 1);
    EXPECT_FALSE(recorded(outside));
    EXPECT_EQ(stage.installs.size(), installs);
    EXPECT_FALSE(q.photoWasEdited());
}

TEST_F(EditSubject, APhotoOffAFullCardIsRecordedButNotShown) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    ASSERT_EQ(stage.cardState.photos.size(), 3u);
    // Four photos are loaded but the card holds three, so one candidate is left over. It is
    // searched for by address, so the test does not depend on which three were chosen.
    const auto off = std::find_if(
        q.loader().candidates().begin(), q.loader().candidates().end(), [&](const auto& url) {
            return std::none_of(stage.cardState.photos.begin(), stage.cardState.photos.end(),
                                [&](const Photo& p) { return p.url == url; });
        });
    ASSERT_NE(off, q.loader().candidates().end());
    const auto installs = stage.installs.size();

    q.editSubject(Photo(*off, 0, 1), kCrop, charm());
    EXPECT_EQ(storedChoice(*off), kCrop);
    EXPECT_TRUE(recorded(*off));
    EXPECT_TRUE(q.photoWasEdited());
    EXPECT_EQ(stage.installs.size(), installs);
}

TEST_F(EditSubject, APhotoOfTheCardGetsItsNewFigure) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    // A copy, since the install below replaces the card's photos.
    const Photo before = cardPhoto("b.png");
    const auto installs = stage.installs.size();
    const auto displays = stage.displays.size();

    q.editSubject(before, kCrop, charm());
    ASSERT_EQ(stage.installs.size(), installs + 1);
    EXPECT_EQ(stage.installs.back().title, "Trip");
    EXPECT_FALSE(stage.installs.back().demo);
    const Photo& after = cardPhoto("b.png");
    ASSERT_TRUE(after.sculpture);
    const geo::Rect t = before.tile;
    // The fractions are scaled by the tile and moved to its origin. For a tile at 10, 20 of 200 by
    // 100, the cut-out would start at 60, 70 and measure 100 by 25.
    EXPECT_EQ(after.cutout.boundingRect(),
              QRectF(t.minX() + 0.25 * t.width(), t.minY() + 0.5 * t.height(), 0.5 * t.width(),
                     0.25 * t.height()));
    EXPECT_TRUE(recorded(before.url));
    EXPECT_TRUE(q.photoWasEdited());
    // Not on the desktop: the stage at rest, and the shelves saved.
    ASSERT_GT(stage.displays.size(), displays);
    EXPECT_EQ(stage.displays.back().time, -1);

    // Applying "Frame" takes the keepsake off again, its cut-out the whole tile.
    q.editSubject(before, SubjectChoice::frame(), std::nullopt);
    EXPECT_FALSE(cardPhoto("b.png").sculpture);
    EXPECT_EQ(cardPhoto("b.png").cutout.boundingRect(),
              QRectF(t.minX(), t.minY(), t.width(), t.height()));
    EXPECT_EQ(storedChoice(before.url), SubjectChoice::frame());
}

TEST_F(EditSubject, APhotoJoiningASmallCardIsAddedToIt) {
    Quorvel& q = loaded({"a.png", "b.png"});
    ASSERT_EQ(stage.cardState.photos.size(), 2u);
    const files::FileURL extra = photos("Trip", {"e.png"}).appending("e.png");
    // Being among the candidates makes the photo part of the load; without this line the edit
    // would just write the note.
    q.loader().candidates().push_back(extra);

    q.editSubject(Photo(extra, 0, 1), kCrop, charm());
    ASSERT_EQ(stage.cardState.photos.size(), 3u);
    const Photo& added = stage.cardState.photos[2];
    EXPECT_EQ(added.url, extra);
    // The photo was passed with index 0 and takes the next free index on the card. Its title is
    // the file name without the extension.
    EXPECT_EQ(added.index, 2);
    EXPECT_EQ(added.localTitle, "e");
    EXPECT_TRUE(added.sculpture);
    // The album's current list has to grow with the card, as it holds the order of the photos
    // shown.
    ASSERT_EQ(q.loader().activeAlbum().current.size(), 3u);
    EXPECT_EQ(q.loader().activeAlbum().current[2], extra);
}

TEST_F(EditSubject, AFailedInstallIsASheetAndKeepsTheCaptionFile) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    const Photo before = cardPhoto("a.png");
    // The choice is written before the card is installed, so a failing install cannot lose it.
    stage.failInstall = true;
    q.editSubject(before, kCrop, charm());
    EXPECT_EQ(storedChoice(before.url), kCrop);
    EXPECT_EQ(dialogs.openSheets(), 1u);
}

TEST(InspectorPageSize, FitsTheScreenWithinLimits) {
    struct Case {
        geo::Size image;
        geo::Size visible;
        geo::Size page;
    };
    // The width is 78% of the visible width, and the height follows the image's proportions plus
    // 140: 1440 gives 1123.2, then 1123.2 / 2 + 140 = 701.6. Only the proportions of the image
    // count here, so small images are enlarged. The last case shows the floor of 600 by 400, which
    // holds even when the visible frame is smaller.
    const Case cases[] = {
        {{200, 100}, {1440, 900}, {1123.2, 701.6}},
        {{2000, 1000}, {1000, 800}, {780, 530}},
        {{300, 200}, {1000, 800}, {780, 660}},
        {{100, 100}, {400, 300}, {600, 400}},
    };
    for (const Case& c : cases) {
        const geo::Size page = Quorvel::inspectorSize(c.image, {{0, 0}, c.visible});
        EXPECT_NEAR(page.width, c.page.width, 1e-9);
        EXPECT_NEAR(page.height, c.page.height, 1e-9);
    }
}

}  // namespace
}  // namespace qv::test

/*
 * Covers what happens when the shelf is asked to play, how gifts stand in their slots, and how a
 * page that was loaded out of sight lands later. Play goes one of three ways: an animated run, a
 * cross-fade under reduced motion, or the book when the card is empty. A quiet desktop load that
 * ends while the panel is hidden leaves a pending landing and a timer, which looks again once time
 * advances.
 */
#include "platform/scene/Geometry.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

using PlaybackStart = ControllerTest;

TEST_F(PlaybackStart, UnderReduceMotionItCrossFadesWithTheCardOnTheSurface) {
    reduceMotion = true;
    Quorvel& q = loaded({"a.png", "b.png"});
    q.shelf().play();
    EXPECT_TRUE(q.shelf().crossfade());
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::playing);
    ASSERT_TRUE(panel.cardFrame);
    EXPECT_NEAR(panel.cardFrame->width(), 756 * 1.15, 1e-9);
    EXPECT_EQ(stage.layers, Quorvel::Mode::playing);
}

TEST_F(PlaybackStart, AnEmptyCardOpensTheBookInstead) {
    Quorvel& q = make();
    // Nothing was loaded, so the card has no photos. The request opens the book and leaves the
    // mode untouched.
    q.shelf().play();
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
    EXPECT_EQ(pages.shown, std::vector<std::string>{"book"});
}

TEST_F(PlaybackStart, HeadlessRunsDrawOnlyTheFirstFrame) {
    // A copy is needed: assigning app below destroys the controller that holds this album.
    const ShelfAlbum album = loaded({"a.png"}).loader().activeAlbum();
    auto headless = services();
    headless.headless = true;
    int frames = 0;
    // The local counter hides the fixture's frames, hence this->frames further down. The callback
    // answers false for its first five calls and true from the sixth.
    headless.renderPlayback = [&](Quorvel&, double) { return ++frames > 5; };
    app = std::make_unique<Quorvel>(std::move(headless));
    app->loader().load(album, false, false, false, std::nullopt);
    settle();
    app->shelf().play();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(this->frames.linkCount(), 0u);
    EXPECT_TRUE(panel.fronts.empty());
}

TEST_F(PlaybackStart, AGiftStandsInItsSlotWithItsBadge) {
    stage.templateModels[Keepsake::lantern] =
        scene::Node::make(scene::Geometry::box(0.4, 1.2, 0.4, 0));
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    q.collection().keep(lanternGift("Mia"));
    const auto kept = q.collection().gifts();
    ASSERT_EQ(kept.size(), 1u);
    q.loader().activeAlbum().gifts = {{2, kept[0].first}};
    q.shelf().transientGift() = {{1, lanternGift("Noa")}};
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    q.shelf().presentShelf(false);
    ASSERT_EQ(stage.gifts.size(), 2u);
    const Reveal rest = q.shelf().settled();
    const Photo& third = stage.cardState.photos[2];
    const GiftStand& mia = stage.gifts.at(third.index);
    EXPECT_EQ(mia.sender, "Mia");
    EXPECT_DOUBLE_EQ(mia.width, 119);
    const double x = rest.x(third);
    // The badge is centred on the photo: 120 / 2 = 60 to either side, starting 9 below the floor
    // line.
    EXPECT_EQ(mia.badge, (geo::Rect{{x - 60, rest.floor() + 9}, {120, 21}}));
    // Rectangles count y downwards but the figure's node counts it upwards, so the floor is
    // subtracted here where the badge adds to it.
    EXPECT_EQ(mia.figure->position(), (geo::Vec3d{x, 177 / 2.0 + 640 - rest.floor(), 0}));
    EXPECT_EQ(stage.gifts.at(1).sender, "Noa");
    mia.open();
    EXPECT_EQ(pages.shown.back(), "gift Mia");

    // A kept gift wins over a transient one on the same slot.
    q.shelf().transientGift() = {{2, lanternGift("Noa")}};
    q.shelf().presentShelf(false);
    // Reassigning the transient gift also emptied slot 1, so just the kept gift on slot 2 remains.
    EXPECT_EQ(stage.gifts.size(), 1u);
    EXPECT_EQ(stage.gifts.at(2).sender, "Mia");
}

TEST_F(PlaybackStart, AQuietLoadOnTheDesktopLandsOnceTheShelfIsSeen) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    // Hidden before the load ends, so the new page has nobody to land in front of and the landing
    // is put off.
    panel.visible = false;
    q.loader().load(q.loader().activeAlbum(), true, true, false, std::nullopt);
    settle();
    EXPECT_TRUE(q.shelf().pendingLanding());
    EXPECT_EQ(stage.landings, 0);
    panel.visible = true;
    timers.advance(3);
    EXPECT_FALSE(q.shelf().pendingLanding());
    EXPECT_EQ(stage.landings, 1);
    // Once the landing has happened the timer has to go, or it would keep waking for nothing.
    EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(PlaybackStart, APendingLandingUnderReduceMotionNeverHopsAndStopsItsTimer) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    panel.visible = false;
    q.loader().load(q.loader().activeAlbum(), true, true, false, std::nullopt);
    settle();
    ASSERT_TRUE(q.shelf().pendingLanding());
    reduceMotion = true;
    panel.visible = true;
    timers.advance(3);
    EXPECT_EQ(stage.landings, 0);
    // The landing stays pending because no hop took place, yet the timer stops: with reduced
    // motion on, looking again would change nothing.
    EXPECT_TRUE(q.shelf().pendingLanding());
    EXPECT_EQ(timers.armedCount(), 0u);
}

}  // namespace
}  // namespace qv::test

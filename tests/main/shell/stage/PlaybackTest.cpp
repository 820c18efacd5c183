/*
 * Drives the stage through playback, cross-fade, drop and hop at chosen times and checks how the
 * shelf is sized and placed. The render functions take the time as an argument and report whether
 * the playback has ended, while hop() leaves actions with an animator that follows the manual
 * clock, so such a test sets the clock and then calls advance(). Several tests first put a value
 * on the stage that the code would overwrite, to show that a frame changes what it should or
 * nothing.
 */
#include <gtest/gtest.h>

#include "main/shell/stage/Playback.h"
#include "tests/main/shell/DemoAlbum.h"

namespace qv {
namespace {

// The demo album on a stage of box templates, its clock in the test's hand.
class Playback : public ::testing::Test {
protected:
    Playback() { test::installDemo(stage); }

    const std::vector<Photo>& photos() const { return test::demoPhotos(); }

    // Declared before `stage`, which is initialised from it; members are built in order of
    // declaration.
    std::shared_ptr<scene::ManualClock> clock = std::make_shared<scene::ManualClock>();
    Stage stage{{{0, 0}, {1240, 640}}, clock};
    // The time 11.7 is the full length of a playback of three photos, 3.1 * 3 + 2.4, so this is
    // the state after everything has landed.
    const Reveal settled{.time = 11.7, .count = 3, .order = {0, 1, 2}};
    const ShelfLayout layout = ShelfLayout::sized(1, {{0, 25}, {1440, 875}}, {582, 186.5});
};

TEST_F(Playback, MovingPlaybackGlidesFromCentredToTheShelfAndFinishes) {
    EXPECT_FALSE(renderPlayback(stage, 0, false, settled, layout));
    EXPECT_EQ(stage.frame, layout.playbackStage(0));
    // Half of 1440 x 875. The screen's own offset of 25 is not in it, because playback frames are
    // relative to the panel covering the screen.
    EXPECT_NEAR(stage.frame.midX(), 720, 1e-9);
    EXPECT_NEAR(stage.frame.midY(), 437.5, 1e-9);
    EXPECT_TRUE(stage.album.playing);

    // 3.1 for each photo and 2.4 to settle. The largest double below the sum must still return
    // false and the sum itself true, so the end is inclusive.
    const double end = 3.1 * 3 + 2.4;
    EXPECT_FALSE(renderPlayback(stage, std::nextafter(end, 0.0), false, settled, layout));
    EXPECT_EQ(stage.frame, layout.playbackStage(1));
    EXPECT_TRUE(renderPlayback(stage, end, false, settled, layout));
    EXPECT_EQ(stage.shelf.reveal.time, end);
    EXPECT_EQ(stage.shelf.reveal.order, settled.order);

    // Without a layout the frame stays; an unchanged frame leaves the bounds alone.
    stage.bounds = {{1, 2}, {3, 4}};
    // The frame is already at its final place, so the odd bounds set above survive; a repeated
    // assignment of the frame would have replaced them.
    EXPECT_TRUE(renderPlayback(stage, 20, false, settled, layout));
    EXPECT_EQ(stage.bounds, (geo::Rect{{1, 2}, {3, 4}}));
    stage.frame = {};
    renderPlayback(stage, 5, false, settled, std::nullopt);
    EXPECT_EQ(stage.frame, geo::Rect{});
}

TEST_F(Playback, AnEmptyCardOnlySettles) {
    stage.album.photos.clear();
    EXPECT_FALSE(renderPlayback(stage, 2.3, false, settled, layout));
    // With no photos the length shrinks to 3.1 * 0 + 2.4.
    EXPECT_TRUE(renderPlayback(stage, 2.4, false, settled, layout));
}

TEST_F(Playback, CrossFadeEndsOnTheFirstFrameAtTwoTenths) {
    // Leaves the card as if in mid-playback, so the checks below show that the frame at 0 resets
    // it.
    stage.album.completed = 2;
    stage.album.playing = true;
    stage.album.redraws = 0;
    EXPECT_FALSE(renderPlayback(stage, 0, true, settled, layout));
    // At 0 the settled state is shown; the card is at rest again.
    EXPECT_EQ(stage.shelf.reveal.time, settled.time);
    EXPECT_FALSE(stage.album.playing);
    EXPECT_EQ(stage.album.completed, 0);
    EXPECT_EQ(stage.album.alpha, 1);
    EXPECT_EQ(stage.models.alpha, 0);
    EXPECT_FALSE(stage.figures[0]->isHidden());

    // Half of the 0.2 fade, so the models and the shelf are at half opacity.
    EXPECT_FALSE(renderPlayback(stage, 0.1, true, settled, layout));
    EXPECT_EQ(stage.models.alpha, 0.5);
    EXPECT_EQ(stage.shelf.alpha, 0.5);
    EXPECT_FALSE(renderPlayback(stage, 0.199, true, settled, layout));
    EXPECT_TRUE(renderPlayback(stage, 0.2, true, settled, layout));
    EXPECT_EQ(stage.album.alpha, 0);
    EXPECT_EQ(stage.shelf.reveal.time, settled.time);  // only t = 0 displays
}

TEST(ShelfLayoutGlide, HandsOverToTheDesktopFrameWithoutAJump) {
    for (const double zoom : {0.25, 1.0, 1.5}) {
        const geo::Rect screen{{100, 25}, {1440, 875}};
        const ShelfLayout layout = ShelfLayout::sized(zoom, screen, {300, 600});
        // The panel covers the screen while playing and the shelf frame afterwards.
        const geo::Rect playing = layout.playbackStage(1).offsetBy(screen.minX(), screen.minY());
        const geo::Rect desktop =
            desktopStageFrame(layout.scale).offsetBy(layout.frame.minX(), layout.frame.minY());
        EXPECT_NEAR(playing.minX(), desktop.minX(), 1e-9);
        EXPECT_NEAR(playing.minY(), desktop.minY(), 1e-9);
        EXPECT_NEAR(playing.width(), desktop.width(), 1e-9);
        EXPECT_NEAR(playing.height(), desktop.height(), 1e-9);
    }
}

TEST_F(Playback, DropGrowsTheFigureOutOfItsPrintUntilItsEnd) {
    const Photo& pagoda = photos()[1];
    stage.photoLift.hidden = true;
    drawDrop(stage, pagoda, settled, 0.9);
    EXPECT_FALSE(stage.photoLift.hidden);
    ASSERT_TRUE(stage.photoLift.lift());
    EXPECT_TRUE(stage.photoLift.lift()->onShelf);
    EXPECT_EQ(stage.photoLift.lift()->landing.x, settled.x(pagoda));
    EXPECT_EQ(stage.photoLift.lift()->landing.y, 421);
    EXPECT_EQ(stage.photoLift.lift()->targetHeight, 253);
    EXPECT_FALSE(stage.figures[1]->isHidden());
    EXPECT_TRUE(stage.figures[0]->isHidden());

    drawDrop(stage, pagoda, settled, std::nextafter(1.24, 0.0));
    // Just before the end the figure has reached the height of 253 that the lift aims for, so it
    // does not jump when the drop stops drawing.
    EXPECT_NEAR(stage.figures[1]->scale().y, 253, 1e-9);
    // From 1.24 on the drop is over: the frame changes nothing.
    const std::int64_t redraws = stage.photoLift.redraws;
    // A scale the drop would not leave behind, so finding it again proves that nothing was
    // written.
    stage.figures[1]->setScale({1, 1, 1});
    drawDrop(stage, pagoda, settled, 1.24);
    EXPECT_EQ(stage.photoLift.redraws, redraws);
    EXPECT_EQ(stage.figures[1]->scale().y, 1);
}

TEST_F(Playback, PinnedAndGiftPlacesStayStillWhileTheOthersHop) {
    // The shelf order puts the gundam first; place 1 (the lantern) is pinned.
    std::vector<Photo> ordered{photos()[2], photos()[0], photos()[1]};
    for (const auto& figure : stage.figures) figure->setPosition({0, 100, 0});
    // The predicate is given the place on the shelf, not the photo's index. Place 1 holds photo 0,
    // so it is figures[0] that stays still.
    hop(stage, ordered, [](std::int64_t place) { return place == 1; });
    auto& animator = stage.models.animator;
    EXPECT_TRUE(animator.hasAction(*stage.figures[2], "arrival"));
    EXPECT_TRUE(animator.hasAction(*stage.figures[1], "arrival"));
    EXPECT_FALSE(animator.hasAction(*stage.figures[0], "arrival"));
    clock->set(0.12);
    animator.advance();
    EXPECT_NEAR(stage.figures[2]->position().y, 112, 1e-9);
    EXPECT_EQ(stage.figures[0]->position().y, 100);
    // By 0.44 the last figure is back at its starting height of 100 and the animator has nothing
    // left to run.
    clock->set(0.44);
    animator.advance();
    EXPECT_NEAR(stage.figures[1]->position().y, 100, 1e-9);
    EXPECT_FALSE(animator.running());
}

TEST(ShelfSizing, FitsTheVisibleFrame) {
    const geo::Rect visible{{0, 25}, {1440, 875}};
    struct Case {
        double zoom;
        double width, height;
    };
    // The size is 680 x 450 times the clamped zoom times 1.15, so zoom 1 gives 782 x 517.5. Zoom
    // is held between 0.25 and 1.5, and NaN ends up at the lower limit.
    const Case cases[] = {
        {1, 782, 517.5},
        {0.1, 680 * 0.25 * 1.15, 450 * 0.25 * 1.15},
        {2, 680 * 1.5 * 1.15, 450 * 1.5 * 1.15},
        {std::nan(""), 680 * 0.25 * 1.15, 450 * 0.25 * 1.15},
    };
    for (const Case& c : cases) {
        const ShelfLayout layout = ShelfLayout::sized(c.zoom, visible, {582, 186.5});
        EXPECT_NEAR(layout.frame.width(), c.width, 1e-9) << c.zoom;
        EXPECT_NEAR(layout.frame.height(), c.height, 1e-9) << c.zoom;
        EXPECT_EQ(layout.base, 1.15);
        EXPECT_EQ(layout.screen, visible);
    }
    EXPECT_EQ(clampedZoom(0.1), 0.25);
    EXPECT_EQ(clampedZoom(2), 1.5);
    EXPECT_EQ(clampedZoom(1.25), 1.25);

    const geo::Rect small{{0, 0}, {600, 400}};
    for (const double zoom : {0.25, 1.0, 1.5, 40.0}) {
        const ShelfLayout layout = ShelfLayout::sized(zoom, small, {0, 0});
        EXPECT_LE(layout.frame.width(), 600) << zoom;
        EXPECT_LE(layout.frame.height(), 400) << zoom;
    }
}

TEST(ShelfSizing, KeepsThePanelInsideTheFrame) {
    const geo::Rect visible{{0, 25}, {1440, 875}};
    struct Case {
        geo::Point origin, kept;
    };
    // The visible frame ends at (1440, 900), so a panel of 782 x 517.5 can start no further than
    // (658, 382.5). Too small an origin is raised to the frame's own, (0, 25).
    const Case cases[] = {
        {{582, 186.5}, {582, 186.5}},
        {{5000, 5000}, {1440 - 782, 900 - 517.5}},
        {{-80, -80}, {0, 25}},
    };
    for (const Case& c : cases) {
        const ShelfLayout layout = ShelfLayout::sized(1, visible, c.origin);
        EXPECT_NEAR(layout.frame.minX(), c.kept.x, 1e-9);
        EXPECT_NEAR(layout.frame.minY(), c.kept.y, 1e-9);
    }
}

TEST(ShelfSizing, PinchAndMenuKeepTheirPointInPlace) {
    const geo::Rect frame{{100, 100}, {680, 450}};
    // Halving the width from 680 to 340 moves the origin by half the distance to the pinched
    // point: 100 + 340 / 2 = 270 and 100 + 225 / 2 = 212.5.
    const geo::Point pinched = pinchOrigin(frame, {340, 225}, 340);
    EXPECT_EQ(pinched.x, 270);
    EXPECT_EQ(pinched.y, 212.5);
    const geo::Point corner = pinchOrigin(frame, {0, 0}, 1000);
    EXPECT_EQ(corner.x, 100);
    EXPECT_EQ(corner.y, 100);
    // The menu keeps the centre: the new frame of width 1020 (×1.5) is centred where it was.
    const geo::Point centred = menuOrigin(frame, 1020);
    EXPECT_EQ(centred.x + 1020 / 2.0, frame.midX());
    EXPECT_EQ(centred.y + 675 / 2.0, frame.midY());
}

TEST(ShelfSizing, ButtonsGoToTheTopRowOnALowShelf) {
    const geo::Size more{30, 20}, restore{120, 24};
    struct Case {
        const char* name;
        bool desktop;
        geo::Rect root;
        bool moreVisible;
        geo::Point restoreAt;
    };
    // The restore button is centred, (340 - 120) / 2 = 110, unless it would reach the more button.
    // At width 170 that one starts at 138, so restore moves from 25 to 138 - 120 = 18; at width
    // 100 the same sum is negative and becomes 0. In the bottom row it sits 2 above the edge:
    // 517.5 - 24 - 2 = 491.5.
    const Case cases[] = {
        {"wide", true, {{0, 0}, {782, 517.5}}, false, {331, 491.5}},
        {"narrow and low", true, {{0, 0}, {340, 225}}, true, {110, 0}},
        {"narrow corner", true, {{0, 0}, {200, 132}}, true, {40, 0}},
        {"beside the more button", true, {{0, 0}, {170, 112.5}}, true, {18, 0}},
        {"tiny", true, {{0, 0}, {100, 66}}, true, {0, 0}},
        {"album card", false, {{0, 0}, {340, 225}}, false, {110, 199}},
    };
    for (const Case& c : cases) {
        const ShelfButtons buttons =
            ShelfButtons::place(c.desktop, c.root.width(), c.root, more, restore);
        EXPECT_EQ(buttons.moreVisible, c.moreVisible) << c.name;
        EXPECT_EQ(buttons.more.x, c.root.maxX() - 32) << c.name;
        EXPECT_EQ(buttons.more.y, 1) << c.name;
        EXPECT_EQ(buttons.restore.x, c.restoreAt.x) << c.name;
        EXPECT_EQ(buttons.restore.y, c.restoreAt.y) << c.name;
    }
    // The tooltip exists below a width of 578 and is absent from there on.
    EXPECT_TRUE(shelfTooltip(577));
    EXPECT_FALSE(shelfTooltip(578));
    EXPECT_EQ(*shelfTooltip(300), "Right-click to replay, resize or open the collection book.");
}

}  // namespace
}  // namespace qv

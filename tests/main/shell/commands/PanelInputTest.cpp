/*
 * Feeds pointer and key input to the panel's input handler and checks what reaches the controller,
 * the pages, the panel and the handler's own callbacks. Points are written in the coordinates of
 * the card or of the stage's design space and converted to surface points through the recorded
 * stage's frame, so the tests hold at whatever size the stage has. Most cases first lay the shelf
 * out in a mode, because the same press, key or right-click means something else in another mode.
 * Open sheets and pages are simulated by setting the recorders' counters.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "main/shell/controller/PanelInput.h"
#include "main/shell/stage/ShelfLayout.h"
#include "tests/main/shell/commands/CommandsHarness.h"

namespace qv::test {
namespace {

class PanelInputTest : public CommandsTest {
protected:
    // Built at the first call, on the test's own controller if there is one. The callbacks only
    // note what was asked for; the gift services stay empty, as no test here uses them.
    PanelInput& input() {
        if (!input_) {
            Quorvel& controller = app ? *app : make();
            input_ = std::make_unique<PanelInput>(
                controller, imports(),
                PanelInput::Services{.popUpMenu = [this](geo::Point at) { menus.push_back(at); },
                                     .startWindowDrag = [this] { ++windowDrags; },
                                     .giftBadges = {},
                                     .openGift = {}});
        }
        return *input_;
    }
    ~PanelInputTest() override { input_.reset(); }

    // A point of the card, or of the stage's design space, in surface points.
    geo::Point onCard(double x, double y) { return onStage(x + 56, y + 105); }
    geo::Point onStage(double x, double y) {
        const geo::Rect frame = stage.frame();
        // The design space is 1240 wide and one factor serves both axes. With a frame 620 wide the
        // factor is 0.5, and (700, 420) falls 350 right of and 210 below the frame's corner.
        const double scale = frame.width() / 1240;
        return {frame.minX() + x * scale, frame.minY() + y * scale};
    }

    std::vector<geo::Point> menus;
    int windowDrags = 0;
    std::unique_ptr<PanelInput> input_;
};

TEST_F(PanelInputTest, TheAlbumCardsRegions) {
    make();
    app->shelf().layout(Quorvel::Mode::ready, std::nullopt);
    input().click(onCard(137, 327));
    EXPECT_EQ(choosers.folderChoosers, 1);
    input().click(onCard(415, 330));
    ASSERT_FALSE(pages.shown.empty());
    EXPECT_EQ(pages.shown.back(), "book");
    // Marks the book as closed, so the presses that follow meet no open page.
    pages.open = 0;
    input().click(onCard(600, 40));
    ASSERT_EQ(menus.size(), 1u);
    // The menu opens at a fixed point of the card, (535, 60), and not at the press at (600, 40).
    // The tolerance covers the rounding of the scaling.
    EXPECT_NEAR(menus[0].x, onCard(535, 60).x, 1e-9);
    EXPECT_NEAR(menus[0].y, onCard(535, 60).y, 1e-9);
    // A press on a part of the card without a control moves the window instead.
    input().click(onCard(20, 20));
    EXPECT_EQ(windowDrags, 1);

    input().hover(onCard(600, 350));
    EXPECT_TRUE(stage.card().hovered);
    // No point means that the pointer has left, which must clear the highlight.
    input().hover(std::nullopt);
    EXPECT_FALSE(stage.card().hovered);
}

TEST_F(PanelInputTest, TheDesktopShelfsBandMovesThePanelInsideTheScreen) {
    make();
    app->shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    const geo::Rect before = panel.frameValue;
    const geo::Point press = onStage(700, 420);
    input().click(press);
    ASSERT_TRUE(app->shelf().grabPoint());
    // Dragged far past the top-left corner: held at the visible frame's edge.
    input().drag(press, {-500, -500});
    // Both axes are held separately: x stops at 0 and y at 25, where the visible frame begins. The
    // size must not shrink to make the panel fit.
    EXPECT_EQ(panel.frameValue.origin, (geo::Point{0, 25}));
    EXPECT_EQ(panel.frameValue.size, before.size);
    // The controller's remembered origin has to be the held one, not the one the drag asked for.
    EXPECT_EQ(app->shelf().shelfOrigin(), (geo::Point{0, 25}));
    input().endDrag(press);
    EXPECT_FALSE(app->shelf().grabPoint());
    EXPECT_TRUE(std::filesystem::exists(app->collection().root.filesystemPath() / "Shelf.json"));

    // A press above the band moves nothing.
    input().click(onStage(700, 300));
    EXPECT_FALSE(app->shelf().grabPoint());
}

// A right-click first ends a photo dropping into its page; a playing album shows no menu.
TEST_F(PanelInputTest, ARightClickEndsADropAndOpensTheMenuUnlessPlaying) {
    loaded({"a.png"});
    ASSERT_FALSE(stage.card().photos.empty());
    const Photo photo = stage.card().photos.front();
    // `menu` says whether the right-click should open one in that mode; the drop has to end in all
    // three.
    struct Case {
        Quorvel::Mode mode;
        bool menu;
    };
    for (const Case& c : std::vector<Case>{{Quorvel::Mode::ready, true},
                                           {Quorvel::Mode::desktop, true},
                                           {Quorvel::Mode::playing, false}}) {
        app->shelf().layout(c.mode, std::nullopt);
        // The recorders outlive a round, so they are emptied to count this mode's calls alone.
        menus.clear();
        stage.drops.clear();
        app->shelf().dropIn(photo);
        ASSERT_TRUE(app->shelf().dropping());
        // Unlike the card's menu button, a right-click opens the menu at the very point it was
        // given.
        input().contextMenu({40, 30});
        EXPECT_FALSE(app->shelf().dropping()) << int(c.mode);
        EXPECT_EQ(stage.drops, std::vector<files::FileURL>{photo.url}) << int(c.mode);
        EXPECT_EQ(menus.size(), c.menu ? 1u : 0u) << int(c.mode);
        // Guards the access below: the failed size check above does not stop the test.
        if (c.menu && !menus.empty()) {
            EXPECT_EQ(menus[0], (geo::Point{40, 30}));
        }
    }
}

// Escape takes back one layer at a time. With a sheet up it does nothing, an open page is closed
// while the mode stays, and only with neither in the way does the desktop shelf return to ready;
// in ready there is nothing left to leave.
TEST_F(PanelInputTest, EscapeByMode) {
    make();
    app->shelf().layout(Quorvel::Mode::ready, std::nullopt);
    input().escape();
    EXPECT_EQ(app->shelf().mode(), Quorvel::Mode::ready);

    app->shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    panel.sheets = 1;
    input().escape();
    EXPECT_EQ(app->shelf().mode(), Quorvel::Mode::desktop);
    panel.sheets = 0;
    pages.open = 1;
    input().escape();
    EXPECT_EQ(pages.open, 0);
    EXPECT_EQ(app->shelf().mode(), Quorvel::Mode::desktop);
    input().escape();
    EXPECT_EQ(app->shelf().mode(), Quorvel::Mode::ready);
}

TEST_F(PanelInputTest, TheDesktopShelfsKeepsakesGoToTheInteraction) {
    reduceMotion = true;  // no momentum
    loaded({"a.png", "b.png", "c.png"});
    app->shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    // Figures as tall as real ones reach above the band that moves the panel.
    for (const auto& figure : stage.figures) figure->setScale({100, 100, 100});
    app->shelf().installInteractions();
    // Taken from the second keepsake's own rectangle, in design units as onStage() expects, so the
    // test does not depend on where the figures are placed.
    const double x = app->shelf().handling().items[1].rect.midX();

    input().hover(onStage(x, 350));
    EXPECT_EQ(app->shelf().handling().hovered, 1u);
    // Hovering offers the replay only on a shelf that is wide enough; on a narrow one the keepsake
    // is still hovered.
    EXPECT_EQ(stage.showReplay, !isNarrowShelf(panel.frameValue.width()));
    input().hover(std::nullopt);
    EXPECT_EQ(app->shelf().handling().hovered, std::nullopt);
    EXPECT_FALSE(stage.showReplay);

    // A press on a keepsake turns it and takes the keyboard; the band still moves the panel.
    const int focused = panel.focusCount;
    input().click(onStage(x, 350));
    ASSERT_TRUE(app->shelf().handling().press);
    EXPECT_FALSE(app->shelf().grabPoint());
    EXPECT_EQ(panel.focusCount, focused + 1);
    // The movement is left empty: the turn comes from the pointer's position, 30 units right of
    // the press.
    input().drag(onStage(x + 30, 350), {});
    EXPECT_EQ(app->shelf().handling().press->gesture, ShelfInteraction::Gesture::spin);
    input().endDrag(onStage(x + 30, 350));
    EXPECT_FALSE(app->shelf().handling().press);
    // One design unit turns the keepsake by one degree: 30 units give 30 × π / 180 ≈ 0.5236
    // radians, whatever the stage's scale.
    EXPECT_NEAR(app->shelf().handling().spins[1], 30 * std::numbers::pi / 180, 1e-6);

    // The first key moves the focus to the first keepsake. Under an open page the same key is
    // refused, so the page can have it, and the focus stays where it was.
    EXPECT_TRUE(input().handleShelfKey({.code = 124}));
    EXPECT_EQ(app->shelf().handling().focus, 0u);
    pages.open = 1;
    EXPECT_FALSE(input().handleShelfKey({.code = 124}));
    EXPECT_EQ(app->shelf().handling().focus, 0u);
}

}  // namespace
}  // namespace qv::test

/*
 * Drives a row of draggable figures on a fake clock and checks what the interaction holds, what it
 * shows and which callbacks it makes. A test installs some figures, feeds in presses, drags,
 * releases or key codes, and then steps the time. Two kinds of values are compared: fields such as
 * the spins, which take their target at once, and the animator's presentation, which may need time
 * to get there. Clock and scene are shared within a test, so the animator has to be advanced
 * before a shown value is read at a new time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "main/shell/stage/ShelfInteraction.h"
#include "main/shell/stage/Stage.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double h = 100;  // every figure's height in points

using Moves = std::vector<std::pair<std::size_t, std::size_t>>;

// Keepsakes 188 points apart on a fake clock, standing on the floor line y 421; each figure is
// one unit high, scaled to 100 points, around a box (a flat one is a thin card).
class Handling : public ::testing::Test {
protected:
    Handling() {
        handling.now = [this] { return clock->now(); };
        handling.beep = [this] { ++beeps; };
    }

    static double centre(std::size_t i) { return 652 + 188 * double(i); }

    // The rects are 188 wide and meet without a gap: the centres are 652, 840 and 1028, so item 0
    // covers x 558 to 746 and item 1 starts at 746. In y they run from 318, 3 points above the
    // figure, down to the floor at 421. A missing entry in flat means a full-depth box.
    std::vector<ShelfInteraction::Item> items(std::size_t n, std::vector<bool> flat = {}) {
        std::vector<ShelfInteraction::Item> made;
        for (std::size_t i = 0; i < n; ++i) {
            const bool thin = i < flat.size() && flat[i];
            auto figure = scene::Node::make();
            figure->setScale({h, h, h});
            figure->addChild(scene::Node::make(scene::Geometry::box(0.6, 1, thin ? 0.05 : 0.5)));
            made.push_back({.title = "Keepsake " + std::to_string(i),
                            .rect = {{centre(i) - 94, 421 - h - 3}, {188, h + 3}},
                            .node = figure});
        }
        return made;
    }

    // May be called repeatedly: the same interaction is installed anew and carries the focus over.
    // The callbacks just record, so a reported move does not reorder the items.
    void install(std::size_t n, std::vector<bool> flat = {}, bool reduced = false) {
        handling.install(
            scene, items(n, std::move(flat)), reduced,
            [this](std::size_t i) { opened.push_back(i); },
            [this](std::size_t i, std::size_t j) { moves.emplace_back(i, j); });
    }

    // What item i shows now: its turn, and its lift and sideways offset in points.
    double shownSpin(std::size_t i) const {
        // Reads the turn the animation has reached, where spins holds its target.
        return scene.animator.presentation(*handling.handles[i]).eulerAngles.y;
    }
    double shownOffset(std::size_t i) const {
        return scene.animator.presentation(*handling.handles[i]).position.x * h;
    }
    double shownRaise(std::size_t i) const {
        return scene.animator.presentation(*handling.handles[i]).position.y * h;
    }
    // t is absolute, not a step; running animations are then brought up to it.
    void at(double t) {
        clock->set(t);
        scene.animator.advance();
    }
    // Inside the rect of item i while the offsets are small. y grows downwards, so a dy of -40 is
    // an upward drag.
    geo::Point on(std::size_t i, double dx = 0, double dy = 0) const {
        return {centre(i) + dx, 380 + dy};
    }

    // The clock comes before the scene that is built on it, and the interaction after the scene,
    // so it is destroyed first.
    std::shared_ptr<scene::ManualClock> clock = std::make_shared<scene::ManualClock>(10);
    SceneView scene{clock};
    ShelfInteraction handling;
    std::vector<std::size_t> opened;
    Moves moves;
    int beeps = 0;
};

TEST_F(Handling, HandlesWrapTheFiguresAndClearGivesTheirChildrenBack) {
    install(2, {false, true});
    const auto figure = handling.items[0].node;
    ASSERT_EQ(figure->childNodes().size(), 1u);
    EXPECT_EQ(figure->childNodes()[0], handling.handles[0]);
    EXPECT_EQ(handling.handles[0]->name(), std::string(ShelfInteraction::handleName));
    EXPECT_NE(handling.handles[0]->childNodes()[0]->geometry(), nullptr);
    EXPECT_EQ(handling.flat, (std::vector<bool>{false, true}));
    // The handle has to come out again and its content go back to the figure, or the next install
    // would wrap a handle in a handle.
    handling.clear();
    ASSERT_EQ(figure->childNodes().size(), 1u);
    EXPECT_NE(figure->childNodes()[0]->geometry(), nullptr);
    EXPECT_TRUE(handling.items.empty());
    EXPECT_TRUE(handling.elements.empty());
}

TEST_F(Handling, HitTakesTheNearestCentreAndEmptySpaceMisses) {
    install(3);
    // x is 840 - 93 = 747, one point inside item 1, whose rect starts at 746.
    EXPECT_EQ(handling.hit(on(1, -93)), 1u);
    EXPECT_EQ(handling.hit(on(2, 90)), 2u);
    EXPECT_EQ(handling.hit({centre(0), 421 - h - 10}), std::nullopt);
    // Overlapping rects: the nearer centre, the lower index on a tie.
    handling.items[1].rect = {{centre(0) - 50, 318}, {200, 103}};
    // The moved rect has its centre at 602 + 100 = 702. The point 692 is 40 from item 0 and 10
    // from item 1; the next one, 672, is 20 and 30 away.
    EXPECT_EQ(handling.hit(on(0, 40)), 1u);
    EXPECT_EQ(handling.hit(on(0, 20)), 0u);
    handling.items[1].rect = handling.items[0].rect;
    EXPECT_EQ(handling.hit(on(0)), 0u);
}

TEST_F(Handling, APressOnEmptyShelfMissesAndKeepsTheHover) {
    install(3);
    handling.hover(on(1));
    EXPECT_EQ(handling.hovered, 1u);
    EXPECT_FALSE(handling.down({300, 100}));
    EXPECT_FALSE(handling.press);
    EXPECT_EQ(handling.hovered, 1u);
    // Hovering lifts the figure 4 points in 0.16 s.
    at(10.08);
    EXPECT_GT(shownRaise(1), 0);
    EXPECT_LT(shownRaise(1), 4);
    at(10.16);
    EXPECT_NEAR(shownRaise(1), 4, 1e-9);
    handling.hover(std::nullopt);
    at(10.32);
    EXPECT_NEAR(shownRaise(1), 0, 1e-9);
}

TEST_F(Handling, AVerticalDragWithOneItemTurnsIt) {
    install(1);
    ASSERT_TRUE(handling.down(on(0)));
    handling.drag(on(0, 1, -3));  // within the threshold
    EXPECT_EQ(handling.press->gesture, ShelfInteraction::Gesture::pending);
    // A single item has no other place to go, so even a straight upward drag becomes a turn.
    handling.drag(on(0, 0, -40));
    EXPECT_EQ(handling.press->gesture, ShelfInteraction::Gesture::spin);
    // One point sideways is one degree, and the height of the pointer adds nothing.
    handling.drag(on(0, 30, -40));
    EXPECT_NEAR(handling.spins[0], 30 * pi / 180, 1e-12);
    EXPECT_NEAR(shownSpin(0), 30 * pi / 180, 1e-12);  // follows the pointer at once
    // With two items the same drag carries.
    install(2);
    handling.down(on(0));
    handling.drag(on(0, 0, -40));
    EXPECT_EQ(handling.press->gesture, ShelfInteraction::Gesture::carry);
}

TEST_F(Handling, AFlatFigureMeetsResistanceAndSwingsBack) {
    struct Case {
        double dx, spin;
    };
    // Up to 0.55 radians a flat figure follows the pointer; past that just a fifth of the rest
    // counts. 60 points are 1.047 radians, so 0.55 + 0.497 · 0.2 = 0.649, and a drag to the left
    // mirrors it.
    for (const Case c : {Case{20, 20 * pi / 180}, Case{60, 0.55 + (60 * pi / 180 - 0.55) * 0.2},
                         Case{-60, -(0.55 + (60 * pi / 180 - 0.55) * 0.2)}}) {
        SCOPED_TRACE(c.dx);
        clock->set(10);
        install(1, {true});
        handling.down(on(0));
        at(10.02);
        handling.drag(on(0, c.dx));
        EXPECT_NEAR(handling.spins[0], c.spin, 1e-12);
        // A quick release: still no momentum, back to 0 over 0.45 s.
        at(10.03);
        handling.up(on(0, c.dx));
        // The target is 0 as soon as the pointer lets go; the shown turn still has to swing back.
        EXPECT_EQ(handling.spins[0], 0);
        at(10.03 + 0.2);
        EXPECT_GT(std::abs(shownSpin(0)), 0.01);
        at(10.03 + 0.45);
        EXPECT_NEAR(shownSpin(0), 0, 1e-12);
        EXPECT_FALSE(scene.animator.running());
    }
}

TEST_F(Handling, MomentumOnlyForAQuickReleaseAndAtMostAQuarterTurn) {
    // Moves 10 and 20 points right 0.05 s apart: the smoothed speed is
    // 0.4 · (0.6 · 10° / 0.05) + 0.6 · (10° / 0.05).
    const double v = 0.4 * (0.6 * (10 * pi / 180) / 0.05) + 0.6 * (10 * pi / 180) / 0.05;
    struct Case {
        const char* name;
        double step;  // points per move
        double wait;  // from the last move to the release
        double momentum;
    };
    // The quick case has 0.4 · 120 + 0.6 · 200 = 168° per second, and a quarter of that adds 42°
    // to the 20° already turned. Resting for 0.15 s before the release leaves no momentum, and a
    // flick of 400 points per move is cut off at 90° either way.
    for (const Case c :
         {Case{"quick", 10, 0.05, 0.25 * v}, Case{"slow", 10, 0.15, 0},
          Case{"flick", 400, 0.01, pi / 2}, Case{"back flick", -400, 0.01, -pi / 2}}) {
        SCOPED_TRACE(c.name);
        clock->set(10);
        install(1);
        handling.down(on(0));
        at(10.05);
        handling.drag(on(0, c.step));
        at(10.1);
        handling.drag(on(0, 2 * c.step));
        const double turned = 2 * c.step * pi / 180;
        at(10.1 + c.wait);
        handling.up(on(0, 2 * c.step));
        // The release stores the turn where the coasting will end, not the one shown at that
        // moment.
        EXPECT_NEAR(handling.spins[0], turned + c.momentum, 1e-9);
        // It coasts there in 0.7 s.
        at(10.1 + c.wait + 0.7);
        EXPECT_NEAR(shownSpin(0), turned + c.momentum, 1e-9);
    }
}

TEST_F(Handling, APressStopsARunningTurnWhereItIs) {
    install(1);
    handling.down(on(0));
    at(10.05);
    handling.drag(on(0, 10));
    at(10.1);
    handling.drag(on(0, 20));
    at(10.12);
    handling.up(on(0, 20));
    at(10.3);
    const double shown = shownSpin(0);
    // Makes sure the shown turn still lags behind its target; otherwise the checks after the press
    // would prove nothing.
    ASSERT_LT(shown, handling.spins[0] - 0.01);
    // The press drops the target back to the shown turn, so the next drag starts from what is on
    // the screen instead of jumping ahead.
    handling.down(on(0));
    EXPECT_NEAR(handling.spins[0], shown, 1e-12);
    EXPECT_NEAR(handling.press->startSpin, shown, 1e-12);
}

TEST_F(Handling, ReduceMotionAnimatesNothing) {
    install(3, {}, true);
    handling.hover(on(1));
    EXPECT_FALSE(scene.animator.running());
    EXPECT_NEAR(shownRaise(1), 4, 1e-9);
    handling.down(on(0));
    at(10.01);
    handling.drag(on(0, 200));
    at(10.02);
    handling.up(on(0, 400));
    EXPECT_NEAR(handling.spins[0], 400 * pi / 180, 1e-9);  // no momentum
    EXPECT_FALSE(scene.animator.running());
    handling.down(on(0));
    handling.drag(on(0, 0, -40));
    handling.drag(on(0, 200, -40));
    EXPECT_FALSE(scene.animator.running());
    // x 852 is nearest to the centre 840, so item 1 steps aside to the free place on its left.
    EXPECT_NEAR(shownOffset(1), -188, 1e-9);
    EXPECT_NEAR(shownRaise(0), 14, 1e-9);
}

TEST_F(Handling, ACarryStopsAtTheLastCentreAndTheOthersSlideAside) {
    install(3);
    handling.down(on(0));
    handling.drag(on(0, 0, -40));
    EXPECT_EQ(handling.press->gesture, ShelfInteraction::Gesture::carry);
    // x would be 1252, past the last centre at 1028, so the offset is held at 1028 - 652 = 376.
    handling.drag(on(0, 600, -40));
    EXPECT_EQ(handling.press->target, 2u);
    EXPECT_NEAR(shownOffset(0), 376, 1e-9);  // at the last centre, not 600 on
    at(10.2);
    // With item 0 on the last place, items 1 and 2 close up to 652 and 840. They slide there, so
    // time has to pass first; the carried figure needs none.
    EXPECT_NEAR(shownOffset(1), -188, 1e-9);
    EXPECT_NEAR(shownOffset(2), -188, 1e-9);
    EXPECT_NEAR(shownRaise(0), 14, 1e-9);
    // Back over the middle: only the first neighbour stays aside.
    handling.drag(on(0, 190, -40));
    EXPECT_EQ(handling.press->target, 1u);
    at(10.4);
    EXPECT_NEAR(shownOffset(1), -188, 1e-9);
    EXPECT_NEAR(shownOffset(2), 0, 1e-9);
    handling.up(on(0, 190, -40));
    EXPECT_EQ(moves, (Moves{{0, 1}}));
    EXPECT_NEAR(shownOffset(0), 0, 1e-9);  // everything back at once
    EXPECT_NEAR(shownOffset(1), 0, 1e-9);
}

TEST_F(Handling, ADropOnItsOwnPlaceSlidesBackAndMovesNothing) {
    install(3);
    handling.down(on(1));
    handling.drag(on(1, 0, -40));
    // x 640 is nearest to 652, so item 0 makes room by moving one place right.
    handling.drag(on(1, -200, -40));
    at(10.2);
    EXPECT_NEAR(shownOffset(0), 188, 1e-9);
    handling.drag(on(1, 20, -40));
    at(10.3);
    handling.up(on(1, 20, -40));
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(opened.empty());
    at(10.3 + 0.11);
    EXPECT_GT(shownOffset(1), 0.5);
    at(10.3 + 0.22);
    EXPECT_NEAR(shownOffset(1), 0, 1e-9);
    EXPECT_NEAR(shownRaise(1), 4, 1e-9);  // still hovered
}

TEST_F(Handling, AClickOpensAndEscapeCancelsAGesture) {
    install(3);
    handling.down(on(2));
    // 3 points stay within the threshold, so the press still counts as a click.
    handling.up(on(2, 3));
    EXPECT_EQ(opened, std::vector<std::size_t>{2});
    handling.down(on(1));
    handling.drag(on(1, 45));
    // Escape puts the 45° turn back to where the press began, here 0. A second one finds no press
    // and is not handled.
    EXPECT_TRUE(handling.key({.code = 53}));
    EXPECT_FALSE(handling.press);
    EXPECT_EQ(handling.spins[1], 0);
    EXPECT_FALSE(handling.key({.code = 53}));
}

TEST_F(Handling, Keys) {
    // The expected values cover the keys in before and the click as well as the last key.
    struct Case {
        const char* name;
        std::vector<ShelfKey> before;
        bool clicked;  // a pointer click on item 0 after `before` (it hides the ring)
        ShelfKey key;
        bool handled;
        std::optional<std::size_t> focus;
        Moves moves;
        int beeps;
        std::vector<std::size_t> opened;
    };
    const ShelfKey left{.code = 123}, right{.code = 124};
    const ShelfKey optionLeft{.code = 123, .alt = true}, optionRight{.code = 124, .alt = true};
    const ShelfKey enter{.code = 36};
    // In the case with a hidden ring, left focuses item 2, the click opens item 0 and hides the
    // ring, and return then opens nothing more, although the focus is still 2.
    const std::vector<Case> cases{
        {"left from nothing focuses the last", {}, false, left, true, 2, {}, 0, {}},
        {"right from nothing focuses the first", {}, false, right, true, 0, {}, 0, {}},
        {"right stops at the end", {left}, false, right, true, 2, {}, 0, {}},
        {"option right on the last beeps", {left}, false, optionRight, true, 2, {}, 1, {}},
        {"option left moves", {left}, false, optionLeft, true, 1, {{2, 1}}, 0, {}},
        {"option without a focus only focuses", {}, false, optionLeft, true, 2, {}, 0, {}},
        {"return opens the focus", {right}, false, enter, true, 0, {}, 0, {0}},
        {"space and keypad enter too",
         {right, {.code = 49}},
         false,
         {.code = 76},
         true,
         0,
         {},
         0,
         {0, 0}},
        {"return with a hidden ring is not handled", {left}, true, enter, false, 2, {}, 0, {0}},
        {"return without a focus", {}, false, enter, false, std::nullopt, {}, 0, {}},
        {"escape without a press", {}, false, {.code = 53}, false, std::nullopt, {}, 0, {}},
        {"another key", {}, false, {.code = 48}, false, std::nullopt, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moves.clear();
        opened.clear();
        beeps = 0;
        // A plain reinstall would keep the focus of the case before; clear drops it.
        handling.clear();
        install(3);
        for (const ShelfKey& k : c.before) handling.key(k);
        if (c.clicked) {
            handling.down(on(0));
            handling.up(on(0));
        }
        EXPECT_EQ(handling.key(c.key), c.handled);
        EXPECT_EQ(handling.focus, c.focus);
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(opened, c.opened);
    }
    handling.clear();
    EXPECT_FALSE(handling.key(left));  // no items
}

TEST_F(Handling, TheRingFollowsTheFocusAndTheMouseHidesIt) {
    install(3);
    EXPECT_FALSE(handling.ring);
    handling.key({.code = 124});
    // The inset is negative, so the ring stands 5 points outside the rect on every side.
    EXPECT_EQ(handling.ring, handling.items[0].rect.insetBy(-5, -5));
    handling.down(on(1));
    EXPECT_FALSE(handling.ringVisible);
    EXPECT_FALSE(handling.ring);
}

TEST_F(Handling, ReinstallingKeepsTheFocusWithinTheItems) {
    install(3);
    handling.key({.code = 123});
    ASSERT_EQ(handling.focus, 2u);
    // Focus 2 no longer exists, so it moves to the last item, 1, and the ring follows.
    install(2);
    EXPECT_EQ(handling.focus, 1u);
    EXPECT_TRUE(handling.ringVisible);
    EXPECT_EQ(handling.ring, handling.items[1].rect.insetBy(-5, -5));
    install(0);
    EXPECT_EQ(handling.focus, std::nullopt);
    EXPECT_FALSE(handling.ringVisible);
    EXPECT_FALSE(handling.ring);
    install(2);
    EXPECT_EQ(handling.focus, std::nullopt);
}

TEST_F(Handling, ElementsOfferMovesOnlyWhereThePlaceExists) {
    install(3);
    ASSERT_EQ(handling.elements.size(), 3u);
    const auto names = [](const Element& e) {
        std::vector<std::string> out;
        for (const auto& a : e.actions) out.push_back(a.name);
        return out;
    };
    EXPECT_EQ(names(*handling.elements[0]), std::vector<std::string>{"Move Right"});
    EXPECT_EQ(names(*handling.elements[1]), (std::vector<std::string>{"Move Left", "Move Right"}));
    EXPECT_EQ(names(*handling.elements[2]), std::vector<std::string>{"Move Left"});
    EXPECT_EQ(handling.elements[1]->title, "Keepsake 1");
    EXPECT_EQ(handling.elements[1]->help,
              "Drag sideways to turn it. Drag up, then across, to move it.");
    EXPECT_EQ(handling.elements[1]->frame, handling.items[1].rect);

    // The first item has no place to its left, so it lacks this action and perform reports false.
    EXPECT_FALSE(handling.elements[0]->perform("Move Left"));
    EXPECT_TRUE(handling.elements[0]->perform("Move Right"));
    EXPECT_EQ(moves, (Moves{{0, 1}}));
    EXPECT_EQ(handling.focus, 1u);
    handling.elements[2]->press();
    EXPECT_EQ(opened, std::vector<std::size_t>{2});

    // Once the interaction is gone its elements do nothing.
    auto kept = handling.elements[1];
    {
        // It shares the recording callbacks, so a call from a dead element would show up in the
        // counts below.
        ShelfInteraction gone;
        gone.install(
            scene, items(3), false, [this](std::size_t i) { opened.push_back(i); },
            [this](std::size_t i, std::size_t j) { moves.emplace_back(i, j); });
        kept = gone.elements[1];
        gone.clear();
    }
    // kept still owns the element after its interaction was cleared and destroyed. The counts stay
    // at the one open and the one move made above.
    kept->press();
    EXPECT_FALSE(kept->perform("Move Left"));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(moves.size(), 1u);
}

}  // namespace
}  // namespace qv

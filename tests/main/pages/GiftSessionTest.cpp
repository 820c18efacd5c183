/*
 * Checks how flipping a gift card moves a session through its phases, how the figure turns
 * meanwhile, and where the miniature sits in a phase. The fixture puts Qt's animations and the
 * scene clock on one hand-moved time: a test starts an action, runs to a moment, then reads the
 * phase, the look or the turn. A callback keeps the phases passed on the way. Moments count from
 * the fixture's creation and can't go back, so steps must stand in time order.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "main/pages/GiftSession.h"
#include "tests/main/pages/ManualAnimationDriver.h"
#include "tests/main/pages/PagesTesting.h"

namespace qv {
namespace {

using Phase = GiftSession::Phase;

class GiftSessionTest : public ::testing::Test {
protected:
    GiftSessionTest() {
        test::application();
        // The driver goes in before the session exists, so that animations the session starts run
        // on the test's time. The figure's x and z angles are not zero, so a turn that disturbed
        // them would show.
        driver.install();
        figure->setEulerAngles({0.1, yaw, 0.05});
        session = std::make_unique<GiftSession>(
            Postcard{.item = GiftItem(Keepsake::lantern),
                     .to = "Ana",
                     .from = "Ben",
                     .note = "See you soon",
                     .title = std::nullopt,
                     .signOff = std::nullopt,
                     .theme = std::nullopt},
            GiftSession::Model{.scene = scene::Node::make(),
                               .camera = scene::Node::make(),
                               .figure = figure,
                               .width = 100,
                               .height = 150,
                               .yaw = yaw},
            false, nullptr,
            GiftSession::Services{.renderer = nullptr, .clock = clock, .sharer = {}});
        // Repeated calls within one phase add nothing to the list. The phase at creation is not in
        // it.
        session->changed = [this] {
            if (phases.empty() || phases.back() != session->phase())
                phases.push_back(session->phase());
        };
    }
    // `phases` is declared after `session` and would be destroyed before it, so the session, whose
    // callback writes there, goes first, while the driver is still installed.
    ~GiftSessionTest() override {
        session.reset();
        driver.uninstall();
    }

    // Runs the animation driver and, with it, the scene clock in 2 ms steps up to `seconds`.
    void runTo(double seconds) {
        // Within a step the scene clock moves before Qt's animations advance. `seconds` is
        // absolute: from 0.8 s, a run to 1.5 takes 350 steps, and a moment already reached takes
        // none.
        driver.runTo(seconds, 2, [this](double now) {
            clock->set(now);
            session->animator().advance();
        });
    }

    double turn() const { return figure->eulerAngles().y; }

    static constexpr double yaw = -0.2;
    test::ManualAnimationDriver driver;
    std::shared_ptr<scene::ManualClock> clock = std::make_shared<scene::ManualClock>();
    std::shared_ptr<scene::Node> figure = scene::Node::make();
    std::unique_ptr<GiftSession> session;
    std::vector<Phase> phases;
};

TEST_F(GiftSessionTest, AFlipTurnsTheCardThenRaisesTheMiniatureOntoItsPedestal) {
    session->flip(false);
    struct Moment {
        double at;
        Phase phase;
    };
    // Neighbouring moments close in on a change: front comes between 0.22 and 0.24 s, rising
    // between 0.56 and 0.59, the pedestal between 1.07 and 1.10.
    const Moment moments[] = {{0.01, Phase::turning}, {0.22, Phase::turning}, {0.24, Phase::front},
                              {0.56, Phase::front},   {0.59, Phase::rising},  {1.07, Phase::rising},
                              {1.10, Phase::pedestal}};
    for (const Moment& m : moments) {
        runTo(m.at);
        EXPECT_EQ(session->phase(), m.phase) << "at " << m.at;
    }
    EXPECT_EQ(phases,
              (std::vector<Phase>{Phase::turning, Phase::front, Phase::rising, Phase::pedestal}));
    // The nod turns the figure away and back within 0.57 … 1.53 s.
    runTo(1.05);
    EXPECT_GT(std::abs(turn() - yaw), 0.2);
    runTo(2.0);
    EXPECT_NEAR(turn(), yaw, 1e-9);
    EXPECT_EQ(session->look(), session->lookOf(Phase::pedestal));
    EXPECT_NEAR(figure->eulerAngles().x, 0.1, 1e-12);
}

TEST_F(GiftSessionTest, FlipBackDuringTheTurnNeverNodsOrRises) {
    session->flip(false);
    runTo(0.1);
    // The phase becomes front at once, but the turn back to the note starts only about 0.3 s after
    // this call, between 0.39 and 0.42 s.
    session->flipBack(false);
    EXPECT_EQ(session->phase(), Phase::front);
    runTo(0.39);
    EXPECT_EQ(session->phase(), Phase::front);
    runTo(0.42);
    EXPECT_EQ(session->phase(), Phase::turning);
    runTo(0.64);
    EXPECT_EQ(session->phase(), Phase::note);
    // Long enough for the first flip's nod and rise to have run, had they not been cancelled.
    runTo(2.0);
    EXPECT_EQ(session->phase(), Phase::note);
    EXPECT_EQ(phases,
              (std::vector<Phase>{Phase::turning, Phase::front, Phase::turning, Phase::note}));
    EXPECT_DOUBLE_EQ(turn(), yaw);
    EXPECT_EQ(session->look(), session->lookOf(Phase::note));
    // A new flip may start from the message side.
    session->flip(false);
    EXPECT_EQ(session->phase(), Phase::turning);
}

TEST_F(GiftSessionTest, FlipBackDuringTheNodStandsTheFigureAtItsRest) {
    session->flip(false);
    runTo(0.8);
    // Without a visible turn here, the checks below would pass even if `flipBack` reset nothing.
    ASSERT_GT(std::abs(turn() - yaw), 0.01);
    session->flipBack(false);
    EXPECT_DOUBLE_EQ(turn(), yaw);
    runTo(1.5);
    EXPECT_DOUBLE_EQ(turn(), yaw);
    EXPECT_EQ(session->phase(), Phase::note);
}

TEST_F(GiftSessionTest, ASecondFlipIsIgnored) {
    session->flip(false);
    runTo(0.05);
    session->flip(false);
    runTo(0.3);
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::turning, Phase::front}));
    runTo(1.2);
    EXPECT_EQ(phases,
              (std::vector<Phase>{Phase::turning, Phase::front, Phase::rising, Phase::pedestal}));
}

TEST_F(GiftSessionTest, DragsBeforeThePedestalDoNothing) {
    session->flip(false);
    // At 0.7 s the nod is already turning the figure, so the turn is compared with its value just
    // before the drag, not with `yaw`.
    for (double at : {0.3, 0.7}) {
        runTo(at);
        const double before = turn();
        session->rotate(100);
        EXPECT_DOUBLE_EQ(turn(), before) << at;
        EXPECT_FALSE(session->grab) << at;
    }
}

TEST_F(GiftSessionTest, EachDragStartsFromItsOwnTurn) {
    session->flip(true);
    runTo(0.3);
    ASSERT_EQ(session->phase(), Phase::pedestal);
    session->rotate(10);
    // `rotate` takes the distance since the drag began, not a further step: 50 · 0.012 = 0.6,
    // where adding both calls would give 0.72.
    session->rotate(50);
    EXPECT_NEAR(turn(), yaw + 0.6, 1e-12);
    // Clearing `grab` ends the drag, so the next one adds 10 · 0.012 = 0.12 to the 0.6 already
    // turned.
    session->grab.reset();
    session->rotate(10);
    EXPECT_NEAR(turn(), yaw + 0.72, 1e-12);
    EXPECT_NEAR(figure->eulerAngles().x, 0.1, 1e-12);
    EXPECT_NEAR(figure->eulerAngles().z, 0.05, 1e-12);

    // A drag during a spin stops it where it is and turns from there.
    session->grab.reset();
    session->spin(yaw, false, 0.7);
    runTo(0.3 + 0.2);
    const double during = turn();
    EXPECT_GT(during, yaw);
    EXPECT_LT(during, yaw + 0.72);
    // A drag of no distance still takes hold. The spin would have ended at 1.0 s, so an unchanged
    // turn at 1.5 s shows that it was dropped.
    session->rotate(0);
    runTo(1.5);
    EXPECT_DOUBLE_EQ(turn(), during);
}

TEST_F(GiftSessionTest, TheSpinOvershootsThenSettles) {
    session->flip(true);
    runTo(0.3);
    session->spin(yaw + 1, false, 0.7);
    // At 0.748 s, 64 % of the way through the spin, the figure is already more than 0.04 past its
    // target.
    runTo(0.3 + 0.64 * 0.7);
    EXPECT_GT(turn(), yaw + 1.04);
    runTo(1.2);
    EXPECT_NEAR(turn(), yaw + 1, 1e-9);
    session->spin(yaw, true, 0.7);
    EXPECT_DOUBLE_EQ(turn(), yaw);
}

TEST_F(GiftSessionTest, ReduceMotionGoesStraightToThePedestal) {
    session->flip(true);
    EXPECT_EQ(session->phase(), Phase::pedestal);
    runTo(0.21);
    EXPECT_EQ(session->look(), session->lookOf(Phase::pedestal));
    runTo(1.5);
    EXPECT_EQ(phases, std::vector<Phase>{Phase::pedestal});
    EXPECT_DOUBLE_EQ(turn(), yaw);
    session->flipBack(true);
    EXPECT_EQ(session->phase(), Phase::note);
}

// On the pedestal the miniature sinks by 98 − min(94 · height / width, 98) points.
TEST(GiftSessionLook, TheMiniatureSitsOnThePedestalByItsProportion) {
    test::application();
    // 94 · 150 / 100 = 141 is capped at 98, so the shift is 0; 94 by 98 meets the cap exactly. The
    // last two share one proportion: 94 · 0.5 = 47, and 98 − 47 = 51.
    struct Case {
        double width, height, shift;
    } cases[] = {{100, 150, 0}, {94, 98, 0}, {200, 100, 51}, {100, 50, 51}};
    for (const Case& c : cases) {
        GiftSession s(Postcard{.item = GiftItem(Keepsake::lantern),
                               .to = "A",
                               .from = "B",
                               .note = "C",
                               .title = std::nullopt,
                               .signOff = std::nullopt,
                               .theme = std::nullopt},
                      GiftSession::Model{.scene = nullptr,
                                         .camera = nullptr,
                                         .figure = nullptr,
                                         .width = c.width,
                                         .height = c.height,
                                         .yaw = 0},
                      false, nullptr, GiftSession::Services{});
        EXPECT_NEAR(s.lookOf(Phase::pedestal).miniatureShift, c.shift, 1e-9) << c.width;
        EXPECT_DOUBLE_EQ(s.lookOf(Phase::rising).miniatureShift, -38);
        EXPECT_DOUBLE_EQ(s.lookOf(Phase::front).miniatureScale, 0.71);
        // A built-in keepsake has the travel front, whose backdrop is empty.
        EXPECT_EQ(s.theme(), CardTheme::travel);
        EXPECT_TRUE(s.backdrop().isNull());
    }
}

}  // namespace
}  // namespace qv

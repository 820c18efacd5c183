/*
 * Steps an animator through time with a hand-set clock and checks what is shown against what the
 * node stores. Timing curves are tested alone, as plain functions of 0 to 1. Transactions put the
 * final value into the node at once and let only the presented value travel, so those tests read
 * presentation() or transform(); actions write into the node as they go, so those tests read the
 * node. An animation or action starts at the clock's current time, so the clock has to stand right
 * before one is started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/scene/Animator.h"

namespace qv::scene {
namespace {

using geo::Vec3d;
constexpr double pi = std::numbers::pi;

class AnimatorTest : public ::testing::Test {
protected:
    // Declared before the animator because members are initialised in this order and the animator
    // is built from the clock.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Animator animator{clock};
    std::shared_ptr<Node> node = Node::make();

    // Takes absolute seconds, not a step. The clock is set first so that advance() works with the
    // new time; the loops below call clock->set() alone to rewind without advancing.
    void at(double seconds) {
        clock->set(seconds);
        animator.advance();
    }
};

TEST(Timing, CurvesRunFromZeroToOne) {
    struct Case {
        const char* name;
        Timing timing;
        double at25, at50;
    };
    // Reference values of the cubic Béziers (0, 0, 0.58, 1) and (0.42, 0, 0.58, 1).
    const Case cases[] = {
        {"linear", Timing::linear(), 0.25, 0.5},
        {"easeOut", Timing::easeOut(), 0.3781, 0.6846},
        {"easeInEaseOut", Timing::easeInEaseOut(), 0.1291, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.timing(0), 0);
        EXPECT_NEAR(c.timing(1), 1, 1e-12);
        EXPECT_NEAR(c.timing(0.25), c.at25, 1e-4);
        EXPECT_NEAR(c.timing(0.5), c.at50, 1e-4);
        // Input outside the range must not leak into a position: NaN counts as the start, and 7 is
        // held at the end of the curve.
        EXPECT_DOUBLE_EQ(c.timing(NAN), 0);
        EXPECT_NEAR(c.timing(7), 1, 1e-12);
        // Reversing plays the curve backwards, 1 − f(1 − t): at 0.25 the reversed curve is 1 minus
        // the original at 0.75.
        EXPECT_NEAR(c.timing.reversed()(0.25), 1 - c.timing(0.75), 1e-12);
    }
}

TEST(Timing, CustomCurveOvershootsInSinglePrecision) {
    // With u = t − 1 the curve ends at exactly 1 (u = 0) and starts at −2.2 + 1.2 + 1 = 0. Its
    // slope 6.6u² + 2.4u is zero at u = −0.364, which gives the peak of about 1.053 near t = 0.64
    // expected below.
    const Timing spin = Timing::custom([](float t) {
        const float u = t - 1;
        return 2.2f * u * u * u + 1.2f * u * u + 1;
    });
    double peak = 0, where = 0;
    for (int i = 0; i <= 1000; ++i) {
        const double u = i / 1000.0;
        if (spin(u) > peak) peak = spin(u), where = u;
    }
    EXPECT_NEAR(peak, 1.053, 0.001);
    EXPECT_NEAR(where, 0.64, 0.01);
    EXPECT_DOUBLE_EQ(spin(1), 1);
    // The value is a float's: 2.2f and 1.2f, not the doubles.
    const float u = 0.5f - 1;
    // 0.5 is exact in both types, so an exact comparison fails if the curve is evaluated in
    // double.
    EXPECT_EQ(spin(0.5), double(2.2f * u * u * u + 1.2f * u * u + 1));
}

TEST_F(AnimatorTest, TransactionAnimatesFromWhatIsPresented) {
    node->setPosition({0, 0, 0});
    animator.begin(1);
    animator.setPosition(*node, {10, 0, 0});
    animator.commit();
    EXPECT_EQ(node->position(), (Vec3d{10, 0, 0}));  // the model jumps
    EXPECT_EQ(animator.presentation(*node).position, (Vec3d{0, 0, 0}));
    EXPECT_TRUE(animator.running());

    at(0.5);
    EXPECT_DOUBLE_EQ(animator.presentation(*node).position.x, 5);
    // A new animation mid-way starts where the node is shown, not from the model.
    animator.begin(1);
    animator.setPosition(*node, {0, 0, 0});
    animator.commit();
    EXPECT_DOUBLE_EQ(animator.presentation(*node).position.x, 5);
    // The second animation runs from 5 to 0 between 0.5 s and 1.5 s, so 1 s is its middle: 2.5.
    at(1);
    EXPECT_DOUBLE_EQ(animator.presentation(*node).position.x, 2.5);
    at(1.5);
    EXPECT_DOUBLE_EQ(animator.presentation(*node).position.x, 0);
    EXPECT_FALSE(animator.running());
}

// Three ways to set a value without animating it, each while opacity and scale are already on
// their way. The jump must end the opacity animation alone.
TEST_F(AnimatorTest, JumpsReplaceARunningAnimation) {
    struct Case {
        const char* name;
        double duration;
        bool disable;
        bool open;
    };
    const Case cases[] = {
        {"no transaction", 0, false, false},
        {"duration 0", 0, false, true},
        {"actions disabled", 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewound for each case, so that at(0.1) is again 0.1 s into the one second animation.
        clock->set(0);
        animator.begin(1, Timing::easeOut());
        animator.setOpacity(*node, 0.2);
        animator.setScale(*node, {3, 3, 3});
        animator.commit();
        at(0.1);
        // Opacity goes from 1 to 0.2, so a value below 1 proves that there is a running animation
        // to replace.
        ASSERT_LT(animator.presentation(*node).opacity, 1);
        if (c.open) {
            animator.begin(c.duration);
            animator.setDisableActions(c.disable);
        }
        animator.setOpacity(*node, 0.7);
        if (c.open) animator.commit();
        const Presentation shown = animator.presentation(*node);
        EXPECT_DOUBLE_EQ(shown.opacity, 0.7);
        EXPECT_LT(shown.scale.x, 3);  // the other property keeps animating
        // Without its animation the scale shows the model value, 3, at once.
        animator.removeAllAnimations(*node);
        EXPECT_EQ(animator.presentation(*node).scale, (Vec3d{3, 3, 3}));
        // Back to the starting values for the next case; the animations are gone by now, so
        // nothing else changes them.
        node->setOpacity(1);
        node->setScale({1, 1, 1});
    }
}

TEST_F(AnimatorTest, SettingTheNodeDirectlyEndsItsAnimation) {
    animator.begin(1);
    animator.setEulerAngles(*node, {0, 1, 0});
    animator.commit();
    at(0.25);
    // A quarter of the time gives a quarter of the turn: begin() without a timing is linear.
    EXPECT_DOUBLE_EQ(animator.presentation(*node).eulerAngles.y, 0.25);
    node->setEulerAngles({0, -1, 0});
    EXPECT_DOUBLE_EQ(animator.presentation(*node).eulerAngles.y, -1);
}

TEST_F(AnimatorTest, PresentedTransformFollowsTheAnimation) {
    node->setPivot(geo::Mat4d::translation({1, 0, 0}));
    animator.begin(2);
    animator.setPosition(*node, {4, 0, 0});
    animator.commit();
    at(1);
    // The pivot point itself lands on the node's position, so transforming it reads the presented
    // position: halfway from 0 to 4 is 2.
    const Vec3d origin = animator.transform(*node).transformPoint({1, 0, 0});
    EXPECT_DOUBLE_EQ(origin.x, 2);
    at(2);
    EXPECT_EQ(animator.transform(*node), node->transform());
}

TEST_F(AnimatorTest, ArrivalHopRisesAndLands) {
    // The hop rises 12 in 0.12 s and falls 12 in 0.32 s, 0.44 s together. The first part is
    // linear, so 0.06 s gives 106, and the two moves cancel out at the end.
    node->setPosition({5, 100, 0});
    const Action hop = Action::sequence({
        Action::moveBy({0, 12, 0}, 0.12),
        Action::moveBy({0, -12, 0}, 0.32).withTiming(Timing::easeOut()),
    });
    EXPECT_DOUBLE_EQ(hop.duration(), 0.44);
    animator.run(node, hop, "arrival");
    EXPECT_TRUE(animator.hasAction(*node, "arrival"));
    struct Step {
        double t, y;
    };
    for (const Step& s : {Step{0.06, 106}, Step{0.12, 112}, Step{0.44, 100}}) {
        at(s.t);
        EXPECT_NEAR(node->position().y, s.y, 1e-9) << "at " << s.t;
        EXPECT_DOUBLE_EQ(node->position().x, 5);
    }
    EXPECT_FALSE(animator.running());
    EXPECT_FALSE(animator.hasAction(*node, "arrival"));
}

TEST_F(AnimatorTest, ActionsWriteModelValuesAndStopWhereTheyAre) {
    animator.run(node, Action::moveBy({10, 0, 0}, 1));
    at(0.3);
    EXPECT_NEAR(node->position().x, 3, 1e-12);
    // A change made meanwhile stays: the action adds only its own progress.
    node->setPosition({node->position().x, 7, 0});
    at(0.5);
    EXPECT_NEAR(node->position().x, 5, 1e-12);
    EXPECT_DOUBLE_EQ(node->position().y, 7);
    animator.removeAllActions(*node);
    at(1);
    EXPECT_NEAR(node->position().x, 5, 1e-12);
    EXPECT_FALSE(animator.running());

    // The same key replaces; a late frame finishes every step exactly.
    animator.run(node, Action::moveBy({0, 0, 1}, 1), "k");
    // The second action takes the place of the first before that has moved, so z ends at 2 and not
    // at 3, even though time jumps from 1 s to 5 s, well past the end.
    animator.run(node, Action::moveBy({0, 0, 2}, 1), "k");
    at(5);
    EXPECT_DOUBLE_EQ(node->position().z, 2);
}

TEST_F(AnimatorTest, TurnsTakeTheShortWayAcrossPi) {
    struct Case {
        double from, to, expected;
    };
    // With the short arc the change wraps to [−π, π]; without, it is the plain difference.
    const Case cases[] = {
        {3.0, -3.0, 3.0 + (2 * pi - 6.0)},
        {-3.0, 3.0, -3.0 - (2 * pi - 6.0)},
        {0.5, 1.5, 1.5},
        {0, 7, 7 - 2 * pi},
    };
    for (const Case& c : cases) {
        node->setEulerAngles({0.1, c.from, 0});
        animator.run(node, Action::rotateTo({0.1, c.to, 0}, 0.5, true));
        at(0.25);
        // Has to be read before time moves on, since the action overwrites the node's angle.
        const double mid = node->eulerAngles().y;
        at(0.5);
        EXPECT_NEAR(node->eulerAngles().y, c.expected, 1e-12) << c.from << " → " << c.to;
        EXPECT_NEAR(mid, (c.from + c.expected) / 2, 1e-12);
        EXPECT_DOUBLE_EQ(node->eulerAngles().x, 0.1);
        // Rewound so that the next case starts at 0 and its 0.25 s is again the middle.
        clock->set(0);
    }
    node->setEulerAngles({0, 3, 0});
    animator.run(node, Action::rotateTo({0, -3, 0}, 0.5));
    at(0.5);
    EXPECT_DOUBLE_EQ(node->eulerAngles().y, -3);
}

TEST_F(AnimatorTest, NodAndItsReverseComeBack) {
    // The curve is symmetric, so 0.72 s, the middle of the way back, shows half the angle: 0.24.
    const Action nod = Action::rotateBy({0, 0.48, 0}, 0.48).withTiming(Timing::easeInEaseOut());
    animator.run(node, Action::sequence({nod, nod.reversed()}));
    at(0.48);
    EXPECT_NEAR(node->eulerAngles().y, 0.48, 1e-12);
    at(0.72);
    EXPECT_NEAR(node->eulerAngles().y, 0.24, 1e-12);
    at(0.96);
    EXPECT_NEAR(node->eulerAngles().y, 0, 1e-12);
}

TEST_F(AnimatorTest, ANodeThatGoesAwayTakesItsAnimationsAlong) {
    animator.begin(1);
    animator.setPosition(*node, {1, 0, 0});
    animator.commit();
    animator.run(node, Action::moveBy({1, 0, 0}, 1));
    // Drops the test's reference while an animation and an action both have half their time left
    // at 0.5 s. If the animator kept the node alive, it would still be running.
    node.reset();
    at(0.5);
    EXPECT_FALSE(animator.running());
}

}  // namespace
}  // namespace qv::scene

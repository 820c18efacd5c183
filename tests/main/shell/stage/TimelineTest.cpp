/*
 * Checks the stage's timing at chosen moments: a Reveal turns one time into the shelf's layout and
 * floor, and a Lift turns a figure's age into its pose and the trail behind it. Both are plain
 * values built for the moment under test, so any time can be asked for directly. The expected
 * numbers are stage coordinates, in which y grows downwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "main/shell/stage/Reveal.h"
#include "tests/main/shell/DemoAlbum.h"

namespace qv {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const Photo& lantern() {
    return test::demoPhotos()[0];
}
const Photo& gundam() {
    return test::demoPhotos()[2];
}

Lift cardLift(const Photo& photo, double age) {
    return Lift{.photo = photo,
                .age = age,
                .landing = {840, 421},
                .targetHeight = photo.height(),
                .onShelf = false};
}

// The outline is relative to the card, whose corner lies at (56, 105) on the stage, so this gives
// the place where a lift from the card begins.
geo::Rect cutoutOnStage(const Photo& photo) {
    const QRectF r = photo.cutout.boundingRect();
    return {{r.x() + 56, r.y() + 105}, {r.width(), r.height()}};
}

TEST(Reveal, FiguresSettleEvenlySpacedAroundTheShelfCentre) {
    // Three photos take 3 * 3.1 = 9.3 before the settle begins, and the floor has finished rising
    // 1.32 later, at 10.62, so 11.7 is well past it. The places are 188 apart around 840.
    const Reveal settled{.time = 11.7, .count = 3, .order = {0, 1, 2}};
    const double expected[] = {652, 840, 1028};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(settled.x(test::demoPhotos()[i]), expected[i], 1e-9);
    }
    // A reordered shelf places each photo by its position in the order.
    const Reveal reordered{.time = 11.7, .count = 3, .order = {2, 0, 1}};
    EXPECT_NEAR(reordered.x(gundam()), 652, 1e-9);
    EXPECT_NEAR(reordered.x(lantern()), 840, 1e-9);
}

TEST(Reveal, SettleIsZeroForTimesThatAreNotYet) {
    // NaN fails each ordering comparison, yet it has to end up at 0 like a time before the start.
    // 9.3 is the very moment the settle begins with three photos and still counts as 0.
    for (const double t : {-1.0, -1e9, nan, 0.0, 9.3}) {
        const Reveal reveal{.time = t, .count = 3, .order = {}};
        EXPECT_EQ(reveal.settle(), 0) << t;
        // 1013 - 0.64 * 188 = 892.68, the first of three places while the spacing is shrunk to
        // 0.64. The order is empty, so the lantern gets that place without being listed.
        EXPECT_EQ(reveal.x(lantern()), 1013 - 0.64 * 188) << t;
        EXPECT_EQ(reveal.floor(), 527) << t;
    }
}

TEST(Reveal, FloorDipsAsEachFigureLandsAndRisesIntoTheShelf) {
    struct Case {
        double t;
        std::int64_t count;
        double floor;
    };
    // The bounce goes 2 points below the resting floor of 527 and is gone again at 2.88. Slot 1
    // repeats it 3.1 later, at 5.88.
    const Case cases[] = {
        {1.0, 3, 527},
        {2.6, 3, 527},
        {2.78, 3, 529},        // the middle of slot 0's bounce window
        {3.1 + 2.78, 3, 529},  // and of slot 1's
        {2.88, 3, 527},
        {3.1 * 3 + 1.32, 3, 421},
        {3.1 * 3 + 2.78, 3, 421},  // no bounce after the last slot
        {11.7, 3, 421},
        {2.78, 0, 421},  // no slots: the settle runs from 0
    };
    for (const Case& c : cases) {
        const Reveal reveal{.time = c.t, .count = c.count, .order = {}};
        EXPECT_NEAR(reveal.floor(), c.floor, 1e-9) << c.t << " with " << c.count;
    }
}

TEST(Reveal, PoseGrowsToFullHeightOnTheFloorWhenSettled) {
    for (const Photo& photo : test::demoPhotos()) {
        const Reveal settled{.time = 11.7, .count = 3, .order = {0, 1, 2}};
        const Pose pose = settled.pose(photo);
        EXPECT_NEAR(pose.height, photo.height(), 1e-9);
        // A pose's y is the figure's middle, so standing on the floor at 421 means half a height
        // above it.
        EXPECT_NEAR(pose.y, 421 - photo.height() / 2, 1e-9);
        EXPECT_NEAR(pose.x, settled.x(photo), 1e-9);
        EXPECT_EQ(pose.opacity, 1);
        EXPECT_EQ(pose.roll, 0);
        // While photos are still arriving figures stand at 0.64 of their height.
        const Reveal arriving{.time = 3.1 * double(photo.index) + 2.9, .count = 3, .order = {}};
        // 2.9 into a photo's own slot is just past the bounce. For the last photo that is 3.1 * 2
        // + 2.9 = 9.1, still short of the settle at 9.3.
        EXPECT_NEAR(arriving.pose(photo).height, 0.64 * photo.height(), 1e-9);
    }
}

TEST(Lift, LanternIsCarried164HighAndHoversAboveTheShelf) {
    const Lift lift = cardLift(lantern(), 0);
    EXPECT_EQ(lift.heroHeight(), 177);
    EXPECT_EQ(lift.liftedHeight(), 164);
    EXPECT_EQ(lift.hover().x, 1000);
    // The hover point is the figure's foot: its middle hovers at 174 and half of 0.93 * 177 is
    // 82.305, which gives 256.305.
    EXPECT_NEAR(lift.hover().y, 256.305, 1e-9);
    EXPECT_NEAR(cardLift(gundam(), 0).liftedHeight(), 164, 0);
    EXPECT_NEAR(cardLift(test::demoPhotos()[1], 0).hover().y, 174 + 0.465 * 253, 1e-9);
}

TEST(Lift, PhasesJoinWithoutJumps) {
    for (const Photo& photo : test::demoPhotos()) {
        for (const double a : {1.12, 2.26, 2.68, 2.78}) {
            // A step of 1e-7 moves a figure by less than 1e-4 as long as it is slower than 1000
            // points per unit of time, so a larger difference means that two phases disagree at
            // their mark.
            const Pose before = cardLift(photo, a - 1e-7).pose();
            const Pose after = cardLift(photo, a).pose();
            SCOPED_TRACE(testing::Message() << "photo " << photo.index << " at " << a);
            EXPECT_NEAR(before.x, after.x, 1e-4);
            EXPECT_NEAR(before.y, after.y, 1e-4);
            EXPECT_NEAR(before.height, after.height, 1e-4);
            EXPECT_NEAR(before.yaw, after.yaw, 1e-5);
            EXPECT_NEAR(before.roll, after.roll, 1e-5);
        }
    }
}

TEST(Lift, CardLiftPassesItsMarks) {
    const Photo& photo = lantern();
    const geo::Rect r = cutoutOnStage(photo);
    const Pose peeled = cardLift(photo, 1.12).pose();
    EXPECT_NEAR(peeled.height, 164, 1e-9);
    EXPECT_NEAR(peeled.x, r.midX() + 68, 1e-9);
    EXPECT_NEAR(peeled.y, r.midY() - 32, 1e-9);

    const Pose hovering = cardLift(photo, 2.26).pose();
    EXPECT_NEAR(hovering.height, 0.93 * 177, 1e-9);
    EXPECT_NEAR(hovering.x, 1000, 1e-9);
    EXPECT_NEAR(hovering.y, 174, 1e-9);

    for (const double a : {2.68, 2.78, 3.0}) {
        const Pose landed = cardLift(photo, a).pose();
        EXPECT_NEAR(landed.x, 840, 1e-9) << a;
        EXPECT_NEAR(landed.y, 421 - 177.0 / 2, 1e-9) << a;
        EXPECT_NEAR(landed.height, 177, 1e-9) << a;
    }
    // The figure is in place from 2.68 on, but its roll goes on until 2.78.
    EXPECT_LT(cardLift(photo, 2.7).pose().roll, 0);
    EXPECT_EQ(cardLift(photo, 2.78).pose().roll, 0);

    // Before its turn the subject lies on the card at its outline's height, unseen.
    const Pose early = cardLift(photo, -0.5).pose();
    EXPECT_EQ(early.opacity, 0);
    EXPECT_NEAR(early.height, r.height(), 1e-9);
    EXPECT_NEAR(early.x, r.midX(), 1e-9);
    EXPECT_NEAR(early.y, r.midY(), 1e-9);
}

TEST(Lift, OnlyTheGundamTiltsBackFirst) {
    struct Case {
        const Photo* photo;
        double from;
    };
    // The pitch runs from each figure's starting tilt to the common 0.105, which is reached by 2.2
    // together with the photo's own yaw.
    for (const Case& c : {Case{&gundam(), -0.11}, Case{&lantern(), 0}}) {
        EXPECT_DOUBLE_EQ(cardLift(*c.photo, 0.7).pose().pitch, c.from);
        EXPECT_DOUBLE_EQ(cardLift(*c.photo, 2.2).pose().pitch, 0.105);
        EXPECT_NEAR(cardLift(*c.photo, 2.2).pose().yaw, c.photo->yaw(), 1e-12);
    }
}

TEST(Lift, DropGrowsOutOfThePrint) {
    const Photo& photo = lantern();
    const QRectF cb = photo.cutout.boundingRect();
    const geo::Point landing{652, 421};
    const auto drop = [&](double age) {
        return Lift{
            .photo = photo, .age = age, .landing = landing, .targetHeight = 177, .onShelf = true}
            .pose();
    };
    const Pose start = drop(0);
    // The drop starts where the outline lies within its print, with the print's tile centred on
    // the landing's x and 145 above its y.
    EXPECT_NEAR(start.x, cb.center().x() - photo.tile.midX() + landing.x, 1e-9);
    EXPECT_NEAR(start.y, cb.center().y() - photo.tile.midY() + landing.y - 145, 1e-9);
    EXPECT_NEAR(start.height, cb.height(), 1e-9);
    EXPECT_EQ(start.opacity, 0);
    EXPECT_EQ(drop(0.45).opacity, 0);
    EXPECT_GT(drop(0.6).opacity, 0);
    EXPECT_EQ(drop(0.74).opacity, 1);
    const Pose grown = drop(1.08);
    EXPECT_NEAR(grown.height, 177, 1e-9);
    EXPECT_NEAR(grown.x, landing.x, 1e-9);
    const Pose rested = drop(1.24);
    EXPECT_NEAR(rested.y, landing.y - 177.0 / 2, 1e-9);
    EXPECT_NEAR(rested.yaw, photo.yaw(), 1e-12);
    EXPECT_NEAR(rested.roll, 0, 1e-12);
    EXPECT_NEAR(rested.pitch, 0.105, 1e-12);
}

TEST(Lift, TrailGrowsAlongTheRouteAndEndsOnTheLanding) {
    // Lines that would not move (the rise before it starts) are left out of the path.
    struct Case {
        double age;
        int lines;
    };
    // The route is cut into 16 lines for the rise, 48 for the crossing and 32 for the descent. A
    // phase under way already has its full number: at 0.9 the rise, which lasts until 1.12, has
    // all 16.
    const Case cases[] = {
        {-1, 0}, {0.9, 16}, {1.5, 16 + 48}, {2.3, 16 + 48 + 32}, {2.68, 16 + 48 + 32}};
    for (const Case& c : cases) {
        const QPainterPath trail = cardLift(lantern(), c.age).path();
        EXPECT_EQ(trail.elementCount(), 1 + c.lines) << c.age;
    }
    const Lift landing = cardLift(lantern(), 2.68);
    const QPointF end = landing.path().currentPosition();
    EXPECT_NEAR(end.x(), 840, 1e-9);
    EXPECT_NEAR(end.y(), 421, 1e-9);
    // The rise off the card meets the arc where the crossing starts.
    const QPainterPath trail = cardLift(lantern(), 1.12).path();
    const geo::Point start = landing.crossing(0);
    // Element 0 is the move that opens the path, so element 16 is the end of the rise's last line.
    EXPECT_NEAR(trail.elementAt(16).x, start.x, 1e-9);
    EXPECT_NEAR(trail.elementAt(16).y, start.y, 1e-9);
    EXPECT_NEAR(landing.crossing(0.5).y, (start.y + landing.hover().y) / 2 - 56,
                1e-9);  // bulging 56 points up
}

}  // namespace
}  // namespace qv

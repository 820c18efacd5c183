#include <gtest/gtest.h>

#include <QPainterPath>
#include <QRectF>
#include <cmath>
#include <string>

#include "platform/graphics/ContinuousCorners.h"

namespace qv::gfx {
namespace {

struct Corners {
    std::string name;
    QRectF rect;
    double radius;
    // How far in from a corner, along the diagonal, the outline passes.
    double diagonalInset;
};

void PrintTo(const Corners& c, std::ostream* os) {
    *os << c.name;
}

class ContinuousCornersTest : public ::testing::TestWithParam<Corners> {};

// The outline keeps the rectangle's extent, cuts each corner by the expected amount and stays
// inside the rectangle everywhere.
TEST_P(ContinuousCornersTest, CutsTheCornersWithinTheRectangle) {
    const Corners& c = GetParam();
    const QPainterPath path = continuousRoundedRect(c.rect, c.radius);
    const QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.left(), c.rect.left(), 1e-9);
    EXPECT_NEAR(bounds.top(), c.rect.top(), 1e-9);
    EXPECT_NEAR(bounds.right(), c.rect.right(), 1e-9);
    EXPECT_NEAR(bounds.bottom(), c.rect.bottom(), 1e-9);
    EXPECT_TRUE(path.contains(c.rect.center()));
    const QPointF corners[] = {c.rect.topLeft(), c.rect.topRight(), c.rect.bottomLeft(),
                               c.rect.bottomRight()};
    for (const QPointF& corner : corners) {
        const QPointF inward = QPointF(c.rect.center().x() > corner.x() ? 1 : -1,
                                       c.rect.center().y() > corner.y() ? 1 : -1);
        EXPECT_FALSE(path.contains(corner + inward * (c.diagonalInset * 0.9)));
        EXPECT_TRUE(path.contains(corner + inward * (c.diagonalInset * 1.1)));
    }
}

// Along the diagonal a continuous corner cuts about as deep as a circular one (0.2915 r against
// 0.2929 r); a capsule falls back to circular ends.
INSTANTIATE_TEST_SUITE_P(Shapes, ContinuousCornersTest,
                         ::testing::Values(Corners{"card", {10, 20, 200, 100}, 10, 0.2915 * 10},
                                           Corners{"stroke", {0, 37, 59, 3}, 0.98, 0.2915 * 0.98},
                                           Corners{"capsule", {0, 0, 80, 20}, 10, 0.29289 * 10}),
                         ::testing::PrintToStringParamName());

TEST(ContinuousCorners, EdgesStayStraightBeyondTheCornersRun) {
    const QPainterPath path = continuousRoundedRect({0, 0, 200, 100}, 10);
    // The curve leaves the top edge 1.53 radii from the corner; one radius from it, where a
    // circular corner would meet the edge, it is still 0.094 radii below.
    EXPECT_TRUE(path.contains(QPointF(16, 0.05)));
    EXPECT_FALSE(path.contains(QPointF(10, 0.05)));
    EXPECT_TRUE(path.contains(QPointF(10, 0.15)));
}

TEST(ContinuousCorners, EmptyOrUnreadableRectanglesGiveNoOutline) {
    EXPECT_TRUE(continuousRoundedRect({0, 0, 0, 10}, 2).isEmpty());
    EXPECT_TRUE(continuousRoundedRect({0, 0, 10, 10}, std::nan("")).isEmpty());
}

}  // namespace
}  // namespace qv::gfx

/*
 * Checks rectangle arithmetic with a null rect that is distinct from an empty one: null means no
 * area and no place, while a zero-size rect still marks a point or an edge. Rects may be given
 * with negative sizes and must behave like the same area written with positive ones. NaN, infinity
 * and overflow are fed through the operations to see that they end in null, false, an empty
 * optional or a non-finite result. Most tests walk a table and print the failing row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "platform/geometry/Rect.h"

using qv::geo::Affine;
using qv::geo::PixelRect;
using qv::geo::Point;
using qv::geo::Rect;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Keeps the sizes as given, negative or NaN included, so that the operations under test have to
// deal with them.
Rect R(double x, double y, double w, double h) {
    return {{x, y}, {w, h}};
}

// Null is named first, so that a failure message tells it apart from a rect with real numbers.
std::string str(const Rect& r) {
    if (r.isNull()) return "null";
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " +
           std::to_string(r.size.width) + ", " + std::to_string(r.size.height) + ")";
}

struct BinaryCase {
    const char* name;
    Rect a, b, expected;
};

TEST(RectTest, UnionKeepsNullAsIdentityAndZeroSizeRectsAsPoints) {
    // Negative sizes count from the far corner: (3, 3, -2, -2) covers 1 to 3 and (4, 4, -1, -1)
    // covers 3 to 4, so the union covers 1 to 4. Null adds nothing, but a point at the origin does
    // pull the box out to (0, 0).
    const BinaryCase cases[] = {
        {"null left", Rect::null(), R(1, 2, 3, 4), R(1, 2, 3, 4)},
        {"null right", R(1, 2, 3, 4), Rect::null(), R(1, 2, 3, 4)},
        {"null both", Rect::null(), Rect::null(), Rect::null()},
        {"two points", R(1, 1, 0, 0), R(3, 4, 0, 0), R(1, 1, 2, 3)},
        {"point at origin grows box", R(0, 0, 0, 0), R(2, 2, 1, 1), R(0, 0, 3, 3)},
        {"null then point", Rect::null(), R(5, 6, 0, 0), R(5, 6, 0, 0)},
        {"negative sizes", R(3, 3, -2, -2), R(4, 4, -1, -1), R(1, 1, 3, 3)},
    };
    for (const auto& c : cases) {
        Rect u = c.a.unionWith(c.b);
        EXPECT_EQ(u, c.expected) << c.name << ": got " << str(u);
        EXPECT_EQ(u.isNull(), c.expected.isNull()) << c.name;
    }
    // A one-point box built by folding from null is a point, not null.
    Rect box = Rect::null();
    // Null is the starting value of the fold because a zero rect would wrongly pull the origin
    // into the box.
    for (Point p : {Point{2, 3}}) box = box.unionWith(R(p.x, p.y, 0, 0));
    EXPECT_FALSE(box.isNull());
    EXPECT_TRUE(box.isEmpty());
}

TEST(RectTest, IntersectionIsNullOnlyWhenDisjointAndEdgeContactCounts) {
    // The overlap runs from the larger minimum to the smaller maximum. Rects sharing the edge x =
    // 1 give 1 to 1, a rect of width 0, while a start at 1.000001 lies past the end and gives
    // null. An origin of -inf with a width of +inf has NaN as its far edge, which also gives null.
    const BinaryCase cases[] = {
        {"overlap", R(0, 0, 4, 4), R(2, 1, 4, 4), R(2, 1, 2, 3)},
        {"inside", R(0, 0, 4, 4), R(1, 1, 1, 1), R(1, 1, 1, 1)},
        {"shared edge", R(0, 0, 1, 1), R(1, 0, 1, 1), R(1, 0, 0, 1)},
        {"shared corner", R(0, 0, 1, 1), R(1, 1, 1, 1), R(1, 1, 0, 0)},
        {"point on edge", R(0, 0, 1, 1), R(0.5, 1, 0, 0), R(0.5, 1, 0, 0)},
        {"gap", R(0, 0, 1, 1), R(1.000001, 0, 1, 1), Rect::null()},
        {"disjoint in y only", R(0, 0, 1, 1), R(0, 2, 1, 1), Rect::null()},
        {"null operand", Rect::null(), R(0, 0, 1, 1), Rect::null()},
        {"negative sizes", R(4, 4, -4, -4), R(3, 3, -1, -1), R(2, 2, 1, 1)},
        {"NaN origin", R(kNaN, 0, 1, 1), R(0, 0, 1, 1), Rect::null()},
        {"NaN size", R(0, 0, 1, 1), R(0, 0, kNaN, 1), Rect::null()},
        {"-inf origin, +inf size", R(-kInf, 0, kInf, 1), R(0, 0, 1, 1), Rect::null()},
    };
    for (const auto& c : cases) {
        Rect i = c.a.intersection(c.b);
        EXPECT_EQ(i, c.expected) << c.name << ": got " << str(i);
        EXPECT_EQ(c.a.intersects(c.b), !c.expected.isNull()) << c.name;
        // Tested both ways round, since a comparison written for one order could miss NaN or
        // contact in the other.
        EXPECT_EQ(c.b.intersects(c.a), !c.expected.isNull()) << c.name << " (swapped)";
    }
    Rect edge = R(0, 0, 1, 1).intersection(R(1, 0, 1, 1));
    EXPECT_TRUE(edge.isEmpty());
    EXPECT_FALSE(edge.isNull());
}

TEST(RectTest, RectContainmentIsInclusivePointContainmentHalfOpen) {
    const Rect unit = R(0, 0, 1, 1);
    // The far edge belongs to the rect here, so a point at (1, 1) is inside. A width of 0.76 from
    // 0.25 ends at 1.01 and is not.
    struct RectCase {
        Rect inner;
        bool expected;
    } rects[] = {
        {R(0, 0, 1, 1), true},
        {R(1, 1, 0, 0), true},
        {R(0, 0.5, 0, 0), true},
        {R(0.25, 0.25, 0.75, 0.75), true},
        {R(0.25, 0.25, 0.76, 0.75), false},
        {R(1, 1, -1, -1), true},
        {R(-0.1, 0, 0.5, 0.5), false},
        {Rect::null(), false},
        {R(kNaN, 0, 0.5, 0.5), false},
        {R(0, 0, kNaN, 0.5), false},
    };
    for (const auto& c : rects) EXPECT_EQ(unit.contains(c.inner), c.expected) << str(c.inner);
    EXPECT_FALSE(R(kNaN, 0, 1, 1).contains(R(0.5, 0.5, 0, 0)));
    EXPECT_FALSE(Rect::null().contains(R(0, 0, 1, 1)));

    // For points the near edges count and the far ones do not, so rects laid side by side never
    // both claim a point on their common edge.
    struct PointCase {
        Point p;
        bool expected;
    } points[] = {
        {{0, 0}, true},       {{0.5, 0.5}, true},   {{1, 0.5}, false},
        {{0.5, 1}, false},    {{1, 1}, false},      {{-1e-12, 0}, false},
        {{kNaN, 0.5}, false}, {{0.5, kNaN}, false}, {{0.999999, 0.999999}, true},
    };
    for (const auto& c : points)
        EXPECT_EQ(unit.contains(c.p), c.expected) << c.p.x << ", " << c.p.y;
    // Same half-open rule on a rect given with negative sizes; empty rects hold no point.
    EXPECT_TRUE(R(1, 1, -1, -1).contains(Point{0, 0}));
    EXPECT_FALSE(R(1, 1, -1, -1).contains(Point{1, 1}));
    // With width 0 no x satisfies 0 <= x < 0, so even its own origin is outside.
    EXPECT_FALSE(R(0, 0, 0, 1).contains(Point{0, 0}));
    EXPECT_FALSE(Rect::null().contains(Point{kInf, kInf}));
}

TEST(RectTest, NegativeSizesAreStandardizedEverywhere) {
    // x runs from 3 - 2 = 1 to 3 and y from 5 - 4 = 1 to 5. The accessors and the comparison see
    // these edges without an explicit call to standardized.
    const Rect r = R(3, 5, -2, -4);
    EXPECT_EQ(r.standardized(), R(1, 1, 2, 4));
    EXPECT_EQ(r.standardized().origin, (Point{1, 1}));
    EXPECT_EQ(r, R(1, 1, 2, 4));
    EXPECT_DOUBLE_EQ(r.minX(), 1);
    EXPECT_DOUBLE_EQ(r.midX(), 2);
    EXPECT_DOUBLE_EQ(r.maxX(), 3);
    EXPECT_DOUBLE_EQ(r.minY(), 1);
    EXPECT_DOUBLE_EQ(r.midY(), 3);
    EXPECT_DOUBLE_EQ(r.maxY(), 5);
    EXPECT_DOUBLE_EQ(r.width(), 2);
    EXPECT_DOUBLE_EQ(r.height(), 4);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_EQ(r.offsetBy(1, -1), R(2, 0, 2, 4));
}

TEST(RectTest, InsetByGrowsWithNegativeInsetAndNullsNegativeResult) {
    // The inset is taken off both sides: 10 - 2 · 2 = 6 wide and 10 - 2 · 3 = 4 high. An inset of
    // 5 leaves width 0, still a rect, while 5.5 would leave -1 and gives null.
    const struct {
        Rect r;
        double dx, dy;
        Rect expected;
    } cases[] = {
        {R(0, 0, 10, 10), 2, 3, R(2, 3, 6, 4)},     {R(0, 0, 10, 10), -2, -2, R(-2, -2, 14, 14)},
        {R(0, 0, 10, 10), 5, 0, R(5, 0, 0, 10)},  // exactly zero width stays a rect
        {R(0, 0, 10, 10), 5.5, 0, Rect::null()},    {R(0, 0, 10, 10), 0, 6, Rect::null()},
        {R(10, 10, -10, -10), 1, 1, R(1, 1, 8, 8)}, {Rect::null(), -1, -1, Rect::null()},
    };
    for (const auto& c : cases) {
        Rect got = c.r.insetBy(c.dx, c.dy);
        EXPECT_EQ(got, c.expected) << str(c.r) << " inset " << c.dx << ", " << c.dy;
        EXPECT_EQ(got.isNull(), c.expected.isNull());
    }
}

TEST(RectTest, IntegralRoundsOutwardAndKeepsNull) {
    // Minimum edges round down and maximum edges round up: 0.5 to 1.5 becomes 0 to 2. A point
    // between whole numbers therefore grows to a unit square, but one at (3, 3) stays a point.
    const struct {
        Rect r, expected;
    } cases[] = {
        {R(0.5, 1.2, 1, 1), R(0, 1, 2, 2)}, {R(-0.5, -0.5, 1, 1), R(-1, -1, 2, 2)},
        {R(1, 2, 3, 4), R(1, 2, 3, 4)},     {R(2.9, 2.1, -0.8, -0.1), R(2, 2, 1, 1)},
        {R(0.5, 0.5, 0, 0), R(0, 0, 1, 1)}, {R(3, 3, 0, 0), R(3, 3, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.r.integral(), c.expected) << str(c.r);
    EXPECT_TRUE(Rect::null().integral().isNull());
}

TEST(RectTest, EqualityIsExactAndNaNNeverEqual) {
    // Follows floating-point comparison, so a rect holding NaN differs even from itself and cannot
    // be found by equality.
    const Rect n = R(kNaN, 0, 1, 1);
    EXPECT_FALSE(n == n);
    EXPECT_FALSE(R(0, 0, kNaN, 1) == R(0, 0, kNaN, 1));
    EXPECT_TRUE(Rect::null() == Rect::null());
    EXPECT_FALSE(Rect::null() == R(0, 0, 0, 0));
    // The heights differ by the smallest possible step, which shows that no tolerance is applied.
    EXPECT_FALSE(R(0, 0, 1, 1) == R(0, 0, 1, std::nextafter(1.0, 2.0)));
    EXPECT_FALSE(n.isFinite());
    EXPECT_FALSE(Rect::null().isFinite());
    // A NaN rect spreads through union so it fails later finiteness checks.
    EXPECT_FALSE(R(0, 0, 1, 1).unionWith(n).isFinite());
    EXPECT_FALSE(n.unionWith(R(0, 0, 1, 1)).isFinite());
}

TEST(RectTest, ApplyingTakesTheBoxOfTheTransformedCorners) {
    // A quarter turn sends (x, y) to (-y, x), so the corners span -1 to 0 in x and 0 to 2 in y.
    // The tolerance is needed because the cosine of a rounded π/2 is not exactly 0.
    Rect r = R(0, 0, 2, 1).applying(Affine::rotation(std::numbers::pi / 2));
    EXPECT_NEAR(r.minX(), -1, 1e-12);
    EXPECT_NEAR(r.minY(), 0, 1e-12);
    EXPECT_NEAR(r.width(), 1, 1e-12);
    EXPECT_NEAR(r.height(), 2, 1e-12);
    // Mirroring swaps the edges: x from 1 to 3 becomes -3 to -1, and the box must still come out
    // with a positive width.
    EXPECT_EQ(R(1, 1, 2, 2).applying(Affine::scale(-1, 2)), R(-3, 2, 2, 4));
    EXPECT_TRUE(Rect::null().applying(Affine::translation(1, 1)).isNull());
}

TEST(RectTest, BottomLeftUnitRectsFlipToTopLeft) {
    // The new top is 1 - y - height: 1 - 0.125 - 0.25 = 0.625.
    EXPECT_EQ(qv::geo::bottomLeftToTopLeft(R(0.25, 0.125, 0.5, 0.25)), R(0.25, 0.625, 0.5, 0.25));
    EXPECT_EQ(qv::geo::bottomLeftToTopLeft(R(0, 0, 1, 1)), R(0, 0, 1, 1));
    EXPECT_EQ(qv::geo::bottomLeftToTopLeft(R(0.5, 0.5, -0.5, -0.5)), R(0, 0.5, 0.5, 0.5));
    EXPECT_TRUE(qv::geo::bottomLeftToTopLeft(Rect::null()).isNull());
}

TEST(RectTest, UnitRectsFromOutsideBecomePixelRectsSafely) {
    // Scaled to 100 by 80 pixels. With fractions, x runs from 1.1 to 51.1 and widens to 1 to 52,
    // while y runs from 0.88 to 40.88 and widens to 0 to 41. A result without area is no rect at
    // all, so touching the right edge gives nothing, unlike in intersection.
    const struct {
        const char* name;
        Rect unit;
        std::optional<PixelRect> expected;
    } cases[] = {
        {"quarter inset", R(0.25, 0.25, 0.5, 0.5), PixelRect{25, 20, 50, 40}},
        {"fractions round outward", R(0.011, 0.011, 0.5, 0.5), PixelRect{1, 0, 51, 41}},
        {"negative width", R(0.75, 0.25, -0.5, 0.5), PixelRect{25, 20, 50, 40}},
        {"clipped at right", R(0.5, 0, 2, 1), PixelRect{50, 0, 50, 80}},
        {"covers more than all", R(-1e15, -1e15, 2e15, 2e15), PixelRect{0, 0, 100, 80}},
        {"wholly outside", R(1.5, 0, 0.5, 0.5), std::nullopt},
        {"touching right edge", R(1, 0, 0.5, 0.5), std::nullopt},
        {"zero size", R(0.5, 0.5, 0, 0.5), std::nullopt},
        {"product overflows", R(0, 0, 1e308, 1), std::nullopt},
        {"edge overflows", R(1e308, 0, -1e308, 1), std::nullopt},
        {"NaN", R(0, kNaN, 1, 1), std::nullopt},
        {"infinite", R(0, 0, kInf, 1), std::nullopt},
        {"null", Rect::null(), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = qv::geo::unitToPixelRect(c.unit, 100, 80);
        // Ends the test on a mismatch, so that the expected value is dereferenced below only when
        // it exists.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.name << ": " << str(got->rect());
        }
    }
    EXPECT_FALSE(qv::geo::unitToPixelRect(R(0, 0, 1, 1), 0, 80));
    EXPECT_FALSE(qv::geo::unitToPixelRect(R(0, 0, 1, 1), 100, -1));
    // Pixel rects from outside far beyond int range clip before any integer conversion.
    EXPECT_EQ(qv::geo::clippedPixelRect(R(-5e9, 10.5, 1e10, 3e9), 64, 48),
              (PixelRect{0, 10, 64, 38}));
}

}  // namespace

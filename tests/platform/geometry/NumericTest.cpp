/*
 * Checks the edges of scalar and vector arithmetic: NaN, infinities, overflow, underflow and the
 * limits of the integer types. Clamping and normalising must still return a usable value, while
 * integer conversion answers with an empty optional. The last test fixes the order in which planar
 * transforms are joined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/geometry/Affine.h"
#include "platform/geometry/Numeric.h"
#include "platform/geometry/Vector.h"

using qv::geo::clampSafe;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumericTest, ClampSafeSendsNaNToLowerBoundAndInfinitiesToTheirSide) {
    // NaN compares false with both bounds, so a plain pair of comparisons could let it through;
    // here it must become the lower bound.
    const struct {
        double v, expected;
    } cases[] = {{0.5, 0.5}, {-3, 0}, {7, 1}, {kNaN, 0}, {kInf, 1}, {-kInf, 0}, {0, 0}, {1, 1}};
    for (const auto& c : cases) EXPECT_EQ(clampSafe(c.v, 0.0, 1.0), c.expected) << c.v;
    EXPECT_EQ(clampSafe(std::nanf(""), 0.3f, 2.0f), 0.3f);
    // Deduced from the value: clamps in float.
    static_assert(std::is_same_v<decltype(clampSafe(1.0f, 0.0, 1.0)), float>);
}

TEST(NumericTest, ToIntegerConversionsAcceptOnlyFiniteInRangeValues) {
    // 2^63 is exact as a double but one more than the largest int64, so the upper limit is
    // exclusive while -2^63 is still allowed. The next double below is 2^63 - 1024, the largest
    // value that converts.
    const double two63 = 9223372036854775808.0;
    const struct {
        double v;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {0, 0},
        {-1.9, -1},
        {2.9, 2},
        {1e18, 1000000000000000000},
        {-two63, std::numeric_limits<std::int64_t>::min()},
        {std::nextafter(two63, 0.0), 9223372036854774784},
        {two63, std::nullopt},
        {1e300, std::nullopt},
        {kNaN, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::geo::toInt64(c.v), c.expected) << c.v;

    // The fraction is cut off towards zero before the range matters, so 2147483647.9 still fits,
    // and so does -2147483648.9.
    EXPECT_EQ(qv::geo::toInt(2147483647.9), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so negating that literal
    // would not be an int expression.
    EXPECT_EQ(qv::geo::toInt(-2147483648.9), -2147483647 - 1);
    EXPECT_EQ(qv::geo::toInt(2147483648.0), std::nullopt);
    EXPECT_EQ(qv::geo::toInt(-2147483649.0), std::nullopt);
    EXPECT_EQ(qv::geo::toInt(kNaN), std::nullopt);
}

TEST(VectorTest, NormalizeNeverYieldsNaN) {
    using qv::geo::Vec3d;
    using qv::geo::Vec3f;
    EXPECT_EQ(qv::geo::normalize(Vec3f{}), Vec3f{});
    EXPECT_EQ(qv::geo::normalize(Vec3d{}), Vec3d{});
    Vec3f big = qv::geo::normalize(Vec3f{3e30f, 4e30f, 0});  // squares overflow float
    EXPECT_NEAR(big.x, 0.6f, 1e-6f);
    EXPECT_NEAR(big.y, 0.8f, 1e-6f);
    Vec3f tiny = qv::geo::normalize(Vec3f{0, 1e-30f, 1e-30f});  // squares underflow to 0
    EXPECT_NEAR(tiny.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(tiny.z, std::sqrt(0.5f), 1e-6f);
    Vec3f nan = qv::geo::normalize(Vec3f{std::nanf(""), 1, 0});
    // A NaN component gives the zero vector, the same answer as for zero input.
    EXPECT_EQ(nan, Vec3f{});
    EXPECT_EQ(qv::geo::normalize(Vec3f{0, 0, -2}), (Vec3f{0, 0, -1}));
    EXPECT_EQ(qv::geo::cross(Vec3f{1, 0, 0}, Vec3f{0, 1, 0}), (Vec3f{0, 0, 1}));
    // A quarter of the way from a to b: 0 + 0.25 · 2 = 0.5, 2 stays, and 4 - 0.25 · 4 = 3.
    EXPECT_EQ(qv::geo::mix(Vec3d{0, 2, 4}, Vec3d{2, 2, 0}, 0.25), (Vec3d{0.5, 2, 3}));
}

TEST(AffineTest, RotationAndConcatOrder) {
    using qv::geo::Affine;
    using qv::geo::Point;
    const double a = 0.3;
    Point p = Affine::rotation(a).apply({2, 1});
    EXPECT_DOUBLE_EQ(p.x, 2 * std::cos(a) - std::sin(a));
    EXPECT_DOUBLE_EQ(p.y, 2 * std::sin(a) + std::cos(a));
    // concat(first, then): translate, then scale.
    Affine t = qv::geo::concat(Affine::translation(1, 0), Affine::scale(2, 3));
    // (1, 1) moves to (2, 1), then scales to (4, 3).
    EXPECT_EQ(t.apply({1, 1}), (Point{4, 3}));
    Affine u = qv::geo::concat(Affine::scale(2, 3), Affine::translation(1, 0));
    // With the order swapped, (1, 1) scales to (2, 3) and then moves to (3, 3).
    EXPECT_EQ(u.apply({1, 1}), (Point{3, 3}));
}

}  // namespace

/*
 * Checks quaternions mainly by what they do to vectors, and by their components where one exact
 * answer is expected. The shortest-arc cases run from parallel to opposite directions, where a
 * turn's axis is undefined or poorly determined and NaN could arise. The second test ties
 * axis-angle construction, products, conjugates and vector rotation together, so that a change of
 * convention in one shows up against the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/geometry/Quaternion.h"

using qv::geo::Quatd;
using qv::geo::Quatf;
using qv::geo::Vec3d;
using qv::geo::Vec3f;

namespace {

::testing::AssertionResult near(const Vec3f& a, const Vec3f& b, float tol = 1e-5f) {
    // A NaN difference fails every <= test, so a NaN component is reported as a failure, not as a
    // match.
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult near(const Quatf& a, const Quatf& b, float tol = 1e-6f) {
    // Components are compared as they stand: q and -q are the same rotation but do not match here,
    // so the expected values also fix the sign.
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol &&
        std::abs(a.w - b.w) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
           << b.y << ", " << b.z << ", " << b.w << ")";
}

TEST(QuaternionTest, ShortestArcMapsFromOntoToWithoutNaN) {
    // Both the sine and the cosine of 45°, the half angle of a quarter turn, so such a turn about
    // z is (0, 0, h, h).
    const float h = std::sqrt(0.5f);
    const Vec3f n = qv::geo::normalize(Vec3f{1, 2, 3});
    // Opposite directions leave infinitely many half turns to choose from. The axis-aligned rows
    // fix which one is taken; rows with check false are held only to the general properties tested
    // in the loop.
    const struct {
        const char* name;
        Vec3f from, to;
        Quatf expected;  // only checked when check is set
        bool check;
    } cases[] = {
        {"parallel", {0, 1, 0}, {0, 1, 0}, {0, 0, 0, 1}, true},
        {"parallel oblique", n, n, {0, 0, 0, 1}, true},
        // Clockwise seen from +z: a quarter turn about −z.
        {"+y onto +x", {0, 1, 0}, {1, 0, 0}, {0, 0, -h, h}, true},
        {"+x onto +y", {1, 0, 0}, {0, 1, 0}, {0, 0, h, h}, true},
        {"+y onto -y", {0, 1, 0}, {0, -1, 0}, {1, 0, 0, 0}, true},
        {"-y onto +y", {0, -1, 0}, {0, 1, 0}, {1, 0, 0, 0}, true},
        {"+x onto -x", {1, 0, 0}, {-1, 0, 0}, {0, 0, 1, 0}, true},   // x × y
        {"-x onto +x", {-1, 0, 0}, {1, 0, 0}, {0, 0, -1, 0}, true},  // −x × y
        {"+z onto -z", {0, 0, 1}, {0, 0, -1}, {0, 1, 0, 0}, true},   // z × x
        {"oblique antiparallel", n, -n, {}, false},
        {"170 degrees", {0, 1, 0}, {std::sin(3.0f), std::cos(3.0f), 0}, {}, false},
        {"nearly antiparallel", {0, 1, 0}, qv::geo::normalize(Vec3f{1e-4f, -1, 0}), {}, false},
        {"obtuse", {1, 0, 0}, qv::geo::normalize(Vec3f{-1, 1, 1}), {}, false},
    };
    for (const auto& c : cases) {
        Quatf q = qv::geo::shortestArc(c.from, c.to);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                    std::isfinite(q.w))
            << c.name;
        // Unit length is checked apart from the mapping, since a rotation formula may hide a
        // scaled quaternion.
        EXPECT_NEAR(qv::geo::length(q), 1.0f, 1e-5f) << c.name;
        EXPECT_TRUE(near(q.act(c.from), c.to)) << c.name;
        if (c.check) {
            EXPECT_TRUE(near(q, c.expected)) << c.name;
        }
    }
    // Antiparallel oblique: a half turn about a unit axis perpendicular to `from`.
    Quatf q = qv::geo::shortestArc(n, -n);
    // A half turn has w = cos 90° = 0, so the imaginary part is the axis itself.
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    EXPECT_NEAR(qv::geo::dot(q.imag(), n), 0.0f, 1e-6f);
    // Fixes the axis and its sign as from × x, not just any perpendicular.
    EXPECT_TRUE(near(q.imag(), qv::geo::normalize(qv::geo::cross(n, Vec3f{1, 0, 0}))));
    // A degenerate input yields identity rather than NaN.
    EXPECT_TRUE(near(qv::geo::shortestArc(Vec3f{}, Vec3f{0, 1, 0}), Quatf{}));
}

TEST(QuaternionTest, AxisAngleProductAndActAgree) {
    const double pi = std::numbers::pi;
    Quatd quarterZ = Quatd::fromAxisAngle({0, 0, 2}, pi / 2);  // axis normalised
    // A quarter turn about z takes x to y; an axis of length 2 left as it is would distort the
    // result.
    Vec3d y = quarterZ.act({1, 0, 0});
    EXPECT_NEAR(y.x, 0, 1e-15);
    EXPECT_NEAR(y.y, 1, 1e-15);
    EXPECT_NEAR(y.z, 0, 1e-15);

    // (p * q) applies q first.
    Quatd quarterX = Quatd::fromAxisAngle({1, 0, 0}, pi / 2);
    // No component is zero and the two turns do not commute, so a product in the wrong order would
    // give another vector.
    Vec3d v{0.3, -1.2, 2.5};
    Vec3d viaProduct = (quarterZ * quarterX).act(v);
    Vec3d stepwise = quarterZ.act(quarterX.act(v));
    EXPECT_NEAR(viaProduct.x, stepwise.x, 1e-12);
    EXPECT_NEAR(viaProduct.y, stepwise.y, 1e-12);
    EXPECT_NEAR(viaProduct.z, stepwise.z, 1e-12);

    // act is q v q*, so the conjugate undoes it.
    Vec3d back = quarterZ.conjugate().act(quarterZ.act(v));
    EXPECT_NEAR(back.x, v.x, 1e-12);
    EXPECT_NEAR(back.y, v.y, 1e-12);
    EXPECT_NEAR(back.z, v.z, 1e-12);

    // A zero axis has no direction, so the result is the default quaternion, the identity,
    // whatever the angle.
    EXPECT_EQ(Quatd::fromAxisAngle({0, 0, 0}, 1.0), Quatd{});
    EXPECT_EQ(qv::geo::normalize(Quatf{0, 0, 0, 0}), Quatf{});
    // The length is 5, from 3 and 4, which gives 0.6 and 0.8.
    Quatf unit = qv::geo::normalize(Quatf{0, 0, 3, 4});
    EXPECT_TRUE(near(unit, Quatf{0, 0, 0.6f, 0.8f}));
}

}  // namespace

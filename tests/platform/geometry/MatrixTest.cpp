/*
 * Checks 4×4 and 3×3 matrices against results worked out by other means: sines and cosines,
 * quaternions, closed forms and round trips. Comparisons allow a small tolerance where rounding
 * enters, and are exact where values are merely stored. Inversion yields an optional, so the tests
 * assert that a value is present before they dereference it, and singular or NaN input must leave
 * it empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/geometry/Matrix.h"

using qv::geo::Mat3d;
using qv::geo::Mat4d;
using qv::geo::Mat4f;
using qv::geo::Quatd;
using qv::geo::Vec3d;
using qv::geo::Vec3f;

namespace {

void expectNear(const Vec3d& a, const Vec3d& b, const char* what, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

void expectNear(const Mat4d& a, const Mat4d& b, const char* what, double tol = 1e-12) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " element " << i;
}

TEST(MatrixTest, RotationsFollowTheRightHandRuleAndMatchQuaternions) {
    const double a = 0.7, s = std::sin(a), c = std::cos(a);
    // Each input axis turns towards the next one in the cycle x, y, z: a turn about x takes y to
    // (0, c, s). A flipped sign of the angle would negate the sine term.
    const struct {
        const char* name;
        Mat4d rotation;
        Vec3d axis, in, out;
    } cases[] = {
        {"Rx", Mat4d::rotationX(a), {1, 0, 0}, {0, 1, 0}, {0, c, s}},
        {"Ry", Mat4d::rotationY(a), {0, 1, 0}, {0, 0, 1}, {s, 0, c}},
        {"Rz", Mat4d::rotationZ(a), {0, 0, 1}, {1, 0, 0}, {c, s, 0}},
    };
    for (const auto& k : cases) {
        expectNear(k.rotation.transformDirection(k.in), k.out, k.name);
        expectNear(k.rotation.transformPoint(k.in), k.out, k.name);
        expectNear(Quatd::fromAxisAngle(k.axis, a).toMatrix(), k.rotation, k.name);
        expectNear(Quatd::fromAxisAngle(k.axis, a).act(k.in), k.out, k.name);
    }
    // A non-unit quaternion gives the rotation of its normalised form.
    Quatd q = Quatd::fromAxisAngle({0, 1, 0}, a);
    // Doubling the components makes the squared length 4, so a conversion that assumed unit length
    // would give wrong elements here.
    expectNear(Mat4d::fromQuat({2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w}), Mat4d::rotationY(a),
               "scaled quaternion");
}

TEST(MatrixTest, StorageIsColumnMajorAndProductsApplyRightmostFirst) {
    Mat4f t = Mat4f::translation({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    // Row 0, column 3 lies at 3 · 4 + 0 = 12 in column-major order, so this is the same element as
    // m[12]. Transposing moves it to index 3.
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(qv::geo::transpose(t).m[3], 1.0f);

    // T·S scales first, then translates.
    Mat4d ts = Mat4d::translation({1, 0, 0}) * Mat4d::scaling({2, 2, 2});
    // (1, 1, 1) scales to (2, 2, 2) and then shifts to (3, 2, 2); the opposite order would give
    // (4, 2, 2).
    expectNear(ts.transformPoint({1, 1, 1}), {3, 2, 2}, "T·S");
    expectNear(ts.transformDirection({1, 1, 1}), {2, 2, 2}, "direction ignores translation");
}

TEST(MatrixTest, InverseUndoesTrsAndRefusesSingular) {
    const double pi = std::numbers::pi;
    Quatd r = qv::geo::normalize(Quatd::fromAxisAngle({1, 2, -1}, pi / 3));
    Mat4d m = Mat4d::translation({4, -2, 7}) * r.toMatrix() * Mat4d::scaling({2, 0.5, 3});
    // Rotation and translation leave the determinant alone, so it is the product of the scales: 2
    // · 0.5 · 3 = 3.
    EXPECT_NEAR(m.determinant(), 3.0, 1e-12);

    auto inv = m.inverse();
    ASSERT_TRUE(inv.has_value());
    expectNear(*inv * m, Mat4d::identity(), "inv·M");
    expectNear(m * *inv, Mat4d::identity(), "M·inv");
    Vec3d p{0.5, -3, 9};
    expectNear(inv->transformPoint(m.transformPoint(p)), p, "round trip");
    // Known closed form: S⁻¹·R⁻¹·T⁻¹.
    Mat4d closed = Mat4d::scaling({0.5, 2, 1.0 / 3}) * r.conjugate().toMatrix() *
                   Mat4d::translation({-4, 2, -7});
    expectNear(*inv, closed, "closed form");

    // A zero scale flattens y, which cannot be undone.
    EXPECT_FALSE(Mat4d::scaling({1, 0, 1}).inverse().has_value());
    Mat4d nan = Mat4d::identity();
    nan.m[5] = std::nan("");
    EXPECT_FALSE(nan.inverse().has_value());
    // The product 1e-60 is far below the smallest float, though the matrix is invertible on paper.
    Mat4f tiny = Mat4f::scaling({1e-30f, 1e-30f, 1});
    EXPECT_FALSE(tiny.inverse().has_value());  // determinant underflows to 0 in float
}

TEST(MatrixTest, NormalMatrixKeepsNormalsPerpendicularUnderNonUniformScale) {
    // The scale takes the tangent to (3, -1, 0). Treating the normal alike would give (3, 1, 0)
    // and a dot product of 8; the inverse transpose gives (1/3, 1, 0) and 1 - 1 = 0. The rotation
    // changes neither result.
    Mat4d m = Mat4d::rotationZ(0.4) * Mat4d::scaling({3, 1, 1});
    Vec3d tangent{1, -1, 0}, normal{1, 1, 0};
    auto nm = qv::geo::normalMatrix(m);
    ASSERT_TRUE(nm.has_value());
    Vec3d t = m.transformDirection(tangent);
    Vec3d n = *nm * normal;
    EXPECT_NEAR(qv::geo::dot(t, n), 0.0, 1e-12);
    EXPECT_FALSE(qv::geo::normalMatrix(Mat4d::scaling({0, 1, 1})).has_value());
    auto i3 = Mat3d::upperLeft(m).inverse();
    ASSERT_TRUE(i3.has_value());
    Mat3d id = *i3 * Mat3d::upperLeft(m);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(id.m[k], Mat3d::identity().m[k], 1e-12);
}

}  // namespace

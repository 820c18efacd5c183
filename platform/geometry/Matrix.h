/*
 * Provides the 4×4 and 3×3 matrices for moving points, directions and normals. Code reaches
 * entries through (row, col), so the column-major storage matters only to what reads m directly.
 * Builders start from the identity and overwrite the entries that differ, and products chain them,
 * the rightmost acting first. Both inverses divide the adjugate by the determinant and return
 * nothing when that fails, which normalMatrix passes on to its caller.
 */
#pragma once

#include <array>
#include <cmath>
#include <optional>

#include "platform/geometry/Quaternion.h"
#include "platform/geometry/Vector.h"

namespace qv::geo {

// 4×4 matrix acting on column vectors (M·v), stored column-major: m[col * 4 + row], the layout
// glTF stores. Products apply the rightmost matrix first. Identity by default.
template <class T>
struct Mat4 {
    // Each group of four is one column, so a translation lies in m[12], m[13] and m[14].
    std::array<T, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr T& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr T operator()(int row, int col) const { return m[col * 4 + row]; }

    static constexpr Mat4 identity() { return {}; }
    // The offsets go into the last column, which is multiplied by w: points (w = 1) move,
    // directions (w = 0) don't.
    static constexpr Mat4 translation(const Vec3<T>& t) {
        Mat4 r;
        r(0, 3) = t.x;
        r(1, 3) = t.y;
        r(2, 3) = t.z;
        return r;
    }
    static constexpr Mat4 scaling(const Vec3<T>& s) {
        Mat4 r;
        r(0, 0) = s.x;
        r(1, 1) = s.y;
        r(2, 2) = s.z;
        return r;
    }
    // Right-hand rule about each axis: Rx(a)·ŷ = (0, cos a, sin a), Ry(a)·ẑ = (sin a, 0, cos a),
    // Rz(a)·x̂ = (cos a, sin a, 0).
    static Mat4 rotationX(T a) {
        T s = std::sin(a), c = std::cos(a);
        Mat4 r;
        r(1, 1) = c;
        // The minus stands above the diagonal here and in rotationZ, but below it in rotationY,
        // because the cyclic order of the axes is x, y, z, x.
        r(1, 2) = -s;
        r(2, 1) = s;
        r(2, 2) = c;
        return r;
    }
    static Mat4 rotationY(T a) {
        T s = std::sin(a), c = std::cos(a);
        Mat4 r;
        r(0, 0) = c;
        r(0, 2) = s;
        r(2, 0) = -s;
        r(2, 2) = c;
        return r;
    }
    static Mat4 rotationZ(T a) {
        T s = std::sin(a), c = std::cos(a);
        Mat4 r;
        r(0, 0) = c;
        r(0, 1) = -s;
        r(1, 0) = s;
        r(1, 1) = c;
        return r;
    }
    // Rotation of q normalised; a zero quaternion gives identity.
    static constexpr Mat4 fromQuat(const Quat<T>& q) {
        // The squared length. Scaling the products by 2 / n normalises q without a square root.
        // For q = (0, 0, 2, 2), n = 8 and s = 0.25, so zz = wz = 1, which carries x to y: a
        // quarter turn about z.
        T n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        // Written as a negation so that a NaN length gives the identity as well.
        if (!(n > 0)) return {};
        T s = T(2) / n;
        T xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
        T xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
        T wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
        Mat4 r;
        r(0, 0) = 1 - (yy + zz);
        r(1, 0) = xy + wz;
        r(2, 0) = xz - wy;
        r(0, 1) = xy - wz;
        r(1, 1) = 1 - (xx + zz);
        r(2, 1) = yz + wx;
        r(0, 2) = xz + wy;
        r(1, 2) = yz - wx;
        r(2, 2) = 1 - (xx + yy);
        return r;
    }

    // (M·(p, 1)).xyz, divided by w when w is not 0 (w is exactly 1 for affine matrices).
    constexpr Vec3<T> transformPoint(const Vec3<T>& p) const {
        Vec4<T> r = *this * Vec4<T>{p.x, p.y, p.z, T(1)};
        // Dividing by 1 would change nothing, and a w of 0 has no finite point, so both return xyz
        // as it is.
        if (r.w != T(1) && r.w != T(0)) return r.xyz() / r.w;
        return r.xyz();
    }
    // The upper 3×3 applied to d (no translation).
    constexpr Vec3<T> transformDirection(const Vec3<T>& d) const {
        // w = 0 cancels the translation column. The length isn't restored: a scaling by 2 doubles
        // d.
        Vec4<T> r = *this * Vec4<T>{d.x, d.y, d.z, T(0)};
        return r.xyz();
    }

    constexpr Mat4 transposed() const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) r(row, c) = (*this)(c, row);
        return r;
    }
    T determinant() const;
    // nullopt when the matrix is singular: a zero or non-finite determinant, or an inverse
    // with a non-finite entry.
    std::optional<Mat4> inverse() const;

    template <class U>
    constexpr Mat4<U> to() const {
        // Converts entry by entry, so going from double to float rounds.
        Mat4<U> r;
        for (int i = 0; i < 16; ++i) r.m[i] = U(m[i]);
        return r;
    }
    // Exact comparison of the entries, with no tolerance: a matrix holding a NaN doesn't equal
    // itself.
    friend constexpr bool operator==(const Mat4&, const Mat4&) = default;
};

using Mat4f = Mat4<float>;
using Mat4d = Mat4<double>;

// Each entry is a row of a times a column of b. translation(1, 0, 0) * scaling(2, 2, 2) takes the
// point (1, 0, 0) to (3, 0, 0): doubled first, then moved.
template <class T>
constexpr Mat4<T> operator*(const Mat4<T>& a, const Mat4<T>& b) {
    // A separate result, so an operand may be assigned to, as in m = m * n.
    Mat4<T> r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            T s = 0;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, c);
            r(row, c) = s;
        }
    return r;
}

template <class T>
constexpr Vec4<T> operator*(const Mat4<T>& a, const Vec4<T>& v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

template <class T>
constexpr Mat4<T> transpose(const Mat4<T>& a) {
    return a.transposed();
}

namespace detail {
// 2×2 minors of the top two and bottom two rows; det = Σ ±s_i·c_(5−i).
template <class T>
struct Minors {
    // Index 0 to 5 stands for the column pairs 01, 02, 03, 12, 13, 23, with s from rows 0 and 1
    // and c from rows 2 and 3. Pairs i and 5 − i together cover the four columns, which is why
    // det() multiplies s[i] by c[5 − i].
    T s[6], c[6];
    explicit constexpr Minors(const Mat4<T>& a) {
        s[0] = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
        s[1] = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
        s[2] = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
        s[3] = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
        s[4] = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
        s[5] = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
        c[5] = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
        c[4] = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
        c[3] = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
        c[2] = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
        c[1] = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
        c[0] = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    }
    constexpr T det() const {
        // For a diagonal of 2, 3, 4, 1 only s[0] = 6 and c[5] = 4 are not zero, giving 24.
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};
}  // namespace detail

template <class T>
T Mat4<T>::determinant() const {
    return detail::Minors<T>(*this).det();
}

template <class T>
std::optional<Mat4<T>> Mat4<T>::inverse() const {
    const Mat4& a = *this;
    detail::Minors<T> mi(a);
    const T* s = mi.s;
    const T* c = mi.c;
    T det = mi.det();
    // Compared with exactly 0, not a tolerance, since a small uniform scale has a tiny determinant
    // and is still invertible: 0.01 gives 0.000001.
    if (det == T(0) || !std::isfinite(det)) return std::nullopt;
    T k = T(1) / det;
    Mat4 r;
    // Entry (i, j) is the signed cofactor of a(j, i), divided by the determinant. The first two
    // columns use c, the minors of the bottom rows, and the last two use s, so the index order and
    // signs must change together with Minors.
    r(0, 0) = (a(1, 1) * c[5] - a(1, 2) * c[4] + a(1, 3) * c[3]) * k;
    r(0, 1) = (-a(0, 1) * c[5] + a(0, 2) * c[4] - a(0, 3) * c[3]) * k;
    r(0, 2) = (a(3, 1) * s[5] - a(3, 2) * s[4] + a(3, 3) * s[3]) * k;
    r(0, 3) = (-a(2, 1) * s[5] + a(2, 2) * s[4] - a(2, 3) * s[3]) * k;
    r(1, 0) = (-a(1, 0) * c[5] + a(1, 2) * c[2] - a(1, 3) * c[1]) * k;
    r(1, 1) = (a(0, 0) * c[5] - a(0, 2) * c[2] + a(0, 3) * c[1]) * k;
    r(1, 2) = (-a(3, 0) * s[5] + a(3, 2) * s[2] - a(3, 3) * s[1]) * k;
    r(1, 3) = (a(2, 0) * s[5] - a(2, 2) * s[2] + a(2, 3) * s[1]) * k;
    r(2, 0) = (a(1, 0) * c[4] - a(1, 1) * c[2] + a(1, 3) * c[0]) * k;
    r(2, 1) = (-a(0, 0) * c[4] + a(0, 1) * c[2] - a(0, 3) * c[0]) * k;
    r(2, 2) = (a(3, 0) * s[4] - a(3, 1) * s[2] + a(3, 3) * s[0]) * k;
    r(2, 3) = (-a(2, 0) * s[4] + a(2, 1) * s[2] - a(2, 3) * s[0]) * k;
    r(3, 0) = (-a(1, 0) * c[3] + a(1, 1) * c[1] - a(1, 2) * c[0]) * k;
    r(3, 1) = (a(0, 0) * c[3] - a(0, 1) * c[1] + a(0, 2) * c[0]) * k;
    r(3, 2) = (-a(3, 0) * s[3] + a(3, 1) * s[1] - a(3, 2) * s[0]) * k;
    r(3, 3) = (a(2, 0) * s[3] - a(2, 1) * s[1] + a(2, 2) * s[0]) * k;
    // A determinant very close to 0 passes the first test, yet 1 / det or a product with it can
    // overflow to infinity.
    for (T v : r.m)
        if (!std::isfinite(v)) return std::nullopt;
    return r;
}

// Defined here because it needs the complete Mat4; code that calls it must include this header.
template <class T>
Mat4<T> Quat<T>::toMatrix() const {
    return Mat4<T>::fromQuat(*this);
}

// 3×3 matrix, column-major like Mat4; used for normals.
template <class T>
struct Mat3 {
    // Three values to a column, so the stride is 3 and the layout isn't a prefix of Mat4's.
    std::array<T, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    constexpr T& operator()(int row, int col) { return m[col * 3 + row]; }
    constexpr T operator()(int row, int col) const { return m[col * 3 + row]; }

    static constexpr Mat3 identity() { return {}; }
    // Drops the translation and the bottom row, keeping rotation, scale and shear.
    static constexpr Mat3 upperLeft(const Mat4<T>& a) {
        Mat3 r;
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) r(row, c) = a(row, c);
        return r;
    }
    constexpr Mat3 transposed() const {
        Mat3 r;
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) r(row, c) = (*this)(c, row);
        return r;
    }
    // Expanded along the top row, the middle term subtracted.
    constexpr T determinant() const {
        const Mat3& a = *this;
        return a(0, 0) * (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2)) -
               a(0, 1) * (a(1, 0) * a(2, 2) - a(2, 0) * a(1, 2)) +
               a(0, 2) * (a(1, 0) * a(2, 1) - a(2, 0) * a(1, 1));
    }
    // nullopt when singular (zero or non-finite determinant, or a non-finite entry).
    std::optional<Mat3> inverse() const {
        const Mat3& a = *this;
        T det = determinant();
        if (det == T(0) || !std::isfinite(det)) return std::nullopt;
        T k = T(1) / det;
        Mat3 r;
        // The adjugate again. The cofactor signs are folded into the order of each subtraction, so
        // swapping its two products would flip the entry.
        r(0, 0) = (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2)) * k;
        r(0, 1) = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * k;
        r(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * k;
        r(1, 0) = (a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2)) * k;
        r(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * k;
        r(1, 2) = (a(1, 0) * a(0, 2) - a(0, 0) * a(1, 2)) * k;
        r(2, 0) = (a(1, 0) * a(2, 1) - a(2, 0) * a(1, 1)) * k;
        r(2, 1) = (a(2, 0) * a(0, 1) - a(0, 0) * a(2, 1)) * k;
        r(2, 2) = (a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1)) * k;
        // Catches overflow from a tiny determinant, as in Mat4.
        for (T v : r.m)
            if (!std::isfinite(v)) return std::nullopt;
        return r;
    }
    friend constexpr bool operator==(const Mat3&, const Mat3&) = default;
};

using Mat3f = Mat3<float>;
using Mat3d = Mat3<double>;

template <class T>
constexpr Mat3<T> operator*(const Mat3<T>& a, const Mat3<T>& b) {
    Mat3<T> r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) {
            T s = 0;
            for (int k = 0; k < 3; ++k) s += a(row, k) * b(k, c);
            r(row, c) = s;
        }
    return r;
}

// v is taken as a column, so each result component is one row of a times v.
template <class T>
constexpr Vec3<T> operator*(const Mat3<T>& a, const Vec3<T>& v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

// The matrix that carries normals under `model`: the inverse transpose of its upper 3×3.
// nullopt for a singular model matrix (callers fall back to their default normal).
template <class T>
std::optional<Mat3<T>> normalMatrix(const Mat4<T>& model) {
    // Plain multiplication would tilt normals under uneven scale. With scaling (2, 1, 1) the
    // normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to the surface direction (1, −1,
    // 0), which becomes (2, −1, 0). As here, the result need not have unit length.
    auto inv = Mat3<T>::upperLeft(model).inverse();
    if (!inv) return std::nullopt;
    return inv->transposed();
}

}  // namespace qv::geo

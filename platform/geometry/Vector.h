/*
 * Provides small vector templates of two, three and four components with their arithmetic,
 * products, lengths, normalisation and interpolation. The operators are written once in a macro
 * and stamped out per vector type, each passing a lambda to detail::zip or detail::each, whose
 * overloads know the component count. dot is overloaded per type, and lengthSquared, length,
 * distance and normalize are generic on top of it. Nothing here holds state; apart from the
 * compound assignments, which modify their left operand, functions return new values.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace qv::geo {

// Small value vectors. Arithmetic is per component (as in the simd library): v * w multiplies
// component-wise, v * s scales. Float vectors compute in float.

template <class T>
struct Vec2 {
    // Components default to zero, so V{} is the zero vector; normalize relies on this for its
    // fallback value.
    T x = 0, y = 0;
    // The explicit U(x) casts permit narrowing, such as double to float, which the braces would
    // reject if left implicit.
    template <class U>
    constexpr Vec2<U> to() const {
        return {U(x), U(y)};
    }
    // Exact comparison: a NaN component makes a vector unequal even to itself, while −0 equals +0.
    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

template <class T>
struct Vec3 {
    T x = 0, y = 0, z = 0;
    template <class U>
    constexpr Vec3<U> to() const {
        return {U(x), U(y), U(z)};
    }
    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

template <class T>
struct Vec4 {
    T x = 0, y = 0, z = 0, w = 0;
    template <class U>
    constexpr Vec4<U> to() const {
        return {U(x), U(y), U(z), U(w)};
    }
    // Drops w without dividing by it, so a homogeneous point must be divided by its w separately.
    constexpr Vec3<T> xyz() const { return {x, y, z}; }
    friend constexpr bool operator==(const Vec4&, const Vec4&) = default;
};

using Vec2f = Vec2<float>;
using Vec2d = Vec2<double>;
using Vec3f = Vec3<float>;
using Vec3d = Vec3<double>;
using Vec4f = Vec4<float>;
using Vec4d = Vec4<double>;

namespace detail {
// f runs once per component in x, y, z, w order, since a braced list is evaluated left to right.
// Its result must convert to T without narrowing.
template <class T, class F>
constexpr Vec2<T> zip(const Vec2<T>& a, const Vec2<T>& b, F f) {
    return {f(a.x, b.x), f(a.y, b.y)};
}
template <class T, class F>
constexpr Vec3<T> zip(const Vec3<T>& a, const Vec3<T>& b, F f) {
    return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z)};
}
template <class T, class F>
constexpr Vec4<T> zip(const Vec4<T>& a, const Vec4<T>& b, F f) {
    return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)};
}
// Doubles as a plain loop over the components: normalize passes a lambda with a side effect and
// ignores the returned vector.
template <class T, class F>
constexpr Vec2<T> each(const Vec2<T>& a, F f) {
    return {f(a.x), f(a.y)};
}
template <class T, class F>
constexpr Vec3<T> each(const Vec3<T>& a, F f) {
    return {f(a.x), f(a.y), f(a.z)};
}
template <class T, class F>
constexpr Vec4<T> each(const Vec4<T>& a, F f) {
    return {f(a.x), f(a.y), f(a.z), f(a.w)};
}
}  // namespace detail

// V is the name of a vector template. Wrapping the scalar in type_identity_t keeps it out of
// deduction, so T comes from the vector alone: a Vec3f times 2.0 converts the 2.0 to float, where
// a plain T would be deduced as both float and double and fail to compile. The compound forms take
// s by value and build the whole result before assigning, so a *= a.x scales every component by
// the old x.
#define QV_GEO_VECTOR_OPS(V)                                             \
    template <class T>                                                   \
    constexpr V<T> operator+(const V<T>& a, const V<T>& b) {             \
        return detail::zip(a, b, [](T p, T q) { return p + q; });        \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T> operator-(const V<T>& a, const V<T>& b) {             \
        return detail::zip(a, b, [](T p, T q) { return p - q; });        \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T> operator*(const V<T>& a, const V<T>& b) {             \
        return detail::zip(a, b, [](T p, T q) { return p * q; });        \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T> operator*(const V<T>& a, std::type_identity_t<T> s) { \
        return detail::each(a, [s](T p) { return p * s; });              \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T> operator*(std::type_identity_t<T> s, const V<T>& a) { \
        return detail::each(a, [s](T p) { return s * p; });              \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T> operator/(const V<T>& a, std::type_identity_t<T> s) { \
        return detail::each(a, [s](T p) { return p / s; });              \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T> operator-(const V<T>& a) {                            \
        return detail::each(a, [](T p) { return -p; });                  \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T>& operator+=(V<T>& a, const V<T>& b) {                 \
        return a = a + b;                                                \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T>& operator-=(V<T>& a, const V<T>& b) {                 \
        return a = a - b;                                                \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T>& operator*=(V<T>& a, std::type_identity_t<T> s) {     \
        return a = a * s;                                                \
    }                                                                    \
    template <class T>                                                   \
    constexpr V<T>& operator/=(V<T>& a, std::type_identity_t<T> s) {     \
        return a = a / s;                                                \
    }

// Expanded after detail because the operators call zip and each by qualified name, which needs
// them declared already.
QV_GEO_VECTOR_OPS(Vec2)
QV_GEO_VECTOR_OPS(Vec3)
QV_GEO_VECTOR_OPS(Vec4)
#undef QV_GEO_VECTOR_OPS

template <class T>
constexpr T dot(const Vec2<T>& a, const Vec2<T>& b) {
    return a.x * b.x + a.y * b.y;
}
template <class T>
constexpr T dot(const Vec3<T>& a, const Vec3<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class T>
constexpr T dot(const Vec4<T>& a, const Vec4<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Order matters: swapping a and b negates the result. (1,0,0) × (0,1,0) gives z = 1·1 − 0·0 = 1,
// so x cross y is +z. Parallel vectors and zero vectors give zero.
template <class T>
constexpr Vec3<T> cross(const Vec3<T>& a, const Vec3<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Skips the square root, which suffices for comparing lengths or testing for zero. Very small
// components can underflow to 0 when squared.
template <class V>
constexpr auto lengthSquared(const V& v) {
    return dot(v, v);
}

// Squares first, so a float component beyond about 1.8e19 overflows to ∞ although the true length
// is representable; normalize works around this.
template <class V>
auto length(const V& v) {
    return std::sqrt(dot(v, v));
}

template <class V>
auto distance(const V& a, const V& b) {
    return length(b - a);
}

// The unit vector along v. A zero vector (or a NaN one) gives the zero vector, never NaN, so
// the caller's fallback applies. Vectors whose squared length overflows or underflows are
// rescaled by their largest component first instead of collapsing.
template <class V>
V normalize(const V& v) {
    using T = decltype(dot(v, v));
    T len = length(v);
    // The ordinary path. An infinite or NaN length fails isfinite, and a zero or subnormal one
    // fails the second test, so these go on to the rescaling below.
    if (std::isfinite(len) && len > std::numeric_limits<T>::min()) return v / len;
    T big = 0;
    detail::each(v, [&big](T p) {
        // std::max keeps big when the component is NaN, so a NaN is not noticed here; it either
        // leaves big at 0 or reappears in the length of scaled.
        big = std::max(big, std::abs(p));
        return p;
    });
    // An infinite component has no usable direction after division, so it gives the zero vector
    // too.
    if (!(big > 0) || !std::isfinite(big)) return V{};
    // The largest component becomes ±1, so the squares can no longer overflow or all vanish. In
    // float, (3e20, 4e20, 0) has an infinite squared length; divided by 4e20 it is (0.75, 1, 0)
    // with length 1.25, giving (0.6, 0.8, 0).
    V scaled = v / big;
    len = length(scaled);
    // Catches a NaN component that sat beside ordinary ones.
    if (!(len > 0) || !std::isfinite(len)) return V{};
    return scaled / len;
}

// a + (b − a)·t.
template <class V, class T>
constexpr V mix(const V& a, const V& b, T t) {
    // t is not clamped, so values outside 0..1 extrapolate. From 2 to 10, t = 0.25 gives 2 +
    // 8·0.25 = 4.
    return a + (b - a) * t;
}

}  // namespace qv::geo

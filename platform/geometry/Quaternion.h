#pragma once

#include <cmath>

#include "platform/geometry/Vector.h"

namespace qv::geo {

template <class T>
struct Mat4;

// Rotation quaternion (x, y, z, w), w the real part; identity by default.
template <class T>
struct Quat {
    T x = 0, y = 0, z = 0, w = 1;

    constexpr Vec3<T> imag() const { return {x, y, z}; }
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }

    // q v q*. For a non-unit q the result is scaled by |q|², exactly as the product would be.
    constexpr Vec3<T> act(const Vec3<T>& v) const {
        Vec3<T> u = imag();
        return v * (w * w - dot(u, u)) + u * (T(2) * dot(u, v)) + cross(u, v) * (T(2) * w);
    }

    // Rotation by `angle` radians about `axis` (normalised here; a zero axis gives identity).
    static Quat fromAxisAngle(const Vec3<T>& axis, T angle) {
        Vec3<T> n = normalize(axis);
        if (n == Vec3<T>{}) return {};
        T s = std::sin(angle / T(2));
        return {n.x * s, n.y * s, n.z * s, std::cos(angle / T(2))};
    }

    // Homogeneous rotation matrix of this quaternion normalised (defined in Matrix.h).
    Mat4<T> toMatrix() const;

    template <class U>
    constexpr Quat<U> to() const {
        return {U(x), U(y), U(z), U(w)};
    }
    friend constexpr bool operator==(const Quat&, const Quat&) = default;
};

using Quatf = Quat<float>;
using Quatd = Quat<double>;

// Hamilton product: (p * q) rotates by q first, then by p.
template <class T>
constexpr Quat<T> operator*(const Quat<T>& p, const Quat<T>& q) {
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
            p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
            p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

template <class T>
constexpr Quat<T> conjugate(const Quat<T>& q) {
    return q.conjugate();
}

template <class T>
T length(const Quat<T>& q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

// Unit quaternion; a zero (or NaN-length) quaternion gives identity, never NaN.
template <class T>
Quat<T> normalize(const Quat<T>& q) {
    Vec4<T> n = normalize(Vec4<T>{q.x, q.y, q.z, q.w});
    if (n == Vec4<T>{}) return {};
    return {n.x, n.y, n.z, n.w};
}

// The shortest rotation taking unit vector `from` onto unit vector `to`, in float.
// Antiparallel input turns 180° about a fixed perpendicular axis: x for ±y, otherwise the basis
// axis least aligned with `from` (first on ties), crossed with it and normalised. Never NaN:
// degenerate input (a zero vector) gives identity. +y onto +x is a quarter turn clockwise seen
// from +z, i.e. about −z.
Quatf shortestArc(const Vec3f& from, const Vec3f& to);

}  // namespace qv::geo

#include "platform/geometry/Matrix.h"  // Quat::toMatrix

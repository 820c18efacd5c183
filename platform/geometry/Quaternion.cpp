#include "platform/geometry/Quaternion.h"

#include <cmath>

namespace qv::geo {

namespace {

// Rotation from a to b when they are at most 90° apart: the half-way vector h gives
// q = (a × h, a · h), which stays accurate because a + b is never small here.
Quatf halfwayArc(const Vec3f& a, const Vec3f& b) {
    Vec3f h = normalize(a + b);
    Vec3f u = cross(a, h);
    return {u.x, u.y, u.z, dot(a, h)};
}

Quatf halfTurnAbout(const Vec3f& axis) {
    return {axis.x, axis.y, axis.z, 0.0f};
}

Quatf antiparallel(const Vec3f& from) {
    float ax = std::abs(from.x), ay = std::abs(from.y), az = std::abs(from.z);
    // ±y hangs a part straight down: turn about x so the part's x axis is kept.
    if (ax == 0.0f && az == 0.0f) return halfTurnAbout({1, 0, 0});
    Vec3f basis;
    if (ax <= ay && ax <= az)
        basis = {1, 0, 0};
    else if (ay <= az)
        basis = {0, 1, 0};
    else
        basis = {0, 0, 1};
    Vec3f axis = normalize(cross(from, basis));
    if (axis == Vec3f{}) return halfTurnAbout({1, 0, 0});
    return halfTurnAbout(axis);
}

bool usable(const Quatf& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return std::isfinite(n) && n > 0.0f;
}

}  // namespace

Quatf shortestArc(const Vec3f& from, const Vec3f& to) {
    Quatf q;
    if (dot(from, to) >= 0.0f) {
        q = halfwayArc(from, to);
    } else {
        Vec3f mid = from + to;
        if (!(lengthSquared(mid) > 0.0f)) {
            q = antiparallel(from);
        } else {
            // More than 90° apart: go via the half-way vector in two accurate steps.
            mid = normalize(mid);
            q = halfwayArc(mid, to) * halfwayArc(from, mid);
        }
    }
    return usable(q) ? q : Quatf{};
}

}  // namespace qv::geo

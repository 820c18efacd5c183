#pragma once

#include <cmath>

#include "platform/geometry/Point.h"

namespace qv::geo {

// 2D affine transform, row-vector convention of Core Graphics:
//   x' = a·x + c·y + tx,  y' = b·x + d·y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    static constexpr Affine translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static constexpr Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // (x cos a − y sin a, x sin a + y cos a): counter-clockwise in a y-up frame.
    static Affine rotation(double angle) {
        double s = std::sin(angle), co = std::cos(angle);
        return {co, s, -s, co, 0, 0};
    }

    constexpr Point apply(Point p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }

    friend constexpr bool operator==(const Affine&, const Affine&) = default;
};

// The transform that applies `first`, then `then` (CGAffineTransformConcat order).
constexpr Affine concat(const Affine& first, const Affine& then) {
    return {first.a * then.a + first.b * then.c,
            first.a * then.b + first.b * then.d,
            first.c * then.a + first.d * then.c,
            first.c * then.b + first.d * then.d,
            first.tx * then.a + first.ty * then.c + then.tx,
            first.tx * then.b + first.ty * then.d + then.ty};
}

}  // namespace qv::geo

#include "platform/scene/Timing.h"

#include <cmath>

#include "platform/geometry/Numeric.h"

namespace qv::scene {

Timing Timing::linear() {
    return Timing(nullptr);
}

Timing Timing::easeOut() {
    return bezier(0, 0, 0.58, 1);
}

Timing Timing::easeInEaseOut() {
    return bezier(0.42, 0, 0.58, 1);
}

Timing Timing::custom(std::function<float(float)> curve) {
    return Timing([curve = std::move(curve)](double u) { return double(curve(float(u))); });
}

// A cubic Bézier from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2), read as y
// over x: the curve's parameter is found for x by Newton steps, with bisection where the
// slope is too flat for them.
Timing Timing::bezier(double x1, double y1, double x2, double y2) {
    // One coordinate of the curve, from 0 to 1 through the control values p1 and p2.
    struct Cubic {
        double a, b, c;
        double at(double t) const { return ((a * t + b) * t + c) * t; }
        double slope(double t) const { return (3 * a * t + 2 * b) * t + c; }
    };
    const auto cubic = [](double p1, double p2) {
        return Cubic{1 + 3 * p1 - 3 * p2, 3 * p2 - 6 * p1, 3 * p1};
    };
    const Cubic x = cubic(x1, x2), y = cubic(y1, y2);
    return Timing([x, y](double u) {
        constexpr double tolerance = 1e-12;
        double t = u;
        for (int i = 0; i < 8; ++i) {
            const double error = x.at(t) - u;
            if (std::abs(error) < tolerance) return y.at(t);
            const double d = x.slope(t);
            if (std::abs(d) < 1e-6) break;
            t -= error / d;
        }
        double lo = 0, hi = 1;
        t = u;
        for (int i = 0; i < 64 && hi - lo > tolerance; ++i) {
            if (x.at(t) < u)
                lo = t;
            else
                hi = t;
            t = (lo + hi) / 2;
        }
        return y.at(t);
    });
}

double Timing::operator()(double u) const {
    const double v = geo::clampSafe(u, 0.0, 1.0);
    return curve_ ? curve_(v) : v;
}

Timing Timing::reversed() const {
    if (!curve_) return *this;
    return Timing([f = curve_](double u) { return 1 - f(1 - u); });
}

}  // namespace qv::scene

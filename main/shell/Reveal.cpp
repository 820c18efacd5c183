#include "main/shell/Reveal.h"

#include <algorithm>

#include "platform/geometry/Numeric.h"

namespace qv {

namespace {

// The release: the print lets go from this age on. The literal is the double the timeline
// was tuned with.
constexpr double kRelease = 2.6799999999999997;

double released(double age) {
    return 1 - smoothstep((age - kRelease) / 0.16);
}

}  // namespace

double smoothstep(double u) {
    const double v = geo::clampSafe(u, 0.0, 1.0);
    return v * v * (3 - 2 * v);
}

double Reveal::x(const Photo& photo) const {
    const auto found = std::find(order.begin(), order.end(), photo.index);
    const double i = double(found == order.end() ? photo.index : found - order.begin());
    const double s = smoothstep((time - 3.1 * double(count)) / 1.32);
    return 1013 - 173 * s + (0.36 * s + 0.64) * 188 * (i - (double(count) - 1) / 2);
}

double Lift::bend() const {
    return smoothstep((age - 0.36) / 0.18) * released(age);
}

double Lift::blur() const {
    return smoothstep((age - 0.48) / 0.4) * released(age);
}

}  // namespace qv

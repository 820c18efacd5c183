// A zebra crossing in front of a steel footbridge on two stair towers, with the robot exhibit
// standing under the span when the record says so.
#include <algorithm>
#include <cmath>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {

void StreetscapeFit::crossing(Model& model) const {
    using street::baseTop;
    // Skyline values are whole numbers: the spread is taken in integers, then scaled.
    const auto [low, high] = std::minmax_element(skyline_.begin(), skyline_.end());
    const double H =
        rise_ ? 0.31 * std::min(*rise_, 2.3) + 0.65 : 0.007 * double(*high - *low) + 0.6;
    const double s = rise_ ? 0.54 : 0.5;   // the towers' axes stand at x = ±s
    const double g = rise_ ? 0.19 : 0.24;  // landing width
    const double exhibitWidth = rise_ ? 0.83 : 0.675;
    const double a = std::atan(1.28 / H);  // the braces' tilt
    const double L = std::hypot(0.32, H / 4);
    const double o = g / 2 - 0.011;
    const std::int64_t P = paint_;

    for (int k = -3; k <= 3; ++k) {
        addPart(model, partBox(0.103, 0.011, 0.43), street::cream, {0.165 * k, 0.119, 0.205});
    }

    for (double x : {-s, s}) {
        addPart(model, partBox(g + 0.02, 0.1, 0.46), 0x596877, {x, 0.16, -0.23});
        for (double z : {-0.39, -0.07}) {
            addPart(model, partBox(0.078, H, 0.079), street::dark, {x, H / 2 + baseTop, z});
        }
        for (int n = 1; n <= 4; ++n) {
            const double y = 0.25 * n * H + baseTop;
            const bool even = n % 2 == 0;
            addPart(model, partBox(0.018, 0.016, 0.46), P, {1.12 * x, y + 0.094, -0.23});
            addPart(model, partBox(0.014, 0.086, 0.018), P, {1.12 * x, y + 0.055, -0.23});
            // Each flight climbs one landing, across the tower the other way from the last.
            const double d = even ? 0.36 * g : -0.36 * g;
            model.beam({x - d, y - H / 4, -0.44}, {x + d, y, -0.44}, 0.025, street::steel);
            addPart(model, partBox(g, 0.046, 0.46), street::steel, {x, y, -0.23});
            for (double z : {0.0, -0.457}) {
                addPart(model, partBox(g + 0.01, 0.015, 0.012), P, {x, y + 0.094, z});
                for (double e : {-o, 0.0, o}) {
                    addPart(model, partBox(0.012, 0.083, 0.012), P, {x + e, y + 0.056, z});
                }
            }
            addPart(model, partBox(0.03, L, 0.044, 0.003), street::steel,
                    {1.13 * x, y - H / 8, -0.23}, {.euler = {.x = even ? a : -a}});
        }
    }

    for (int k = -2; k <= 2; ++k) {
        addPart(model, partBox(0.04, 0.038, 0.32), street::steel, {k * s / 2, H + 0.224, -0.23});
    }

    for (double z : {-0.39, -0.07}) {
        addPart(model, partBox(2 * s + 0.15, 0.043, 0.053), street::dark, {0, H + 0.104, z});
        addPart(model, partBox(2 * s + 0.15, 0.043, 0.053), street::dark, {0, H + 0.224, z});
        for (int k = -5; k <= 5; ++k) {
            addPart(model, partBox(0.026, 0.16, 0.028, 0.001), street::steel,
                    {0.1 * k, H + 0.16, z}, {.euler = {.z = k % 2 == 0 ? 0.69 : -0.69}});
        }
    }

    if (hasExhibit_ == true) addExhibit(*model.node(), H, exhibitWidth);
}

}  // namespace qv

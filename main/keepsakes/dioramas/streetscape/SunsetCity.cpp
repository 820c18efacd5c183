// A downtown at dusk: a glowing sun on a brass pole at the back and, in front of it, three
// rows of eight towers following the photo's roofline, the back row tallest with beacons on the
// highest, window strips of which one in three glows, and two streets marked with dashes.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {
namespace {

constexpr std::array<std::int64_t, 3> towerColors{0x395067, 0x215877, 0x647B91};
constexpr std::int64_t litStrip = 0xEF8843;

}  // namespace

void StreetscapeFit::sunsetCity(Model& model) const {
    using street::baseTop;
    const std::int64_t P = paint_;
    std::int64_t minS = 0, maxS = 0;
    if (!skyline_.empty()) {
        const auto [low, high] = std::minmax_element(skyline_.begin(), skyline_.end());
        minS = *low;
        maxS = *high;
    }
    // A roofline spread over fewer than four rows is not stretched to the full range.
    const std::int64_t span = std::max<std::int64_t>(maxS - minS, 4);

    addPart(model, scene::Geometry::cylinder(0.206, 0.038), P, {0.135, 0.91, -0.424},
            {.euler = {.x = std::numbers::pi / 2}, .emission = 0x80300A});
    addPart(model, partBox(0.038, 0.77, 0.021), street::brass, {0.135, 0.495, -0.424});

    for (std::size_t band = 0; band < skyline_.size(); ++band) {
        const int j = int(band);
        const double x = (j - 3.5) * 0.15;
        const double u = 1 - double(skyline_[band] - minS) / double(span);
        const int m = 5 * j % 7;
        for (int k = 0; k <= 2; ++k) {
            const double h = k == 0 ? 0.38 + 0.52 * u : k == 1 ? 0.23 + 0.075 * m : 0.13 + 0.17 * u;
            const double z = (k - 1) * 0.28;
            const std::int64_t C = towerColors[std::size_t((j + k) % 3)];

            addPart(model, partBox(0.136, h, 0.203), C, {x, h / 2 + baseTop, z});
            addPart(model, partBox(0.141, 0.018, 0.209), 0xE5AB72, {x, h + baseTop, z});
            if ((j + k) % 2 == 0) {
                addPart(model, partBox(0.076, 0.042, 0.107), 0x46505F, {x - 0.012, h + 0.138, z});
            } else {
                addPart(model, partBox(0.104, 0.085, 0.166), C, {x, h + 0.158, z});
                addPart(model, partBox(0.11, 0.012, 0.17), P, {x, h + 0.201, z});
            }
            if (k == 0 && u > 0.65) {
                addPart(model, partBox(0.008, 0.134, 0.008), street::steel, {x, h + 0.214, z});
                addPart(model, scene::Geometry::sphere(0.011), 0xFF6336, {x, h + 0.283, z},
                        {.emission = 0xB52B0B});
            }
            for (int s : {-1, 1}) {
                for (int i = 0; i <= 2; ++i) {
                    const bool lit = (j + k + i) % 3 == 0;
                    addPart(model, partBox(0.036, h - 0.02, 0.006), lit ? litStrip : C,
                            {x + 0.042 * (i - 1), h / 2 + 0.11, z + 0.103 * s},
                            {.emission = lit ? 0x632002 : 0x000000});
                }
                addPart(model, partBox(0.005, h, 0.052), 0xC67854,
                        {x + 0.068 * s, h / 2 + baseTop, z - 0.046});
            }
            // One rounding for the floor heights, as a fused multiply-add gives them.
            for (int n = 0;; ++n) {
                const double y = std::fma(double(n), 0.047, 0.154);
                if (!(y < h + 0.104)) break;
                addPart(model, partBox(0.142, 0.012, 0.216), 0x35465C, {x, y, z});
            }
        }
    }

    for (double d : {-0.14, 0.14}) {
        for (int i = -7; i <= 7; ++i) {
            addPart(model, partBox(0.052, 0.004, 0.008), P, {0.08 * i, 0.116, d});
        }
    }
}

}  // namespace qv

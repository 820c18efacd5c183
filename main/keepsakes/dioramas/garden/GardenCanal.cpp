// The blossom canal: translucent water in a stone-lined bed as wide as the measurement, and on
// each bank four stone courses faced with stones, a path, a railing, petals floating on the
// water with their ripples, and two cherry trees.
#include <cmath>
#include <cstdlib>
#include <optional>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "platform/scene/Geometry.h"

namespace qv {

void GardenFit::canalModel(Model& model, std::int64_t width) {
    const double c = 0.186 + 0.002 * double(width);  // the water's half-width
    auto box = [&](double w, double h, double l, double chamfer, std::int64_t color,
                   const geo::Vec3d& at) {
        return addPart(model, partBox(w, h, l, chamfer), color, at);
    };
    box(1.36, 0.091, 1.49, 0.006, 0x593520, {0, 0.0455, 0});
    box(1.35, 0.013, 1.48, 0.00195, 0xD5AE56, {0, 0.097, 0});
    box(1.34, 0.027, 1.47, 0.00405, 0x193A46, {0, 0.116, 0});
    box(2 * c + 0.05, 0.036, 1.462, 0.006, 0x325258, {0, 0.146, 0})->setOpacity(0.8);

    constexpr std::int64_t stones[] = {0xA2A296, 0x7A807F, 0x8B8681, 0xB2AE9F};
    for (const double s : {-1.0, 1.0}) {
        for (int t = 0; t < 4; ++t) {
            const double G = c + 0.019 * t, y = 0.153 + 0.057 * t;
            box(0.667 - G, 0.058, 1.45, 0.006, 0x53565B, {(G + 0.667) * s / 2, y, 0});
            // Courses of 9 and 10 stones alternate, so their joints never line up.
            const int n = t % 2 == 0 ? 9 : 10;
            const double pitch = 1.45 / n;
            for (int k = 0; k < n; ++k) {
                box(0.064, 0.054, pitch - 0.004, 0.006, stones[(t + 3 * k) % 4],
                    {(G + 0.018) * s, y, (k + 0.5) * pitch - 0.725});
            }
        }
        box(0.62 - c, 0.038, 1.46, 0.0057, 0xBEB3A2, {(0.5 * c + 0.36) * s, 0.37, 0});
        const double rail = (c + 0.089) * s;
        for (int q = -8; q <= 8; ++q) {
            const double e = q % 4 == 0 ? 0.021 : 0.011;
            box(e, 0.149, e, 0.006, 0x30363B, {rail, 0.46, 0.087 * q});
        }
        box(0.023, 0.016, 1.42, 0.0024, 0x30363B, {rail, 0.419, 0});
        box(0.023, 0.016, 1.42, 0.0024, 0x30363B, {rail, 0.526, 0});
        for (int n = 0; n < 24; ++n) {
            const double g = 2.4 * n;
            const double px = (c - 0.036 - 0.094 * std::abs(std::sin(g))) * s;
            const double pz = 0.058 * n - 0.675;
            addPart(model, scene::Geometry::sphere(0.019), n % 3 == 0 ? 0xFF9CB4 : 0xFFD7E2,
                    {px, 0.166, pz}, {.euler = {.y = g}, .scale = {.x = 0.52, .y = 0.17, .z = 1}});
            box(0.053 * std::abs(std::cos(g)) + 0.028, 0.002, 0.006, 0.0003, 0x65989E,
                {0.52 * px, 0.165, pz + 0.043 * s * std::sin(g)});
        }
        sakura(model, 0.524 * s, 0.387, 0.052 * s - 0.341, 0.65 - 0.081 * s);
        sakura(model, 0.524 * s, 0.387, 0.052 * s + 0.341, 0.65 + 0.081 * s);
    }
}

}  // namespace qv

// The tea charm: a porcelain cup on a saucer (a brass spoon leaning on it with the spoon detail),
// or a tall green tea bowl ringed by three cream stripes.
#include <cmath>
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

namespace {

constexpr double pi = std::numbers::pi;

void spoon(Model& model) {
    addPart(model, cylinder(0.018, 0.586), brass, {-0.202, 0.799, 0}, {.euler = {.z = 0.63}});
    addPart(model, sphere(0.071), brass, {-0.39, 1.045, 0}, {.scale = {.y = 1.38, .z = 0.26}});
}

void cup(Model& model, uint32_t accent, uint32_t shade) {
    const uint32_t porcelain = mix(0xFFFAF4, accent, 33);
    model.ring({{0.33, 0.15}, {0.49, 0.226}, {0.49, 0.246}, {0.33, 0.21}, {0, 0.21}}, porcelain,
               32);
    // Up the outer wall, over the lip and down the inside to the tea.
    model.ring({{0.185, 0.21},
                {0.19, 0.265},
                {0.29, 0.32},
                {0.35, 0.485},
                {0.36, 0.68},
                {0.33, 0.68},
                {0.32, 0.58}},
               porcelain, 32);
    addPart(model, cylinder(0.33, 0.04), 0x82912E, {0, 0.6, 0});
    // A little wider than the cup at its height, so it shows as a stripe.
    addPart(model, cylinder(0.344, 0.047), trimDark(shade), {0, 0.449, 0});
    model.ring({{0.36, 0.654}, {0.362, 0.68}, {0.33, 0.681}}, brass, 32);
    addPart(model, scene::Geometry::torus(0.134, 0.035), porcelain, {0.395, 0.497, 0},
            {.euler = {.x = pi / 2}});
}

// Each stripe a band of 16 quads just outside the bowl wall, flushed as a node of its own.
void bowl(Model& model, uint32_t accent) {
    model.ring({{0.204, 0.15},
                {0.204, 0.224},
                {0.288, 0.259},
                {0.314, 0.802},
                {0.296, 0.821},
                {0.278, 0.815},
                {0.272, 0.74}},
               mix(0x5A988E, accent, 22), 16);
    for (int f = 0; f < 3; ++f) {
        const double r = 0.301 + 0.007 * f, y0 = 0.456 + 0.128 * f, y1 = 0.49 + 0.128 * f;
        auto at = [r](double a, double y) {
            return geo::Vec3d{r * std::sin(a), y, r * std::cos(a)};
        };
        for (int g = 0; g < 16; ++g) {
            const double c = 2 * pi * g / 16, c1 = 2 * pi * (g + 1) / 16;
            model.quad(at(c, y0), at(c1, y0), at(c1, y1), at(c, y1), cream);
        }
        model.finishMesh();
    }
    addPart(model, cylinder(0.282, 0.038), 0x96A850, {0, 0.764, 0});
}

}  // namespace

void SceneCharm::tea(Model& model) const {
    const bool withSpoon = appearance && appearance->detail == Detail::spoon;
    if (withSpoon) spoon(model);
    if (withSpoon || !appearance) {
        cup(model, accent, shade);
    } else {
        bowl(model, accent);
    }
}

}  // namespace qv

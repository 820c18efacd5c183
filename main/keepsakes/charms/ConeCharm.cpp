// The cone charm: a sundae in a footed glass, or a waffle cone in a brass holder under a swirl or
// a crowned scoop.
#include <cmath>
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

namespace {

constexpr double pi = std::numbers::pi;

void sundae(Model& model, uint32_t accent) {
    model.ring({{0.24, 0.15},
                {0.24, 0.18},
                {0.066, 0.24},
                {0.066, 0.39},
                {0.19, 0.418},
                {0.346, 0.67},
                {0.36, 0.74}},
               0x90C2C2, 32);
    model.ring({{0.354, 0.711}, {0.371, 0.747}, {0.356, 0.776}, {0, 0.776}}, brass, 32);
    for (int h = 0; h < 7; ++h) {  // ball 0 at the front
        const double b = 2 * pi * h / 7;
        addPart(model, sphere(0.113), h % 2 == 0 ? 0x92A941 : 0xD44332,
                {0.234 * std::sin(b), 0.822, 0.234 * std::cos(b)});
    }
    addPart(model, sphere(0.209), cream, {0, 0.953, 0});
    addPart(model, sphere(0.078), 0xE54325, {-0.073, 1.154, 0});
    addPart(model, cylinder(0.042, 0.59), mix(0xE8AD53, accent, 33), {0.24, 1.018, -0.154},
            {.euler = {.z = -0.375}});
}

void scoops(Model& model, uint32_t accent) {
    addPart(model, sphere(0.27), mix(0xFFDA4F, accent, 14), {0, 0.856, 0}, {.scale = {.y = 0.8}});
    for (int d = 0; d < 8; ++d) {  // ball 0 at the front
        const double b = pi * d / 4;
        addPart(model, sphere(0.107), d % 2 == 0 ? 0xFFD745 : 0xFFEC96,
                {0.203 * std::sin(b), 0.948, 0.203 * std::cos(b)}, {.scale = {.y = 1.45}});
    }
    addPart(model, sphere(0.146), brass, {0, 1.049, 0});
}

// Five spheres shrinking, rising and swaying from the bottom up; a cherry on top without an
// appearance, a slanted wafer with one.
void swirl(Model& model, uint32_t accent, bool appearance) {
    const uint32_t base = appearance ? 0x779247 : cream;
    const int even = appearance ? 40 : 26, odd = appearance ? 68 : 56;
    for (int w = 0; w < 5; ++w) {
        addPart(model, sphere(0.277 - 0.042 * w), mix(base, accent, w % 2 == 0 ? even : odd),
                {0.034 * std::sin(2.6 * w), 0.819 + 0.1 * w, 0}, {.scale = {.y = 0.65}});
    }
    if (appearance) {
        addPart(model, partBox(0.129, 0.45, 0.048, 0.014), cream, {0.185, 1.169, -0.078},
                {.euler = {.z = -0.475}});
    } else {
        addPart(model, sphere(0.066), 0xD12727, {0.066, 1.304, 0});
    }
}

}  // namespace

void SceneCharm::cone(Model& model) const {
    if (appearance && appearance->detail == Detail::glass) {
        sundae(model, accent);
        return;
    }
    model.ring({{0.22, 0.15}, {0.2, 0.21}, {0.08, 0.25}, {0.105, 0.41}}, brass, 20);
    addPart(model, charm::cone(0.235, 0.056, 0.51), 0xCE7334, {0, 0.515, 0});
    for (int t = 0; t < 6; ++t) {  // each band a little wider than the cone at its height
        addPart(model, cylinder(0.111 + 0.027 * t, 0.025), brass, {0, 0.387 + 0.077 * t, 0});
    }
    if (appearance && accent >= 0x9B0000) {
        scoops(model, accent);
    } else {
        swirl(model, accent, appearance.has_value());
    }
}

}  // namespace qv

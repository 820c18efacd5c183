// The festival hat: a peaked cap with two pointed ears, round eyes above the peak, a ring of
// beads around the crown and a strap with a buckle at the back. The crown's height follows
// the photo and carries the ears and eyes with it.
#include <cmath>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"

namespace qv {

using namespace diorama;

void PropFit::cap(Model& model) const {
    const double H =
        clampSafe(heightToWidth_ ? 0.84 * *heightToWidth_ : 0.4 * proportion_ + 0.18, 0.3, 0.58);

    model.ring({{0.396, 0.025}, {0.446, 0.025}, {0.45, 0.1}, {0.445, 0.55 * H}, {0.26, H}, {0, H}},
               paint_, 32);
    model.ring({{0.447, 0.03}, {0.456, 0.065}, {0.453, 0.09}}, trim_, 32);
    addPart(model, torus(0.451, 0.011), prop::gilt, {0, 0.095, 0});
    addPart(model, cylinder(0.052, 0.022), trim_, {0, H + 0.01, 0});

    // Small flat lozenges lying along the band.
    for (int i = 0; i < 36; ++i) {
        const double a = i * pi / 18;
        addPart(model, sphere(0.015), prop::cream,
                {0.455 * std::sin(a), 0.061, 0.455 * std::cos(a)},
                {.euler = {.y = a}, .scale = {.y = 0.36, .z = 0.35}});
    }

    for (int s : {-1, 1}) {
        // The ear leans outward and shows an edge to the front.
        addPart(model, scene::Geometry::pyramid(0.34, 0.72 * H, 0.32), paint_,
                {0.24 * s, 0.68 * H, -0.03}, {.euler = {.y = pi / 4, .z = -0.8 * s}});
        addPart(model, cylinder(0.065, 0.035), 0x38251B, {0.244 * s, 0.48 * H, 0.365},
                {.euler = {.x = pi / 2}});
        addPart(model, sphere(0.021), 0xFFF4CF, {0.24 * s, 0.48 * H + 0.02, 0.38});
    }

    addPart(model, cylinder(0.375, 0.044), trim_, {0, 0.089, 0.362}, {.scale = {.z = 0.7}});
    addPart(model, torus(0.368, 0.016), prop::gilt, {0, 0.082, 0.362}, {.scale = {.z = 0.7}});

    // Strap tiles tangent to the back of the crown.
    for (int i = -3; i <= 3; ++i) {
        const double a = 0.15 * i;
        addPart(model, partBox(0.07, 0.061, 0.021, 0.004), 0x68391D,
                {-0.45 * std::sin(a), 0.138, -0.45 * std::cos(a)}, {.euler = {.y = a}});
    }
    addPart(model, partBox(0.129, 0.085, 0.021, 0.008), prop::gilt, {0, 0.138, -0.468});
    for (int s : {-1, 1}) {
        addPart(model, partBox(0.037, 0.044, 0.009, 0.006), 0x593821, {0.027 * s, 0.138, -0.48});
    }
}

}  // namespace qv

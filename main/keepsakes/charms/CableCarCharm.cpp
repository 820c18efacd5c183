// The cable car charm: a rounded cabin with windows and a cream band hanging from a brass hanger
// on a cable between two pulleys; with an appearance also headlights, a grille and a roof box.
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

void SceneCharm::cableCar(Model& model) const {
    constexpr double pi = std::numbers::pi;
    const uint32_t trim = trimDark(shade);
    // Always 56 % of the orange, whatever the accent.
    addPart(model, partBox(0.82, 0.67, 0.52, 0.11), mix(accent, 0xE25D37, 56), {0, 0.485, 0});
    addPart(model, partBox(0.84, 0.084, 0.53), trim, {0, 0.795, 0});
    for (int s : {-1, 1}) {
        for (int j = -1; j <= 1; ++j) {
            addPart(model, partBox(0.205, 0.265, 0.028), trim, {0.233 * j, 0.595, 0.258 * s});
        }
        addPart(model, partBox(0.027, 0.257, 0.35), trim, {0.405 * s, 0.595, 0});
        addPart(model, partBox(0.77, 0.04, 0.021), cream, {0, 0.36, 0.257 * s});
    }
    const PartOptions facing{.euler = {.x = pi / 2}};
    if (appearance) {
        for (double x : {-0.29, 0.29}) {
            addPart(model, cylinder(0.045, 0.031), cream, {x, 0.264, 0.256},
                    {.euler = {.x = pi / 2}, .emission = 0x815200});
        }
        for (int k = -1; k <= 1; ++k) {
            addPart(model, partBox(0.071, 0.026, 0.029), trim, {0.083 * k, 0.261, 0.251});
        }
        addPart(model, partBox(0.48, 0.098, 0.348), 0x424B56, {0, 0.848, 0});
    }
    addPart(model, partBox(0.065, 0.24, 0.08), brass, {0, 0.934, 0});
    addPart(model, partBox(1.16, 0.025, 0.043), trim, {0, 1.062, 0});
    for (double x : {-0.098, 0.098})
        addPart(model, cylinder(0.058, 0.06), brass, {x, 1.064, 0}, facing);
}

}  // namespace qv

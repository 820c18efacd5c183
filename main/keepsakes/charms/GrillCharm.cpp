// The grill charm: a tabletop grill with its coal bed and grate, two skewers on it and, with an
// appearance, a sign board behind whose bar follows the photo's left-right balance.
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"
#include "platform/geometry/Numeric.h"

namespace qv {

using namespace charm;

void SceneCharm::grill(Model& model) const {
    const uint32_t trim = trimDark(shade);
    addPart(model, partBox(0.91, 0.31, 0.54, 0.006), mix(0xB54125, accent, 29), {0, 0.304, 0});
    addPart(model, partBox(0.96, 0.051, 0.56, 0.006), trim, {0, 0.456, 0});
    addPart(model, partBox(0.83, 0.012, 0.435, 0.0018), 0xEA642D, {0, 0.485, 0});
    for (int k = -7; k <= 7; ++k) {
        addPart(model, partBox(0.023, 0.027, 0.54, 0.00405), 0xC2BBB4, {0.06 * k, 0.499, 0});
    }
    for (int s : {-1, 1}) {
        addPart(model, partBox(0.12, 0.074, 0.26, 0.006), trim, {0.5 * s, 0.38, 0});
        addPart(model, cylinder(0.048, 0.05), brass, {0.31 * s, 0.307, 0.277},
                {.euler = {.x = std::numbers::pi / 2}});
        // The skewers sit 0.07 to the right, so their right ends stick out beyond the rim.
        addPart(model, partBox(1.12, 0.024, 0.026, 0.0036), cream, {0.07, 0.591, 0.128 * s});
        for (int g = -2; g <= 2; ++g) {
            addPart(model, partBox(0.145, 0.152, 0.182, 0.036), g % 2 != 0 ? 0x88AA39 : 0xCC5826,
                    {0.168 * g, 0.594, 0.128 * s});
        }
    }
    for (int g = -2; g <= 2; ++g) {
        addPart(model, partBox(0.035, 0.078, 0.014, 0.006), trim, {0.065 * g, 0.3, 0.27});
    }
    if (!appearance) return;

    const double shift = geo::clampSafe((appearance->balance - 128) / 18.0, -1.0, 1.0);
    addPart(model, partBox(0.93, 0.49, 0.064, 0.032), trim, {0, 0.713, -0.278},
            {.euler = {.x = -0.14}});
    addPart(model, partBox(0.338, 0.048, 0.044, 0.006), brass, {0.08 * shift, 0.96, -0.24});
    for (int k = -3; k <= 3; ++k) {
        addPart(model, partBox(0.064, 0.024, 0.018, 0.0036), brass, {0.111 * k, 0.835, -0.252});
    }
}

}  // namespace qv

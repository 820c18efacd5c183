// The palette charm: an upright oval palette with six paint blobs and a brush leaning across it;
// with an appearance, an easel behind it.
#include <cmath>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

void SceneCharm::palette(Model& model) const {
    const uint32_t trim = trimDark(shade);
    if (appearance) {  // the legs lean inward, their tops under the top piece
        const uint32_t wood = mix(0x77472B, shade, 20);
        for (int s : {-1, 1}) {
            addPart(model, partBox(0.065, 1.065, 0.061, 0.009), wood, {0.277 * s, 0.65, -0.108},
                    {.euler = {.z = 0.31 * s}});
        }
        addPart(model, partBox(0.98, 0.052, 0.253, 0.006), wood, {0, 0.191, 0});
        addPart(model, partBox(0.42, 0.088, 0.103, 0.006), brass, {0, 1.086, -0.104});
    }
    addPart(model, sphere(0.506), 0xE5AD64, {0, 0.575, 0}, {.scale = {.y = 0.85, .z = 0.18}});
    // On an arc inside the rim, from lower left over the top to lower right.
    const uint32_t blobs[] = {accent, 0xED4C29, 0xE8AD53, 0x60A68A, 0x4385D3, trim};
    for (int i = 0; i < 6; ++i) {
        const double a = 0.81 * i - 2.025;
        addPart(model, sphere(0.08), blobs[i],
                {0.368 * std::sin(a), 0.575 + 0.304 * std::cos(a), 0.068}, {.scale = {.z = 0.5}});
    }
    // The brush leans right, its three parts on one line.
    const PartOptions lean{.euler = {.z = -0.68}};
    addPart(model, cylinder(0.032, 0.74), trim, {-0.14335, 0.465, 0.137}, lean);
    addPart(model, cylinder(0.049, 0.15), brass, {0.2171, 0.91, 0.137}, lean);
    addPart(model, charm::cone(0.008, 0.051, 0.195), accent, {0.324, 1.043, 0.137}, lean);
}

}  // namespace qv

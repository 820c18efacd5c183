// The sailboat charm: a boat with a flattened round hull, a deck, a mast with a flag and two flat
// triangular sails on a slab of water; with an appearance also portholes, sail bars and beads.
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"
#include "platform/scene/Path.h"

namespace qv {

using namespace charm;

namespace {

// A sail: the right triangle with its corner at the part's origin, legs along x and up.
std::shared_ptr<scene::Geometry> sail(double foot, double height) {
    scene::Path path;
    path.moveTo(0, 0);
    path.lineTo(foot, 0);
    path.lineTo(0, height);
    path.close();
    return scene::Geometry::shape(std::move(path), 0.04);
}

}  // namespace

void SceneCharm::sailboat(Model& model) const {
    addPart(model, partBox(1.17, 0.065, 0.52), 0x3C94AE, {0, 0.18, 0});
    addPart(model, sphere(0.51), trimDark(shade), {0, 0.348, 0},
            {.scale = {.y = 0.265, .z = 0.41}});
    addPart(model, partBox(0.98, 0.048, 0.29), cream, {0, 0.378, 0});
    addPart(model, cylinder(0.014, 0.86), brass, {-0.06, 0.774, 0});
    addPart(model, sail(-0.41, 0.49), accent, {-0.1, 0.452, 0});  // the jib, towards the bow
    addPart(model, sail(0.41, 0.695), cream, {-0.02, 0.452, 0});
    if (appearance) {
        for (int k = -2; k <= 2; ++k) {  // following the hull's curve, faces to the front
            addPart(model, cylinder(0.025, 0.02), brass, {0.139 * k, 0.343, 0.206 - 0.009 * k * k},
                    {.euler = {.x = std::numbers::pi / 2}});
        }
        addPart(model, partBox(0.452, 0.045, 0.042), 0xE85237, {0.197, 0.52, 0.032});
        addPart(model, partBox(0.344, 0.041, 0.042), 0xE85237, {0.151, 0.631, 0.032});
        for (int k = -3; k <= 3; ++k) {  // teal at both ends
            addPart(model, sphere(0.069), k % 2 != 0 ? 0x65CEE0 : cream, {0.16 * k, 0.221, 0.188},
                    {.scale = {.x = 1.38, .y = 0.51, .z = 0.68}});
        }
    }
    addPart(model, partBox(0.18, 0.07, 0.03), 0xE4452A, {0.03, 1.19, 0});
}

}  // namespace qv

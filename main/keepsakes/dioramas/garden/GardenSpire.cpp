// The garden spire: a round lawn, a slate pavilion (a slim column under a flared roof) and a
// brass spire whose height and girth follow the measurement, collared in brass; brackets under
// the eave, a door, a fence of twelve sections and 48 flowers on three rings.
#include <cmath>
#include <numbers>
#include <optional>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "platform/scene/Geometry.h"

namespace qv {

void GardenFit::spire(Model& model, double height, std::optional<double> taper) {
    constexpr double pi = std::numbers::pi;
    const double R = taper ? *taper * height * 0.5 : 0.035;
    model.ring({{0, 0}, {0.42, 0}, {0.42, 0.04}, {0.4, 0.08}, {0, 0.08}}, 0x627641, 20);
    model.ring({{0.057, 0.07}, {0.057, 0.45}, {0.21, 0.45}, {0.09, 0.66}, {0, 0.66}}, 0x464B58, 20);
    model.ring({{0.54 * R, 0.66},
                {R, 0.56 * height + 0.66},
                {0.77 * R, 0.82 * height + 0.66},
                {0, height + 0.66}},
               0xD5AE56, 20);

    auto torus = [&](double ring, double y) {
        addPart(model, scene::Geometry::torus(ring, 0.009), 0xD5AE56, {0, y, 0});
    };
    // A plain node under the root turned about y, for the parts set round the axis.
    auto turned = [&](double angle) {
        auto node = scene::Node::make();
        node->setEulerAngles({0, angle, 0});
        model.node()->addChild(node);
        return node;
    };
    torus(0.061, 0.125);
    torus(0.061, 0.422);
    torus(0.09, 0.653);
    for (int k = 0; k < 8; ++k) {
        addPart(model, partBox(0.019, 0.146, 0.026, 0.003), 0x464B58, {0, 0.401, 0.112},
                {.euler = {.x = 0.94}, .parent = turned(k * pi / 4)});
    }
    torus(0.204, 0.456);
    addPart(model, partBox(0.085, 0.136, 0.024, 0.006), 0x313540, {0, 0.289, -0.053});
    addPart(model, partBox(0.061, 0.107, 0.009, 0.006), 0x626876, {0, 0.289, -0.066});
    addPart(model, partBox(0.028, 0.012, 0.013, 0.0018), 0xD5AE56, {0, 0.311, -0.074});
    for (int k = 0; k < 12; ++k) {
        const PartOptions section{.parent = turned(k * pi / 6)};
        addPart(model, partBox(0.017, 0.125, 0.018, 0.006), 0x594232, {0, 0.14, 0.387}, section);
        addPart(model, partBox(0.205, 0.014, 0.015, 0.0021), 0x8B6952, {0, 0.173, 0.374}, section);
        addPart(model, scene::Geometry::sphere(0.015), 0xD5AE56, {0, 0.205, 0.387}, section);
    }

    constexpr std::int64_t blooms[] = {0xFFBE11, 0xF57862, 0xFBF1D0, 0xFAB130};
    for (int k = 0; k < 48; ++k) {
        const double a = 2.4 * k;
        const double h = 0.049 * std::cos(5 * a) + 0.123;
        const double r = 0.17 + 0.084 * (k % 3);
        const double x = r * std::cos(a), z = r * std::sin(a);
        addPart(model, scene::Geometry::cylinder(0.008, h), 0x3D6439, {x, 0.5 * h + 0.08, z});
        addPart(model, scene::Geometry::sphere(0.033), blooms[k % 4], {x, h + 0.08, z},
                {.scale = {.x = 1, .y = 1.3, .z = 1}});
        addPart(model, scene::Geometry::sphere(0.041), 0x629044, {x + 0.018, 0.25 * h + 0.108, z},
                {.euler = {.z = -0.39}, .scale = {.x = 0.32, .y = 1.4, .z = 0.28}});
    }
}

}  // namespace qv

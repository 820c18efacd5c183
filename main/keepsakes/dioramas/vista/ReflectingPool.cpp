// The forest reflecting pool: a sunken basin of rounded slabs (a dark stone bed, a grey rim, a
// floor in the photo's colour and see-through water), three stepping stones with ripple rings,
// and on a bank behind the pool a row of trees as tall as the photo's tree line lets them be.
#include <memory>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "platform/geometry/Rect.h"

namespace qv {

using namespace diorama;

namespace {

// The basin's outline inset on all sides, as a rounded rectangle.
scene::Path outline(double inset, double radius) {
    const geo::Rect R = geo::Rect{{-0.491, -0.272}, {0.982, 0.544}}.insetBy(inset, inset);
    scene::Path path;
    path.flatness = 0.001;
    path.addRoundedRect(R.origin.x, R.origin.y, R.size.width, R.size.height, radius, radius);
    return path;
}

// A flat outline laid down as a horizontal slab centred at height y: (px, py) lands on
// x = px, z = 0.077 − py.
std::shared_ptr<scene::Node> basin(const Model& model, scene::Path path, double y, double depth,
                                   std::int64_t color) {
    return addPart(model, scene::Geometry::shape(std::move(path), depth), color, {0, y, 0.077},
                   {.euler = {.x = -pi / 2}});
}

struct TreeColors {
    std::int64_t wood, foliage, crown;
};

}  // namespace

void VistaFit::buildReflectingPool(Model& model) const {
    const PartOptions squashed{.scale = {.x = 1, .y = 0.77, .z = 0.84}};
    Model water(Finish::glass, {});
    model.node()->addChild(water.node());

    basin(model, outline(0.005, 0.144), 0.114, 0.096, 0x38404B);
    // A frame 0.036 wide: the inner rectangle drawn the other way round leaves the pool open.
    scene::Path rim = outline(0, 0.149);
    rim.append(outline(0.036, 0.113).reversed());
    basin(model, std::move(rim), 0.179, 0.034, 0x505965);
    basin(model, outline(0.029, 0.12), 0.163, 0.005, paint_);

    for (int i = -1; i <= 1; ++i) {
        const double z = i == 0 ? 0.047 : 0.163;
        addPart(model, partBox(0.105, 0.019, 0.087, 0.00285), 0x6B7478, {0.25 * i, 0.172, z});
        addPart(water, torus(0.078, 0.002), 0xE1FCFF, {0.25 * i, 0.187, z}, {.scale = {.z = 0.71}});
    }
    // The stones' tops lie just under the surface.
    auto surface = basin(water, outline(0.032, 0.117), 0.176, 0.021, 0x72AEBF);
    surface->geometry()->firstMaterial()->transparency = 0.43;

    addPart(model, partBox(0.966, 0.089, 0.164, 0.006), 0x39482B, {0, 0.11, -0.278});

    // A higher tree line in the photo (a smaller row) is a taller tree.
    for (std::size_t j = 0; j < profile_.size(); ++j) {
        const bool broad = j % 3 == 0;
        const TreeColors c = broad ? TreeColors{0x68412B, 0x30573E, 0x396B4A}
                                   : TreeColors{0x778940, 0x669340, 0x87A94D};
        const double x = 0.117 * double(j) - 0.4095;
        const double z = j % 2 == 0 ? -0.273 : -0.23;
        const double T = 0.545 + 0.027 * double((5 * j) % 7) - 0.004 * double(profile_[j]);

        addPart(model, cone(0.011, broad ? 0.029 : 0.017, T), c.wood, {x, 0.14 + T / 2, z});
        for (int d = 1; d <= 4; ++d) {
            const double yd = 0.14 + d * T / 5;
            if (!broad) addPart(model, cylinder(0.019, 0.009), 0xB1B664, {x, yd, z});
            if (d >= 3) {
                // The lower branch points left, the upper right.
                const double a = d == 3 ? -0.057 : 0.054;
                model.beam({x, yd, z}, {x + a, yd + 0.058, z}, 0.012, c.wood);
                addPart(model, sphere(0.072, 10), c.foliage, {x + a, yd + 0.061, z}, squashed);
            }
        }
        addPart(model, sphere(0.112, 10), c.crown, {x, 0.14 + T, z}, squashed);
        for (int k = -1; k <= 1; ++k) {
            addPart(model, sphere(0.063, 10), k == 0 ? 0x839F3E : 0x476E38,
                    {x + 0.039 * k, k == 0 ? 0.222 : 0.195, -0.19}, squashed);
        }
    }
}

}  // namespace qv

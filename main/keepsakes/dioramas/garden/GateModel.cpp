#include <numbers>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "platform/scene/Path.h"

namespace qv {
namespace {

constexpr std::int64_t darkLacquer = 0x302D33;
constexpr std::int64_t brassColor = 0xDCB764;

// One layer of the top beam: its lower edge sags by `band` between (-a, 0) and (a, 0), its
// upper edge runs from (b, band) back to (-b, band) through (0, 0), so the layer is `band` high
// everywhere and both ends sweep up.
scene::Path beamOutline(double a, double b, double band) {
    scene::Path path;
    path.moveTo(-a, 0);
    for (int i = 1; i <= 32; ++i) {
        const double w = -1 + i / 16.0;
        path.lineTo(a * w, (w * w - 1) * band);
    }
    path.lineTo(b, band);
    for (int i = 1; i <= 32; ++i) {
        const double w = 1 - i / 16.0;
        path.lineTo(b * w, w * w * band);
    }
    path.close();
    return path;
}

}  // namespace

// A gate of two posts on plinths, the lower beam one unit long, the central strut and the
// two-layer top beam on a stone base. Only a wooden gate gets finishes (maple, brass for the
// medallions); a painted one keeps the plain part materials.
std::shared_ptr<scene::Node> GateFit::model() const {
    using scene::Geometry;
    const bool wooden = wood_.value_or(false);
    const Model model = wooden ? Model(Finish::maple, {{brassColor, Finish::brass}}) : Model();
    if (!valid()) return model.node();
    model.node()->setName("torii");

    const double s = spacing_, d = diameter_, p = pitch_, k = thickness_, h = height_;
    addPart(model, partBox(2.6 * d + s, 0.035, 0.38, 0.00525), 0x80796E, {0, -0.0175, 0});
    addPart(model, partBox(s - 1.8 * d, 0.04, 0.44, 0.006), 0xB8AFA0, {0, -0.015, 0.05});
    for (const double x : {-s / 2, s / 2}) {
        addPart(model, Geometry::cylinder(d / 2, h), paint_, {x, h / 2, 0})->setName("post");
        addPart(model, partBox(1.8 * d, 0.026, 1.8 * d, 0.0039), 0xACA69C, {x, 0.013, 0});
        addPart(model, Geometry::cylinder(0.76 * d, 0.024), 0x69645C, {x, 0.038, 0});
        if (!wooden) addPart(model, Geometry::cylinder(0.57 * d, 0.09), darkLacquer, {x, 0.095, 0});
        addPart(model, Geometry::cylinder(0.7 * d, k / 2), paint_, {x, h - 0.6 * k, 0});
    }
    addPart(model, partBox(1, k, 0.68 * d), paint_, {0, h - p, 0});
    addPart(model, partBox(d, p, 0.62 * d), paint_, {0, h - p / 2, 0});
    addPart(model, Geometry::shape(beamOutline(0.54, 0.555, k), 1.25 * d), paint_,
            {0, h + k / 2, 0});
    addPart(model, Geometry::shape(beamOutline(0.57, 0.585, 0.65 * k), 1.5 * d),
            wooden ? 0x47372F : darkLacquer, {0, h + 1.02 * k, 0});
    if (wooden && medallions_.value_or(false)) {
        for (const double x : {-s / 2, 0.0, s / 2}) {
            const double q = x / 0.54;
            addPart(model, Geometry::cylinder(0.32 * k, 0.006), brassColor,
                    {x, h + q * q * k, 0.625 * d}, {.euler = {.x = std::numbers::pi / 2}});
        }
    }
    return model.node();
}

}  // namespace qv

// The park trail: a plinth with a sandy path bed, a three-post fence at the back leaning with
// the measured incline, and a finger board on two posts at the front.
#include <initializer_list>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "platform/scene/Geometry.h"

namespace qv {

// No validity gate and no finishes: the plain part materials. The callers test valid() first.
std::shared_ptr<scene::Node> TrailFit::model() const {
    using scene::Geometry;
    Model model;
    model.node()->setName(title());
    const double k = 0.18 * incline_;
    constexpr std::int64_t iron = 0x383842;

    addPart(model, partBox(1.0, 0.075, 0.56, 0.006), 0x634332, {0, 0.038, 0});
    addPart(model, partBox(0.98, 0.043, 0.54, 0.006), 0xDCB685, {0, 0.096, 0});
    // Each post stands on y = 0.1 and reaches the upper rail's line. From a steepness the valid
    // range never reaches, a post would be 0 high or less: it is left as an empty geometry,
    // never an inverted box.
    for (const double x : {-0.43, 0.0, 0.43}) {
        const double t = 0.45 + x * k;
        const double height = t - 0.1;
        addPart(model, height > 0 ? partBox(0.026, height, 0.026) : Geometry::custom({}, {}), iron,
                {x, (t + 0.1) / 2, -0.19});
    }
    model.beam({-0.46, 0.45 - 0.46 * k, -0.19}, {0.46, 0.45 + 0.46 * k, -0.19}, 0.026, iron);
    model.beam({-0.46, 0.31 - 0.46 * k, -0.19}, {0.46, 0.31 + 0.46 * k, -0.19}, 0.026, iron);

    for (const double x : {-0.38, 0.38}) {
        addPart(model, Geometry::cylinder(0.045, 0.35), 0xA16337, {x, 0.29, 0.16});
        addPart(model, Geometry::cylinder(0.046, 0.016), 0xF4CA86, {x, 0.47, 0.16});
        addPart(model, Geometry::cylinder(0.05, 0.03), 0xDDAC59, {x, 0.42, 0.16});
        model.beam({x, 0.42, 0.16}, {0, 0.36, 0.16}, 0.016, 0xE4BB72);
    }

    // The finger board with its arrow pointing to +x.
    constexpr std::int64_t paint = 0xFFEDBF, nail = 0xD1A65E;
    addPart(model, partBox(0.36, 0.16, 0.035, 0.006), 0x774628, {0, 0.31, 0.17});
    model.beam({0.05, 0.263, 0.19}, {0.105, 0.31, 0.19}, 0.019, paint);
    addPart(model, Geometry::sphere(0.012), nail, {-0.15, 0.36, 0.188});
    model.beam({0.05, 0.357, 0.19}, {0.105, 0.31, 0.19}, 0.019, paint);
    addPart(model, Geometry::sphere(0.012), nail, {0.15, 0.36, 0.188});
    addPart(model, partBox(0.19, 0.018, 0.012, 0.0027), paint, {0, 0.31, 0.19});
    return model.node();
}

}  // namespace qv

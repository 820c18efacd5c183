#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "main/keepsakes/dioramas/food/PlatterParts.h"
#include "platform/scene/Path.h"

namespace qv {
namespace {

using scene::Geometry;
constexpr double pi = std::numbers::pi;
// The platter leans back by this much on its wedge.
constexpr double tilt = 0.31;

// A dark board with pale slats, a cheese cube, a folded slice and a ring of dots.
void tasting(Model& platter, std::int64_t accent) {
    addPart(platter, partBox(1, 0.075, 0.6, 0.006), 0x282325, {0, 0.0375, 0});
    for (int k = -4; k <= 4; ++k)
        addPart(platter, partBox(0.98, 0.006, 0.012, 0.0009), 0x928579, {0, 0.075, 0.062 * k});
    addPart(platter, partBox(0.19, 0.19, 0.19, 0.012), 0xFFCC73, {0.18, 0.17, -0.04},
            {.euler = {.y = -0.45}});
    addPart(platter, Geometry::sphere(0.122), accent, {-0.19, 0.116, 0},
            {.euler = {.y = 0.4}, .scale = {.x = 0.85, .y = 0.36, .z = 1.25}});
    platter.beam({-0.16, 0.111, 0.08}, {-0.119, 0.111, 0.18}, 0.06, accent);
    for (int k = 0; k < 12; ++k)
        addPart(platter, Geometry::sphere(0.007), 0xF49C72,
                {-0.19 + 0.066 * std::cos(k * pi / 6), 0.15, 0.066 * std::sin(k * pi / 6)});
}

// A walled tray with two skewers and eight glazed balls, each with three sauce strokes and
// three flakes.
void takoyaki(Model& platter, std::int64_t accent) {
    addPart(platter, partBox(1, 0.035, 0.55, 0.00525), 0xE5D3B5, {0, 0.0175, 0});
    for (const double m : {-1.0, 1.0}) {
        addPart(platter, partBox(1, 0.095, 0.022, 0.006), 0xFFECD1, {0, 0.075, 0.264 * m});
        addPart(platter, partBox(0.022, 0.095, 0.53, 0.006), 0xFFECD1, {0.489 * m, 0.075, 0});
        platter.beam({0.35 + 0.032 * m, 0.19, -0.12}, {0.444 + 0.032 * m, 0.47, -0.245}, 0.012,
                     0xF4C379);
    }
    for (int n = 0; n < 8; ++n) {
        const double x = -0.351 + 0.234 * (n % 4), z = n < 4 ? -0.12 : 0.12;
        const double yaw = n % 2 == 0 ? 0.38 : -0.38;
        addPart(platter, Geometry::sphere(0.116), 0xCE7021, {x, 0.151, z});
        addPart(platter, Geometry::sphere(0.109), 0x8E3D15, {x, 0.194, z}, {.scale = {.y = 0.72}});
        for (int d = -1; d <= 1; ++d) {
            addPart(platter, Geometry::sphere(0.099), 0xFFEFB5,
                    {x + 0.05 * d, 0.27 - 0.012 * std::abs(d), z},
                    {.euler = {.y = yaw}, .scale = {.x = 0.16, .y = 0.14, .z = 1}});
            addPart(platter, partBox(0.034, 0.014, 0.021, 0.0021), accent,
                    {x + 0.025 * d, 0.28, z + 0.02 * std::sin(n + d)});
        }
    }
}

// The pastry's outline, straight edge at the bottom (the front once laid flat).
scene::Path pastryOutline() {
    scene::Path path;
    path.flatness = 0.002;
    path.moveTo(-0.3, -0.29);
    path.lineTo(0.38, -0.29);
    path.cubicTo(0.04, -0.25, 0.16, 0.19, 0.38, 0.2);
    path.cubicTo(0.5, 0.39, -0.21, 0.32, -0.3, 0.26);
    path.cubicTo(-0.38, 0.15, -0.36, -0.15, -0.3, -0.29);
    path.close();
    return path;
}

// A striped board with four stacked layers of one outline and a spiral of sugar on top.
void pastry(const Model& platter, std::int64_t accent) {
    addPart(platter, partBox(1, 0.03, 0.78, 0.0045), 0xFFF8E6, {0, 0.015, 0});
    addPart(platter, partBox(0.16, 0.006, 0.78, 0.0009), 0x1044B9, {-0.405, 0.031, 0});
    struct Layer {
        double y, extrusion;
        std::int64_t color;
    };
    const scene::Path outline = pastryOutline();
    for (const Layer& layer : {Layer{0.104, 0.15, accent}, Layer{0.194, 0.04, 0xFFEBC1},
                               Layer{0.278, 0.14, accent}, Layer{0.352, 0.034, 0xFFDC92}}) {
        auto shape = Geometry::shape(outline, layer.extrusion);
        shape->as<scene::Shape>()->chamferRadius = 0.25 * layer.extrusion;
        addPart(platter, shape, layer.color, {0, layer.y, 0}, {.euler = {.x = -pi / 2}});
    }
    for (int t = 0; t < 56; ++t) {
        const double r = 0.19 * std::sqrt(t / 56.0);
        addPart(platter, Geometry::sphere(0.012), t % 4 == 0 ? 0xC48644 : 0xFFF7DA,
                {r * std::cos(2.4 * t) - 0.055, 0.365, r * std::sin(2.4 * t)});
    }
}

}  // namespace

// The kind's food on a platter stretched to the photo's depth, leaning back on a wooden wedge.
std::shared_ptr<scene::Node> PlatterFit::model() const {
    auto root = scene::Node::make();
    root->setName(title());
    if (!valid()) return root;

    Model platter(Finish::enamel, {});
    switch (kind_) {
        case Kind::tasting:
            tasting(platter, accent_);
            break;
        case Kind::takoyaki:
            takoyaki(platter, accent_);
            break;
        case Kind::pastry:
            pastry(platter, accent_);
            break;
        case Kind::bowls:
            food::detail::bowls(platter, accent_);
            break;
        case Kind::buns:
            food::detail::buns(platter, *bunColors_);
            break;
    }

    // Every kind reaches to F > 0 at the front, so the scale is defined.
    const double f = platter.node()->boundingBox().max.z;
    const double d = std::min(std::max(depth_, 1.8 * f), 2.2 * f);
    platter.node()->setScale({1, 1, d / (2 * f)});
    platter.node()->setEulerAngles({tilt, 0, 0});
    platter.node()->setPosition({0, 0.5 * d * std::sin(tilt) + 0.039, 0});
    root->addChild(platter.node());

    // The wedge's profile in its own x-y, turned so that it runs along x with the high edge at
    // the back: its top follows the platter's underside.
    const double w = 0.5 * d * std::cos(tilt);
    scene::Path wedge;
    wedge.moveTo(-w, 0);
    wedge.lineTo(w, 0);
    wedge.lineTo(w, d * std::sin(tilt) + 0.039);
    wedge.lineTo(-w, 0.039);
    wedge.close();
    auto stand = Geometry::shape(wedge, 1);
    stand->as<scene::Shape>()->chamferRadius = 0.008;
    addPart(Model(Finish::maple, {}), stand, 0x875134, {0, 0, 0},
            {.euler = {.y = pi / 2}, .parent = root});
    return root;
}

}  // namespace qv

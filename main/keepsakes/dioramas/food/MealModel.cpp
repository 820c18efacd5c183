#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/keepsakes/objects/FoodSculpture.h"
#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/food/MealDetail.h"
#include "main/keepsakes/dioramas/food/MealFit.h"

namespace qv {
namespace {

using scene::Geometry;
constexpr double pi = std::numbers::pi;
constexpr std::int64_t brassColor = 0xCC994D;

struct StandColors {
    std::int64_t frame, leg;
};

// How far a piece reaches from its centre in the direction `angle` of its own frame.
double reach(const MealFit::Portion& p, double angle) {
    return p.width * std::hypot(0.59 * std::cos(angle), 0.33 * std::sin(angle));
}

struct Foot {
    double y, z;
};

// One side of the stand at depth z of the tray: a cleat under the tray, then a foot bar and two
// legs from the ground up into that cleat. Returns where the cleat's underside lies in the
// root's space, which is how high the legs reach.
Foot mount(const Model& root, const Model& tray, double w, double d, double u, double z,
           StandColors colors) {
    addPart(tray, partBox(0.86 * w, 0.04, std::min(0.17 * d, 0.09), 0.006), colors.frame,
            {0, -0.018, z});
    const geo::Vec3d p = tray.node()->convertPosition({0, -0.02, z}, root.node().get());
    addPart(root, partBox(0.82 * w, 0.036, 0.095, 0.0054), colors.leg, {0, 0.018, p.z});
    for (const double s : {-1.0, 1.0})
        addPart(root, partBox(u, p.y, u), colors.leg, {0.31 * s * w, 0.5 * p.y, p.z});
    return {p.y, p.z};
}

// The stand under the tilted tray: two mounts, a pinned brace on each side from the front leg
// up to the back leg, and a cross bar between the back legs.
void support(const Model& root, const Model& tray, double w, double d, StandColors colors) {
    const double u = std::min({0.16 * d, 0.16 * w, 0.078});
    const Foot front = mount(root, tray, w, d, u, 0.37 * d, colors);
    const Foot back = mount(root, tray, w, d, u, -0.37 * d, colors);
    const double a = 0.64 * front.y, b = 0.79 * back.y;
    const double length = std::hypot(front.z - back.z, b - a);
    const double angle = -std::atan2(front.z - back.z, b - a);
    for (const double s : {-1.0, 1.0}) {
        const double x = 0.31 * s * w;
        addPart(root, partBox(0.74 * u, length, 0.62 * u, 0.005), colors.frame,
                {x, (a + b) / 2, (front.z + back.z) / 2}, {.euler = {.x = angle}});
        for (const Foot& pin : {Foot{a, front.z}, Foot{b, back.z}})
            addPart(root, Geometry::cylinder(0.3 * u, u + 0.012), brassColor, {x, pin.y, pin.z},
                    {.euler = {.z = pi / 2}});
    }
    addPart(root, partBox(0.62 * w, 0.7 * u, 0.7 * u, std::min(0.105 * u, 0.006)), colors.frame,
            {0, b, back.z});
}

// A skewered portion about one unit long: a slab with five grill marks between two rows of
// lumps, one lump of each row lighter.
std::shared_ptr<scene::Node> grillPiece(std::int64_t color) {
    const Model piece(Finish::glaze, {});
    addPart(piece, partBox(1, 0.235, 0.51, 0.114), color, {0, 0.1175, 0});
    constexpr double xs[] = {-0.32, -0.16, 0, 0.16, 0.32};
    constexpr std::int64_t light = 0xE8A376;
    for (int i = 0; i < 5; ++i) {
        const double x = xs[i];
        addPart(piece, partBox(0.045, 0.016, 0.288, 0.008), 0x692D19, {x, 0.234, 0},
                {.euler = {.y = 0.3 * x + 0.19}});
        const Axes scale{.x = 1.35, .y = 0.85 + 0.1 * std::cos(16 * x), .z = 1.1};
        addPart(piece, Geometry::sphere(0.11), i == 1 ? light : color, {x, 0.121, -0.156},
                {.scale = scale});
        addPart(piece, Geometry::sphere(0.11), i == 3 ? light : color, {x, 0.121, 0.156},
                {.scale = scale});
    }
    return piece.node();
}

}  // namespace

namespace food::detail {

NigiriLook nigiriLook(std::int64_t color, bool pair) {
    const double r = double(color >> 16), g = double((color >> 8) & 0xFF), b = double(color & 0xFF);
    if (g >= 171 && !pair) return {{float(r + 20), float(g + 15), float(b + 14)}, 0.47f};
    return {{float(1.04 * r), float(0.9 * g), float(0.92 * b)}, 0.53f};
}

}  // namespace food::detail

// A tray leaning back on a small stand, carrying a serving board with the sushi pieces or a
// charcoal grill with the skewered portions, each piece where the record places it.
std::shared_ptr<scene::Node> MealFit::model() const {
    const Model root(grill_ ? Finish::aluminum : Finish::maple, {{brassColor, Finish::brass}});
    root.node()->setName(grill_ ? "grillTray" : "nigiriTray");
    if (!valid()) return root.node();

    double across = 0, into = 0;
    for (const Portion& p : portions_) {
        across = std::max(across, reach(p, p.yaw) + std::abs(p.x));
        into = std::max(into, reach(p, p.yaw + pi / 2) + std::abs(p.z));
    }
    const double w = 2 * across + 0.15;
    const double d = std::max(2 * into + 0.15, 0.48 * w);

    const bool pair = !grill_ && portions_.size() == 2;
    const double tilt = grill_ ? 0.34 : pair ? 0.56 : 0.51;
    const Model tray(grill_ ? Finish::aluminum : Finish::glaze, {{brassColor, Finish::brass},
                                                                 {0x673720, Finish::maple},
                                                                 {0x814226, Finish::maple},
                                                                 {0x9F5B30, Finish::maple},
                                                                 {0xADDBDC, Finish::glass}});
    tray.node()->setEulerAngles({tilt, 0, 0});
    tray.node()->setPosition({0, std::sin(tilt) * d * 0.5 + 0.045, 0});
    root.node()->addChild(tray.node());

    support(root, tray, w, d,
            grill_ ? StandColors{0x605B57, 0x322E2A} : StandColors{0x673720, 0x552E20});
    const double top = grill_ ? food::detail::grate(tray, w, d)
                              : food::detail::platter(tray, w, d, pair, portions_);

    for (const Portion& p : portions_) {
        std::shared_ptr<scene::Node> piece;
        if (grill_) {
            piece = grillPiece(p.color);
        } else {
            const auto look = food::detail::nigiriLook(p.color, pair);
            piece = FoodSculpture::nigiri(look.fish, look.depth, true, 0, {0, 0, 0});
        }
        piece->setName("serving");
        piece->setPosition({p.x, top - piece->boundingBox().min.y * p.width, p.z});
        piece->setEulerAngles({0, p.yaw, 0});
        piece->setScale({p.width, p.width, p.width});
        tray.node()->addChild(piece);
    }
    return root.node();
}

}  // namespace qv

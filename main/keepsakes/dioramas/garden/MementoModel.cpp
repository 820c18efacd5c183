// The memento frame and the two kinds built from plain parts: the silver cans and the plush.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/keepsakes/dioramas/garden/MementoParts.h"
#include "platform/geometry/Numeric.h"

namespace qv {
namespace {

constexpr double pi = std::numbers::pi;

// The root's height factor by kind; the cards keep scale 1 and take their width from the
// aspect instead. Clamped NaN-safe, so any stored aspect gives a finite model.
std::optional<double> heightFactor(MementoFit::Kind kind, double aspect) {
    using Kind = MementoFit::Kind;
    switch (kind) {
        case Kind::cans:
            return geo::clampSafe(aspect, 0.85, 1.15);
        case Kind::plush:
            return geo::clampSafe(0.72 * aspect, 0.88, 1.12);
        case Kind::statue:
            return geo::clampSafe(aspect, 0.9, 1.12);
        case Kind::lamp:
            return geo::clampSafe(0.55 * aspect, 0.88, 1.12);
        case Kind::tag:
        case Kind::menu:
            break;
    }
    return std::nullopt;
}

}  // namespace

namespace memento {

void cans(Model& root, std::int64_t accent) {
    using scene::Geometry;
    for (const int s : {-1, 1}) {
        Model can(Finish::aluminum, {});
        can.ring(
            {{0, 0}, {0.18, 0}, {0.2, 0.035}, {0.2, 0.69}, {0.17, 0.74}, {0.17, 0.76}, {0, 0.76}},
            0xCDD5DF, 40);
        addPart(can, Geometry::torus(0.17, 0.009), 0x8895A5, {0, 0.76, 0});
        addPart(can, Geometry::torus(0.17, 0.009), 0x8895A5, {0, 0.01, 0});
        addPart(can, Geometry::torus(0.04, 0.012), 0x7C8693, {0, 0.77, 0.02},
                {.scale = {.z = 1.5}});
        can.ring({{0.199, 0.28}, {0.202, 0.28}, {0.202, 0.35}, {0.199, 0.35}}, 0x253449, 40);
        can.ring({{0.199, 0.235}, {0.202, 0.235}, {0.202, 0.25}, {0.199, 0.25}}, 0x902533, 40);
        // A five-petal blossom on the can's front, the petals pointing out from its centre.
        for (int k = 0; k < 5; ++k) {
            const double a = 2 * pi * k / 5;
            addPart(can, Geometry::cone(0, 0.058, 0.123), accent,
                    {0.056 * std::sin(a), 0.502 + 0.056 * std::cos(a), 0.199},
                    {.euler = {.z = -a}, .scale = {.z = 0.33}});
        }
        // The left can stands forward and taller.
        can.node()->setPosition({0.215 * s, 0, -0.085 * s});
        can.node()->setScale({1, 1 - 0.09 * s, 1});
        root.node()->addChild(can.node());
    }
}

void plush(Model& root, std::int64_t accent) {
    constexpr std::int64_t fur = 0xFFD85C;
    addEllipsoid(root, 0.244, 0.25, 0.21, fur, {0, 0.261, 0});
    addEllipsoid(root, 0.345, 0.312, 0.278, accent, {0, 0.65, 0});
    addEllipsoid(root, 0.239, 0.19, 0.156, fur, {0, 0.596, 0.157});
    for (const int s : {-1, 1}) {
        addEllipsoid(root, 0.105, 0.091, 0.143, fur, {0.16 * s, 0.091, 0.104});
        addEllipsoid(root, 0.068, 0.164, 0.081, fur, {0.25 * s, 0.387, 0}, {.z = -0.85 * s});
        addEllipsoid(root, 0.027, 0.038, 0.016, 0x2F2732, {0.097 * s, 0.605, 0.296});
        addEllipsoid(root, 0.009, 0.009, 0.006, 0xFFFFFF, {0.097 * s, 0.618, 0.311});
        addEllipsoid(root, 0.041, 0.023, 0.014, 0xE1776B, {0.151 * s, 0.553, 0.273});
        // A blossom above each eye.
        for (int k = 0; k < 5; ++k) {
            const double a = 2 * pi * k / 5;
            addEllipsoid(root, 0.027, 0.028, 0.036, 0xEA829D,
                         {0.199 * s + 0.04 * std::sin(a), 0.776 + 0.04 * std::cos(a), 0.202});
        }
        addEllipsoid(root, 0.024, 0.024, 0.022, 0xFFDB80, {0.199 * s, 0.776, 0.218});
    }
    addEllipsoid(root, 0.028, 0.018, 0.012, 0x9D4D47, {0, 0.546, 0.307});
}

}  // namespace memento

// No validity gate: the callers test valid() first, and the clamps keep every size finite for
// any record they might still pass.
std::shared_ptr<scene::Node> MementoFit::model() const {
    Model root(kind_ == Kind::cans ? Finish::aluminum : Finish::enamel, {});
    root.node()->setName(std::string(title(kind_)));
    switch (kind_) {
        case Kind::cans:
            memento::cans(root, accent_);
            break;
        case Kind::plush:
            memento::plush(root, accent_);
            break;
        case Kind::statue:
            memento::statue(root, accent_);
            break;
        case Kind::lamp:
            memento::lamp(root, accent_);
            break;
        case Kind::tag:
        case Kind::menu:
            memento::card(root, kind_ == Kind::tag, aspect_, accent_);
            break;
    }
    if (const auto f = heightFactor(kind_, aspect_)) root.node()->setScale({1, *f, 1});
    return root.node();
}

}  // namespace qv

// The memento figures: the crested sculpture on its plinth and the stained-glass lamp.
#include <cmath>
#include <numbers>

#include "main/keepsakes/dioramas/garden/MementoParts.h"

namespace qv::memento {
namespace {

constexpr double pi = std::numbers::pi;

}  // namespace

void statue(Model& root, std::int64_t accent) {
    constexpr std::int64_t hide = 0xE9A475;
    root.ring({{0, 0}, {0.32, 0}, {0.32, 0.06}, {0.29, 0.08}, {0, 0.08}}, 0x734131, 36);
    addEllipsoid(root, 0.236, 0.209, 0.218, hide, {0, 0.241, -0.045});
    addEllipsoid(root, 0.305, 0.274, 0.257, hide, {0, 0.504, 0});
    addEllipsoid(root, 0.266, 0.173, 0.195, 0xF0BE92, {0, 0.439, 0.199});
    for (const int s : {-1, 1}) {
        addEllipsoid(root, 0.018, 0.03, 0.015, 0x744035, {0.073 * s, 0.512, 0.368});
        addEllipsoid(root, 0.026, 0.039, 0.024, 0x2F2732, {0.113 * s, 0.593, 0.222});
        addEllipsoid(root, 0.123, 0.043, 0.062, hide, {0.148 * s, 0.652, 0.187}, {.z = 0.45 * s});
        addPart(root, scene::Geometry::cone(0.008, 0.08, 0.19), 0xFFDEB0, {0.24 * s, 0.715, 0},
                {.euler = {.z = -0.42 * s}});
    }
    // The crest: four lobes from the crown backward and down.
    for (int k = 0; k < 4; ++k)
        addEllipsoid(root, 0.079, 0.202 - 0.018 * k, 0.072, accent,
                     {0, 0.819 - 0.046 * k, -0.092 * k}, {.x = -0.63});
}

void lamp(Model& root, std::int64_t accent) {
    using scene::Geometry;
    constexpr std::int64_t bronze = 0x5C3F31;

    // A turned foot with four scrolls at its rim, under its own node with the brass finish.
    Model foot(Finish::brass, {});
    foot.ring(
        {{0, 0}, {0.34, 0}, {0.34, 0.035}, {0.3, 0.068}, {0.24, 0.085}, {0.14, 0.11}, {0, 0.11}},
        0x3B2D27, 36);
    for (int k = 0; k < 4; ++k) {
        Model scroll = foot.side(k);
        scroll.beam({0, 0.15, 0.04}, {0, 0.11, 0.24}, 0.048, bronze);
        addPart(scroll, Geometry::cylinder(0.052, 0.055), bronze, {0, 0.085, 0.255},
                {.euler = {.z = pi / 2}});
    }
    foot.ring({{0.06, 0.11}, {0.075, 0.22}, {0.16, 0.26}, {0.19, 0.29}, {0.055, 0.3}, {0, 0.3}},
              bronze, 24);
    root.node()->addChild(foot.node());

    // The stem bows left and slightly back into the globe.
    constexpr geo::Vec3d stem[] = {{0, 0.28, 0},
                                   {-0.07, 0.37, -0.02},
                                   {-0.15, 0.47, -0.03},
                                   {-0.14, 0.57, -0.02},
                                   {-0.05, 0.64, 0}};
    for (int k = 0; k < 4; ++k) root.beam(stem[k], stem[k + 1], 0.046, bronze);

    // The globe glows in its own colour; the beads and the ring glow faintly.
    const Model globe(Finish::glass, {});
    addPart(globe, Geometry::sphere(0.28), accent, {0, 0.69, 0.02},
            {.scale = {.x = 1.06, .y = 0.96, .z = 1.02}, .emission = accent});
    for (int k = 0; k < 6; ++k) {
        const double a = k * pi / 3;
        addPart(globe, Geometry::sphere(0.068), 0xF4E8C4,
                {0.26 * std::sin(a), 0.72 + 0.06 * std::cos(2 * a), 0.02 + 0.25 * std::cos(a)},
                {.euler = {.y = a}, .scale = {.x = 1, .y = 0.95, .z = 0.38}, .emission = 0x6B5C34});
    }
    addPart(globe, Geometry::torus(0.14, 0.038), 0xF4E8C4, {0.19, 0.68, 0.12},
            {.euler = {.x = 0.18, .y = 0.55, .z = pi / 2}, .emission = 0x5C4D2E});

    // The leading: six rings in the equator's plane, turned only about y, so together they
    // read as one thick band; then rings below, at and above the equator.
    const Model leading(Finish::aluminum, {});
    constexpr std::int64_t lead = 0x201C1F;
    const Axes across{.x = 1.06, .y = 1, .z = 1.02};
    for (int k = 0; k < 6; ++k)
        addPart(leading, Geometry::torus(0.286, 0.008), lead, {0, 0.69, 0.02},
                {.euler = {.y = k * pi / 6}, .scale = {.x = 1.06, .y = 0.96, .z = 1.02}});
    const double r = 0.286 * std::sqrt(1 - (0.11 / 0.27) * (0.11 / 0.27));
    addPart(leading, Geometry::torus(r, 0.008), lead, {0, 0.58, 0.02}, {.scale = across});
    addPart(leading, Geometry::torus(0.286, 0.008), lead, {0, 0.69, 0.02}, {.scale = across});
    addPart(leading, Geometry::torus(r, 0.008), lead, {0, 0.8, 0.02}, {.scale = across});

    root.node()->addChild(globe.node());
    root.node()->addChild(leading.node());
}

}  // namespace qv::memento

// The veranda suncatcher: a plank veranda with a row of trees behind a three-rail balustrade,
// a daybed as wide as the photo's subject with a cushion in its colour, and on it a dark stand
// whose hooked arm carries a cord of glass beads and a faceted crystal; rainbow spots lie on
// the cushion and a glint sits beside the crystal.
#include <algorithm>
#include <array>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"

namespace qv {

using namespace diorama;

namespace {

constexpr std::int64_t bark = 0x643523;   // trunks, posts and rails
constexpr std::int64_t frame = 0xB76B32;  // the daybed
constexpr std::int64_t rim = 0xD99548;    // its rim bars
constexpr std::int64_t stand = 0x251F23;  // the stand's foot and arm

// The stand's hooked arm, a cubic from the foot's left edge up and over to the crystal's cord.
geo::Vec3d arm(double t) {
    const double u = 1 - t;
    return {-0.18 * u * u * u - 1.04 * u * u * t + 0.27 * u * t * t + 0.09 * t * t * t,
            0.29 * u * u * u + 2.4 * u * u * t + 3.14 * u * t * t + 0.83 * t * t * t, 0.108};
}

}  // namespace

void VistaFit::buildSuncatcher(Model& model) const {
    const PartOptions foliage{.scale = {.x = 1, .y = 0.77, .z = 0.84}};
    for (int i = -4; i <= 4; ++i) {
        const int j = i + 4;
        const double h = 0.275 + 0.025 * (j % 3);
        const double x = 0.103 * i;
        addPart(model, partBox(0.99, 0.029, 0.077, 0.00435), i % 2 != 0 ? 0x624131 : 0x503528,
                {0, 0.08, 0.081 * i});
        addPart(model, cylinder(0.015, h), bark, {x, 0.09 + h / 2, -0.295});
        addPart(model, sphere(0.104, 10), i % 2 == 0 ? 0x50834A : 0x7D9B45, {x, h + 0.08, -0.291},
                foliage);
        addPart(model, sphere(0.089, 10), 0x416632, {x, 0.24, -0.277}, foliage);
        addPart(model, sphere(0.073, 10), i % 3 == 0 ? 0x739141 : 0x4E723C,
                {x + 0.029, 0.156, -0.291}, foliage);
    }
    for (double x : {-0.441, 0.0, 0.441}) {
        addPart(model, partBox(0.045, 0.33, 0.052, 0.006), bark, {x, 0.257, -0.166});
    }
    for (double y : {0.15, 0.285, 0.425}) {
        addPart(model, partBox(0.99, 0.034, 0.067, 0.0051), bark, {0, y, -0.141});
        addPart(model, partBox(0.994, 0.009, 0.073, 0.00135), 0xAD6938, {0, y + 0.02, -0.141});
    }

    // The daybed, centred on z = 0.108; the cushion's top is at y = 0.281.
    const double W = std::min(0.36 * bounds_.width() + 0.41, 0.74);
    addPart(model, partBox(W, 0.025, 0.395, 0.00375), frame, {0, 0.107, 0.108});
    addPart(model, partBox(0.072, 0.123, 0.395, 0.006), frame, {-(W - 0.072) / 2, 0.18, 0.108});
    addPart(model, partBox(0.072, 0.123, 0.395, 0.006), frame, {(W - 0.072) / 2, 0.18, 0.108});
    addPart(model, partBox(W, 0.048, 0.4, 0.006), frame, {0, 0.248, 0.108});
    addPart(model, partBox(W - 0.021, 0.014, 0.381, 0.0021), paint_, {0, 0.274, 0.108});
    addPart(model, partBox(W, 0.025, 0.016, 0.00375), rim, {0, 0.284, -0.086});
    addPart(model, partBox(0.017, 0.025, 0.38, 0.00375), rim, {-(W - 0.017) / 2, 0.284, 0.108});
    addPart(model, partBox(W, 0.025, 0.016, 0.00375), rim, {0, 0.284, 0.302});
    addPart(model, partBox(0.017, 0.025, 0.38, 0.00375), rim, {(W - 0.017) / 2, 0.284, 0.108});

    Model glass(Finish::glass, {});
    model.node()->addChild(glass.node());

    addPart(model, torus(0.113, 0.009), stand, {-0.067, 0.29, 0.108});
    // Thirty beams joined end to end; the last points straight down over the daybed.
    geo::Vec3d from = arm(0);
    for (int k = 1; k <= 30; ++k) {
        const geo::Vec3d to = arm(k / 30.0);
        model.beam(from, to, 0.014, stand);
        from = to;
    }
    model.beam({0.09, 0.83, 0.108}, {0.09, 0.656, 0.108}, 0.004, 0xB98952);

    for (int k = 0; k < 6; ++k) {
        const bool even = k % 2 == 0;
        addPart(glass, sphere(even ? 0.016 : 0.01), even ? 0xFFD9A4 : 0xD5C5FC,
                {0.09, 0.808 - 0.027 * k, 0.108});
    }
    {
        // A pointed gem 0.171 tall whose top holds the cord's end.
        Model crystal = glass.side(0);
        crystal.node()->setPosition({0.09, 0.583, 0.108});
        crystal.ring({{0, -0.09}, {0.069, -0.038}, {0.08, 0}, {0.052, 0.058}, {0, 0.081}}, 0xA8DAFA,
                     9);
    }
    constexpr std::array<std::int64_t, 5> rainbow{0xFFAF82, 0xFFEFA9, 0xC2EEE2, 0xA9CEFF, 0xBEA5FF};
    for (int k = 0; k < 5; ++k) {
        addPart(glass, sphere(0.007), rainbow[std::size_t(k)],
                {0.11 + 0.045 * k, 0.282, 0.201 - 0.018 * k}, {.emission = 0x48392E});
    }
    addPart(glass, sphere(0.015), 0xFFFFFF, {0.062, 0.607, 0.17}, {.emission = 0x999999});
}

}  // namespace qv

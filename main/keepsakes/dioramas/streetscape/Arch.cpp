// A gateway over a shopping street: two lamp-lit pillars with lattice posts, an arc of steel
// segments with bulbs, a name board with a hanging band, a medallion at the crown and a shop on
// each side, in front of the skyline blocks.
#include <array>
#include <cmath>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {
namespace {

constexpr std::array<std::int64_t, 5> beadColors{0xE03D70, 0x469BC3, 0xEBAD1D, 0x5AAE75, 0xA664BD};
constexpr double pi = std::numbers::pi;

}  // namespace

void StreetscapeFit::arch(Model& model) const {
    using street::baseTop;
    buildings(model);

    // The half span (also the arc's radius) and the pillar height above the base top.
    const double A = rise_ ? 0.16 * bounds_.size.width + 0.44 : 0.22 * bounds_.size.width + 0.3;
    const double T = rise_ ? 0.19 * *rise_ + 0.68 : 0.42 * bounds_.size.height + 0.62;
    std::array<double, 5> joint{};  // the lattice joints
    for (int k = 0; k < 5; ++k) joint[std::size_t(k)] = baseTop + k * T / 4;
    const double yc = T + A + 0.105;  // the medallion's centre
    const std::int64_t P = paint_;

    for (int m : {-1, 1}) {
        const double xp = A * m;
        addPart(model, partBox(0.052, T, 0.052), street::dark, {xp, T / 2 + baseTop, 0.045});
        for (std::size_t k = 0; k < 4; ++k) {
            // Zig-zag between the pillar's line (z = 0.17) and the post's (z = 0.045).
            const double z0 = k % 2 == 0 ? 0.17 : 0.045, z1 = k % 2 == 0 ? 0.045 : 0.17;
            model.beam({xp, joint[k], z0}, {xp, joint[k + 1], z1}, 0.026, street::steel);
        }
        addPart(model, partBox(0.1, T, 0.135), street::steel, {xp, T / 2 + baseTop, 0.22});
        addPart(model, partBox(0.16, 0.13, 0.18), street::dark, {xp, 0.18, 0.22});
        for (int n = 1; n <= 5; ++n) {
            addPart(model, scene::Geometry::sphere(0.021), street::cream,
                    {xp, n * T / 7 + 0.15, 0.286});
        }
        addPart(model, partBox(0.12, 0.46, 0.38), 0x865E53, {0.536 * m, 0.34, -0.02});
        addPart(model, partBox(0.16, 0.065, 0.4), P, {0.53 * m, 0.56, -0.02});
        addPart(model, partBox(0.034, 0.27, 0.35), 0xFFC571, {0.476 * m, 0.27, -0.02},
                {.emission = 0x5C2D01});
    }

    for (int k = -9; k <= 9; ++k) {
        const double theta = k * pi / 19;
        const double x = A * std::sin(theta);
        const double y = T + baseTop + A * std::cos(theta);
        const bool third = k % 3 == 0;
        addPart(model, partBox(0.102, 0.11, 0.13), street::steel, {x, y, 0.22},
                {.euler = {.z = -theta}});
        addPart(model, scene::Geometry::sphere(0.025), third ? P : street::cream, {x, y, 0.29});
        addPart(model, partBox(0.18 * A, 0.056, 0.05, 0.003), street::dark, {x, y, 0.045},
                {.euler = {.z = -theta}});
        if (third) addPart(model, partBox(0.039, 0.039, 0.147), street::steel, {x, y, 0.108});
    }

    addPart(model, partBox(2 * A, 0.18, 0.11), street::dark, {0, T, 0.22});
    addPart(model, partBox(2 * A - 0.04, 0.116, 0.13), P, {0, T, 0.22});
    for (int i = -3; i <= 3; ++i) {
        addPart(model, partBox(0.055, 0.074, 0.14), street::cream, {i * A / 4, T, 0.22});
    }

    // The medallion: discs and bezels stood up to face +z.
    const PartOptions upright{.euler = {.x = pi / 2}};
    addPart(model, scene::Geometry::cylinder(0.134, 0.038), street::dark, {0, yc, 0.028}, upright);
    addPart(model, scene::Geometry::torus(0.098, 0.015), street::brass, {0, yc, 0.01}, upright);
    for (int r = 0; r < 15; ++r) {
        const double a = 2 * pi * r / 15;
        addPart(model, scene::Geometry::sphere(0.042), beadColors[std::size_t(r % 5)],
                {0.169 * std::sin(a), yc + 0.169 * std::cos(a), 0.275});
    }
    addPart(model, scene::Geometry::cylinder(0.15, 0.1), street::dark, {0, yc, 0.29}, upright);
    addPart(model, scene::Geometry::torus(0.132, 0.014), street::brass, {0, yc, 0.342}, upright);
    addPart(model, scene::Geometry::sphere(0.106), street::brass, {0, yc, 0.34},
            {.scale = {.z = 0.34}});

    addPart(model, partBox(1.8 * A, 0.095, 0.065), P, {0, T - 0.15, 0.22});
    for (int m : {-1, 1}) {
        addPart(model, partBox(0.02, 0.075, 0.023), street::steel, {0.78 * A * m, T - 0.096, 0.22});
    }
}

}  // namespace qv

// The blossom tower: a white lattice tower with two observation decks on a round garden plinth,
// between a tall and a small cherry tree.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "platform/scene/Geometry.h"

namespace qv {

void GardenFit::blossomTower(Model& model, std::int64_t column, std::int64_t span) {
    constexpr double pi = std::numbers::pi;
    constexpr std::int64_t white = 0xE1E5DF;
    model.ring({{0, 0}, {0.53, 0}, {0.55, 0.033}, {0.53, 0.086}, {0, 0.086}}, 0x593520, 48);
    model.ring({{0.53, 0.08}, {0.53, 0.093}, {0, 0.093}}, 0xD5AE56, 48);
    model.ring({{0.516, 0.093}, {0.49, 0.132}, {0, 0.132}}, 0x858D81, 48);

    // The tower as one group under the root, sharing the garden's finishes: only its height
    // follows the measured tower.
    Model tower = model.side(0);
    tower.node()->setPosition({(double(column) - 48) / 360 + 0.055, 0.13, -0.158});
    tower.node()->setScale({1, std::min(double(span) / 125 + 0.78, 1.15), 1});
    tower.ring({{0.07, 0}, {0.032, 1.22}, {0, 1.22}}, 0x464B58, 20);

    // Eight ribs tapering from radius 0.199 at the ground to 0.044 at the top, ten levels each;
    // the braces zigzag, leaning forward on even levels and back on odd ones.
    auto point = [](int rib, int level) {
        const double a = rib * pi / 4;
        const double taper = 1 - level / 10.0;
        const double w = 0.155 * (taper * taper) + 0.044;
        return geo::Vec3d{w * std::sin(a), 0.118 * level, w * std::cos(a)};
    };
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 10; ++j) {
            tower.beam(point(i, j), point(i, j + 1), 0.015, white);
            tower.beam(point(i, j), point(i + 1, j), 0.009, 0x98A9B2);
            tower.beam(point(i, j), point(j % 2 == 0 ? i + 1 : i - 1, j + 1), 0.01, white);
        }
    }

    struct Deck {
        double height, radius;
    };
    for (const Deck deck : {Deck{0.82, 0.145}, Deck{1.106, 0.098}}) {
        const double C = deck.height, R = deck.radius;
        tower.ring({{0.045, C - 0.122}, {R, C - 0.036}, {R, C + 0.042}, {0.045, C + 0.052}}, white,
                   32);
        const double r = R + 0.002;
        for (const double y0 : {C - 0.024, C + 0.004}) {
            const double y1 = y0 + 0.021;
            auto corner = [&](int k, double y) {
                const double b = 2 * pi * k / 32;
                return geo::Vec3d{r * std::sin(b), y, r * std::cos(b)};
            };
            for (int k = 0; k < 32; ++k)
                tower.quad(corner(k, y0), corner(k + 1, y0), corner(k + 1, y1), corner(k, y1),
                           0x325258);
            tower.finishMesh();
        }
        addPart(tower, scene::Geometry::torus(R, 0.006), 0xD5AE56, {0, C + 0.035, 0});
    }
    tower.ring({{0.04, 1.15}, {0.028, 1.29}, {0.013, 1.3}, {0.009, 1.51}, {0, 1.52}}, white, 20);
    for (int k = 0; k < 5; ++k)
        addPart(tower, scene::Geometry::cylinder(0.018, 0.017), 0xB95747, {0, 1.32 + 0.038 * k, 0});

    sakura(model, -0.369, 0.13, 0.176, 1.24);
    sakura(model, 0.392, 0.13, 0.129, 0.66);
}

}  // namespace qv

// A cherry tree: a two-piece trunk leaning towards the scene's centre line, five branches of
// three twigs and three blossoms on stalks at every twig, cloned from three prototypes in
// three pinks.
#include <array>
#include <cmath>
#include <memory>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "platform/scene/Geometry.h"

namespace qv {

void GardenFit::sakura(Model& model, double x, double y, double z, double height) {
    constexpr std::int64_t bark = 0x634333;
    const double side = x < 0 ? -1 : 1;
    const geo::Vec3d foot{x, y, z};
    const geo::Vec3d p1{x + 0.046 * side, y + 0.36 * height, z + 0.026};
    const geo::Vec3d p2{x - 0.062 * side, y + 0.68 * height, z};
    model.beam(foot, p1, 0.06, bark);
    model.beam(p1, p2, 0.048, bark);

    // Models of their own without accents, so the centres stay enamel under any caller; never
    // shown themselves, only their clones.
    std::array<std::shared_ptr<scene::Node>, 3> prototypes;
    constexpr std::array<std::int64_t, 3> pinks{0xFFC4D2, 0xFFE2E8, 0xF796AE};
    for (std::size_t i = 0; i < prototypes.size(); ++i) {
        Model blossom(Finish::enamel, {});
        petals(blossom, pinks[i]);
        addPart(blossom, scene::Geometry::sphere(0.035), 0xFFC146, {0, 0, 0.021});
        prototypes[i] = blossom.node();
    }

    // The three blossoms of a twig: around it a third of a turn apart, rising and growing.
    struct Blossom {
        double turn, rise, scale, tilt;
    };
    constexpr Blossom blossoms[] = {
        {0, -0.04, 0.34, 0.48}, {2.09, 0, 0.404, -0.27}, {4.18, 0.04, 0.468, -1.02}};
    for (int m = 0; m < 5; ++m) {
        const double o = 1.29 * m;
        const geo::Vec3d& start = m == 3 ? p1 : p2;
        const geo::Vec3d E{start.x - (0.17 * std::cos(o) + 0.19) * side,
                           start.y + (0.1 * std::cos(o) + 0.19) * height,
                           start.z + 0.218 * std::sin(o)};
        model.beam(start, E, 0.025, bark);
        for (int j = 0; j < 3; ++j) {
            const double D = 2.1 * j + o;
            const geo::Vec3d T{E.x + 0.109 * std::cos(D), E.y - 0.066 * j, E.z + 0.1 * std::sin(D)};
            model.beam(E, T, 0.012, bark);
            for (int n = 0; n < 3; ++n) {
                const Blossom& b = blossoms[n];
                const double turn = D + b.turn;
                auto clone = prototypes[std::size_t((m + j + n) % 3)]->clone();
                clone->setScale({b.scale, b.scale, b.scale});
                clone->setPosition(
                    {T.x + 0.045 * std::sin(turn), T.y + b.rise, T.z + 0.045 * std::cos(turn)});
                clone->setEulerAngles({b.tilt, turn, D});
                model.beam(T, clone->position(), 0.009, bark);
                model.node()->addChild(clone);
            }
        }
    }
}

}  // namespace qv

// The cherry blossom every garden tree and vase shares: five cupped petals as a faceted mesh,
// each a 6 x 6 grid of quads with a deep pink base, a darker back and a rim between the two.
#include <cmath>
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "platform/geometry/Vector.h"

namespace qv {

void GardenFit::petals(Model& model, std::int64_t color) {
    constexpr double depth = 0.012;  // between the front and the back
    // On the packed value: no colour the gardens pass borrows between channels.
    const std::int64_t back = color - 0x101610;
    const geo::Vec3d behind{0, 0, -depth};
    double angle = 0;
    // Row i (0...6) along the petal, column j (-3...3) across it: the petal lies along +y
    // before it turns by `angle` about z, cupped towards +z, its tip notched.
    auto point = [&](int i, int j) {
        const double u = i / 6.0, v = j / 3.0;
        const double across = (0.058 * std::sin(2.56 * u) + 0.008) * v;
        double along = 0.136 * u + 0.011 - 0.012 * v * v;
        if (i == 6 && j == 0) along -= 0.018;
        const double lift = 0.12 * across + 0.044 * u * u + 0.017 * v * v;
        return geo::Vec3d{across * std::cos(angle) - along * std::sin(angle),
                          along * std::cos(angle) + across * std::sin(angle), lift};
    };
    // The wall along a border edge a-b, down to the back.
    auto rim = [&](const geo::Vec3d& a, const geo::Vec3d& b) {
        model.quad(b, a, a + behind, b + behind, color);
    };
    for (int b = 0; b < 5; ++b) {
        angle = 0.4 * std::numbers::pi * b;
        for (int i = 0; i < 6; ++i) {
            const std::int64_t front = i == 0 ? 0xBC3650 : i == 1 ? 0xFF8896 : color;
            for (int j = -3; j < 3; ++j) {
                const geo::Vec3d p00 = point(i, j), p01 = point(i, j + 1);
                const geo::Vec3d p11 = point(i + 1, j + 1), p10 = point(i + 1, j);
                model.quad(p00, p01, p11, p10, front);
                model.quad(p10 + behind, p11 + behind, p01 + behind, p00 + behind, back);
                if (i == 0) rim(p00, p01);
                if (i == 5) rim(p11, p10);
                if (j == -3) rim(p10, p00);
                if (j == 2) rim(p01, p11);
            }
        }
    }
    model.finishMesh();
}

}  // namespace qv

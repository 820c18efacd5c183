// A single-track mountain line climbing from the front to the back on a ballasted embankment,
// curving as the photo's track did, with a stone retaining wall and a fence on its left and an
// overhead-line mast whose lattice bracket carries the contact wire over the track's middle.
#include <algorithm>
#include <array>
#include <cmath>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {
namespace {

constexpr std::array<std::int64_t, 5> stones{0x716D65, 0x968D7C, 0x5C5B58, 0xB7AE99, 0x888781};
constexpr std::int64_t darkSteel = 0x414750;
constexpr int segments = 16;

}  // namespace

std::shared_ptr<scene::Node> StreetscapeFit::railway(Model& model) const {
    using geo::Vec3d;
    const std::int64_t P = paint_;
    double s = rise_ ? 0.04 + 0.055 * *rise_ : 0.095;  // the climb
    const double b = bend_ ? std::clamp(0.19 * *bend_, -0.126, 0.126) : 0.0;

    addPart(model, partBox(1.18, 0.085, 1.48), street::wood, {0, 0.0425, 0});
    addPart(model, partBox(1.16, 0.012, 1.46), street::brass, {0, 0.09, 0});
    constexpr double plateTop = 0.096;
    s = std::min(s, 0.13);

    // The centre line from the front (u = 0) to the back (u = 1), bending along a parabola.
    const auto line = [&](double u) -> Vec3d {
        return {(2 * u * u - 1) * b + 0.098, s * u + 0.148, 0.69 - 1.38 * u};
    };

    for (int i = 0; i < segments; ++i) {
        const double uc = (i + 0.5) / segments;
        const double u0 = double(i) / segments, u1 = double(i + 1) / segments;
        const Vec3d C = line(uc);

        addPart(model, partBox(1.13, C.y - plateTop, 0.087), 0x696863,
                {0, (C.y + plateTop) / 2, C.z});

        // The ballast is gathered for the whole line and drawn once, one mesh per stone colour.
        for (int m = 0; m < 44; ++m) {
            const double o = m < 22 ? -0.018 : 0.018;
            const int j = m < 22 ? m : m - 22;
            const double x = 0.043 * j - 0.361 + 0.012 * std::sin(double(44 * i + m));
            const double z = C.z + o + 0.01 * std::cos(double(220 * i + 5 * m));
            const Vec3d A{x, C.y + 0.011 + 0.003 * (m % 4), z};
            const double yb = C.y - 0.003;
            const Vec3d W{x - 0.026, yb, z}, S{x, yb, z + 0.023}, E{x + 0.023, yb, z},
                N{x, yb, z - 0.028};
            const std::int64_t color = stones[std::size_t((4 * i + 2 * m) % 5)];
            // (A, W, S), (A, S, E), then (A, E, N), (A, N, W).
            model.quad(A, W, S, E, color);
            model.quad(A, E, N, W, color);
        }

        // The track runs along (4 b u, 0, −1.38); a turn by yaw about y takes the sleeper's
        // long axis to (cos yaw, 0, −sin yaw), square to it for yaw = −atan(4 b u / 1.38).
        // The sleepers straighten over the last sixth of the run.
        const double yaw = -std::atan(4 * b * uc / 1.38) * std::min(1.0, 6 * (1 - uc));
        Model segment = model.side(0);
        segment.node()->setPosition(C);
        segment.node()->setEulerAngles({0, yaw, 0});
        addPart(segment, partBox(0.61, 0.033, 0.052), i % 4 == 0 ? 0x86543A : P, {0, 0.019, 0});

        const Vec3d from = line(u0), to = line(u1);
        for (int r : {-1, 1}) {
            const double side = 0.186 * r;
            addPart(segment, partBox(0.084, 0.012, 0.045), darkSteel, {side, 0.041, 0});
            for (double spike : {side - 0.031, side + 0.031}) {
                addPart(segment, scene::Geometry::cylinder(0.007, 0.013), street::steel,
                        {spike, 0.05, 0});
            }
            // The rails follow the true curve, in the diorama's own coordinates.
            model.beam({from.x + side, from.y + 0.06, from.z}, {to.x + side, to.y + 0.06, to.z},
                       0.028, 0x7E462D);
            model.beam({from.x + side, from.y + 0.083, from.z}, {to.x + side, to.y + 0.083, to.z},
                       0.022, street::steel);
        }
    }
    model.finishMesh();

    for (int k = 0; k <= 4; ++k) {
        for (int j = 0; j <= 7; ++j) {
            addPart(model, partBox(0.178 - 0.014 * k, 0.094, 0.17),
                    stones[std::size_t((2 * k + j) % 5)],
                    {-0.469 - 0.007 * k, 0.146 + 0.096 * k, 0.60375 - 0.1725 * j});
        }
    }
    addPart(model, partBox(0.126, 0.034, 1.39), 0xB6AB96, {-0.491, 0.593, 0});
    for (int k = -4; k <= 4; ++k) {
        addPart(model, partBox(0.017, 0.16, 0.017), 0x367D78, {-0.48, 0.69, 0.167 * k});
    }
    for (double y : {0.646, 0.702, 0.761}) {
        addPart(model, partBox(0.014, 0.012, 1.366), 0x367D78, {-0.48, y, 0});
    }
    addPart(model, scene::Geometry::cylinder(0.024, 0.96), darkSteel, {-0.327, 0.68, 0});
    addPart(model, partBox(0.093, 0.15, 0.093), 0xC6BDAA, {-0.327, 0.264, 0});
    for (double y : {0.36, 0.52, 0.68, 0.84, 0.96, 1.064}) {
        addPart(model, scene::Geometry::cylinder(0.03, 0.017), street::steel, {-0.327, y, 0});
    }
    for (double y : {0.96, 1.064}) {
        addPart(model, partBox(0.72, 0.018, 0.025), darkSteel, {0.024, y, 0});
    }
    constexpr std::array<double, 7> latticeX{-0.327, -0.211, -0.095, 0.021, 0.137, 0.253, 0.369};
    for (std::size_t n = 0; n + 1 < latticeX.size(); ++n) {
        const double y0 = n % 2 == 0 ? 0.96 : 1.064, y1 = n % 2 == 0 ? 1.064 : 0.96;
        model.beam({latticeX[n], y0, 0}, {latticeX[n + 1], y1, 0}, 0.012, darkSteel);
    }

    const double Xc = 0.098 - 0.5 * b;  // the track's middle
    for (double y : {0.944, 0.925, 0.906, 0.887}) {
        addPart(model, scene::Geometry::cylinder(0.021, 0.015), 0xD4E1D5, {Xc, y, 0});
    }
    addPart(model, partBox(0.009, 0.009, 1.38), darkSteel, {Xc, 0.878, 0});
    for (int q : {-1, 1}) {
        model.beam({Xc, 0.95, 0}, {Xc, 0.895, 0.677 * q}, 0.005, darkSteel);
        for (int n = 1; n <= 3; ++n) {
            const double f = 0.25 * n;
            const double h = 0.072 - 0.055 * f;
            addPart(model, partBox(0.005, h, 0.005), darkSteel, {Xc, 0.878 + h / 2, 0.677 * q * f});
        }
    }
    return model.node();
}

}  // namespace qv

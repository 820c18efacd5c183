// The gabled house of two structures: `veranda`, one wide house on a deck raised on stilts
// behind a hedge, and `lane`, four narrow shops facing each other across a paved lane, each as
// tall as one band of the photo's roofline. The glowing surfaces take the photo's colour.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {
namespace {

// Builds the gabled houses out of simple solids, beams and quads. Ground cover, paving or hedge,
// goes straight onto the model; then a loop gives each house its own child node and works out its
// size from the fitted bounds, rise and skyline. Wall and roof heights hang from the floor F and
// the eaves height Hb, so both are set before a house's first part. Both structures share the
// body, windows and roof code, while shopfronts are added only for the lane and the deck only for
// the veranda.
constexpr std::int64_t body = 0x773D25;
constexpr std::int64_t trim = 0x402C28;
constexpr std::int64_t timber = 0x69432E;  // sills, deck, corner posts, braces
constexpr std::int64_t railing = 0x8F5C34;
constexpr std::array<std::int64_t, 3> shrubColors{0x44532C, 0x657537, 0x879240};

// The skyline band each house follows, by house.
constexpr std::array<std::size_t, 4> bandsWithRise{2, 5, 0, 7};
constexpr std::array<std::size_t, 4> bandsWithoutRise{0, 7, 2, 5};

}  // namespace

void StreetscapeFit::houses(Model& model) const {
    using geo::Vec3d;
    const bool lane = structure_ == Structure::lane;
    const double width = bounds_.size.width;
    const std::int64_t P = paint_;

    if (lane) {
        // The remainder of a negative odd k is -1, so comparing with 0 alternates the tones on
        // both sides of the middle.
        for (int k = -4; k <= 4; ++k) {
            addPart(model, partBox(0.45, 0.014, 0.094), k % 2 == 0 ? 0xA49D91 : 0x95918D,
                    {0, 0.117, 0.1 * k});
        }
    } else {
        for (int m = 0; m <= 11; ++m) {
            addPart(model, scene::Geometry::sphere(0.114), shrubColors[std::size_t(m % 3)],
                    {0.098 * m - 0.54, 0.149, 0.36}, {.scale = {.y = m % 3 == 0 ? 1.13 : 0.76}});
        }
    }

    const double A = lane ? 0.16 : 0.15 * width + 0.35;  // half the house's width
    const int K = lane ? 4 : 11;                         // 2K + 1 ribs a slope
    // The veranda's floor lies just below the deck's top, 0.285 + 0.0325 = 0.3175, so no gap shows
    // between them.
    const double F = lane ? 0 : 0.31;                    // the body's floor
    const auto& bands = rise_ ? bandsWithRise : bandsWithoutRise;
    const int count = lane ? 4 : 1;

    for (int i = 0; i < count; ++i) {
        const bool even = i % 2 == 0;
        const bool back = i < 2;
        const double sigma = even ? 1 : -1;  // towards the lane's centre line
        double Hb;
        if (lane) {
            // The band tables reach index 7, so skyline_ must hold at least eight entries.
            const auto v = skyline_[bands[std::size_t(i)]];
            if (rise_) {
                // The skyline's height above the bottom of the bounds, as a share of their height,
                // times the rise. With maxY 1, height 0.8, v 48 and rise 1, t is 0.625 and Hb
                // 0.905; the clamp keeps Hb within 0.28 to 1.1.
                const double t = (bounds_.maxY() - double(v) / 96) / bounds_.size.height * *rise_;
                Hb = std::min(std::max(t, 0.0), 0.82) + 0.28;
            } else {
                Hb = 0.006 * double(80 - v) + 0.21;
            }
        } else {
            // A rise counts only up to 1.2, which caps Hb at 0.904; without one, a width of 0.5
            // gives 0.58.
            Hb = rise_ ? 0.32 * std::min(*rise_, 1.2) + 0.52 : 0.2 * width + 0.48;
        }
        const double D = Hb - F;
        const double M = (Hb + F) / 2;
        const double yw = F + 0.54 * D;

        Model house = model.side(0);
        house.node()->setPosition(lane ? Vec3d{even ? -0.41 : 0.41, 0.11, back ? -0.22 : 0.16}
                                       : Vec3d{0, 0.11, -0.05});

        if (lane) {
            const double s = sigma;
            addPart(house, partBox(0.026, 0.68 * Hb, 0.23), P, {0.16 * s, 0.37 * Hb, 0},
                    {.emission = 0x532102});
            addPart(house, partBox(0.11, 0.032, 0.33), street::dark, {0.2 * s, 0.75 * Hb, 0});
            addPart(house, partBox(0.028, 0.48 * Hb, 0.082), 0xB62827,
                    {0.241 * s, 0.68 * Hb, -0.116});
            for (int j = 0; j <= 2; ++j) {
                addPart(house, partBox(0.031, 0.016, 0.053), street::cream,
                        {0.241 * s, (0.58 + 0.1 * j) * Hb, -0.116});
            }
            addPart(house, partBox(0.021, 0.03, 0.021), street::dark,
                    {0.22 * s, 0.75 * Hb - 0.018, 0.09});
            addPart(house, scene::Geometry::sphere(0.046), 0xF04225,
                    {0.22 * s, 0.75 * Hb - 0.062, 0.09});
        }

        addPart(house, partBox(2 * A, D, 0.32), body, {0, M, 0});
        // r serves two axes: the end wall at x = A * r, and the long wall and roof slope on the z
        // side of r.
        for (int r : {-1, 1}) {
            // A lane shop's slope towards the other pair is shallower.
            const bool facing = lane && (back ? r == 1 : r == -1);
            // The slope's horizontal run. Back and front shops stand 0.38 apart in z, so two runs
            // of 0.168 leave 0.044 between them, where two of 0.248 would overlap.
            const double w = facing ? 0.168 : 0.248;
            const double phi = std::atan(0.13 / w);
            const double S = std::hypot(0.13, w);
            const double x = A * r;

            house.quad({x, Hb, -0.16}, {x, Hb, 0.16}, {x, Hb + 0.125, 0.018},
                       {x, Hb + 0.125, -0.018}, 0xE2BD8E);
            addPart(house, partBox(0.054, 0.029, 0.39), trim, {x, Hb, 0});
            // A lane shop has this window only at its outer end, because the other end carries the
            // shopfront.
            if (!lane || r == -sigma) {
                // Frame, pane and bars reach 0.011, 0.0185 and 0.028 past the wall, so each layer
                // shows in front of the one before.
                addPart(house, partBox(0.022, 0.54 * D, 0.216), trim, {x, yw, 0});
                addPart(house, partBox(0.013, 0.46 * D, 0.188), P, {(A + 0.012) * r, yw, 0},
                        {.emission = 0x482004});
                for (double z : {-0.05, 0.0, 0.05}) {
                    addPart(house, partBox(0.018, 0.5 * D, 0.013), trim, {(A + 0.019) * r, yw, z});
                }
                for (double y : {yw - 0.26 * D, yw + 0.26 * D}) {
                    addPart(house, partBox(0.064, 0.024, 0.25), timber, {(A + 0.022) * r, y, 0});
                }
                addPart(house, partBox(0.092, 0.03, 0.284), street::dark,
                        {(A + 0.033) * r, yw + 0.26 * D + 0.018, 0});
            }
            for (double y : {F + 0.025, M, Hb - 0.028}) {
                addPart(house, partBox(2 * A, 0.014, 0.04), trim, {0, y, 0.17 * r});
            }
            addPart(house, partBox(1.87 * A, 0.69 * D, 0.014), P, {0, M, 0.164 * r},
                    {.emission = 0x4F2306});
            for (int k = -3; k <= 3; ++k) {
                addPart(house, partBox(0.016, D, 0.025), trim, {k * A / 3, M, 0.175 * r});
            }
            addPart(house, partBox(2 * A + 0.1, 0.044, S, 0.007), street::dark,
                    {0, Hb + 0.066, 0.5 * w * r}, {.euler = {.x = r * phi}});
            // A cylinder stands along y, so the extra quarter turn lays it down the slope. The
            // ribs spread to A + 0.035 each way, inside the slab's A + 0.05.
            for (int j = -K; j <= K; ++j) {
                addPart(house, scene::Geometry::cylinder(0.015, S + 0.012), 0x43556A,
                        {j * (A + 0.035) / K, Hb + 0.091, (0.5 * w + 0.009) * r},
                        {.euler = {.x = r * phi + std::numbers::pi / 2}});
            }
            addPart(house, partBox(2 * A + 0.11, 0.028, 0.037), trim, {0, Hb - 0.007, w * r});
        }
        // One gable node for the house: both ends share its colour.
        house.finishMesh();
        addPart(house, partBox(2 * A + 0.16, 0.048, 0.067), street::dark, {0, Hb + 0.156, 0});

        if (lane) continue;
        for (int r : {-1, 1}) {
            addPart(house, partBox(0.047, 0.09, 0.073), street::dark,
                    {(A + 0.065) * r, Hb + 0.183, 0});
            addPart(house, partBox(0.03, 0.028, 0.63), railing, {0.54 * r, 0.44, 0.075});
            addPart(house, partBox(0.03, 0.15, 0.03), timber, {0.54 * r, 0.375, -0.23});
            house.beam({0.531 * r, 0.047, -0.2}, {0.531 * r, 0.258, 0.35}, 0.034, timber);
            for (double z : {-0.16, 0.03, 0.22}) {
                addPart(house, partBox(0.028, 0.13, 0.025), street::dark, {0.54 * r, 0.37, z});
            }
        }
        addPart(house, partBox(1.17, 0.065, 0.69), timber, {0, 0.285, 0.07});
        addPart(house, partBox(1.12, 0.028, 0.03), railing, {0, 0.44, -0.23});
        for (int k = -3; k <= 3; ++k) {
            for (double z : {-0.2, 0.35}) {
                // The stilts end at 0.27, inside the deck, whose underside is at 0.2525.
                addPart(house, partBox(0.046, 0.27, 0.046), 0x563622, {0.177 * k, 0.135, z});
            }
            addPart(house, partBox(0.027, 0.13, 0.027), street::dark, {0.18 * k, 0.37, 0.39});
            // At k = -3 and 3 a back post would coincide with the corner posts at x = 0.54, z =
            // -0.23.
            if (std::abs(k) <= 2) {
                addPart(house, partBox(0.027, 0.13, 0.027), street::dark, {0.18 * k, 0.37, -0.23});
            }
            if (k <= 2) {
                // The braces zig-zag between neighbouring back stilts.
                const double q = k % 2 == 0 ? 0.05 : 0.254;
                house.beam({0.177 * k, q, -0.2}, {0.177 * (k + 1), 0.304 - q, -0.2}, 0.028,
                           railing);
            }
        }
        addPart(house, partBox(1.16, 0.028, 0.036), railing, {0, 0.44, 0.39});
        addPart(house, partBox(1.12, 0.02, 0.031), railing, {0, 0.378, 0.39});
    }
}

}  // namespace qv

// Fourteen stone steps climbing from the front of a plinth to a retaining wall, with three
// handrails in the photo's colour and a gateway at the top, a terrace of stone blocks on the
// right, a white house with a standing-seam roof on the left and a blossom tree above the
// right. Only the flight's height follows the record's rise.
#include <algorithm>
#include <array>
#include <cmath>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {
namespace {

constexpr std::int64_t wall = 0x878481;
constexpr std::int64_t iron = 0x323846;
constexpr std::int64_t bark = 0x634839;
constexpr std::array<std::int64_t, 3> stoneColors{0x857A70, 0xA19484, 0x958E84};
constexpr std::array<std::int64_t, 3> blossomColors{0xEF9BAE, 0xFAD1CF, 0xF6B1C3};
constexpr double ground = 0.102;  // the top of the ground slab

}  // namespace

// The plan is fixed: every x and z is a constant. The rise acts through H, from which the step
// height s, the top level T and the eaves F follow, so anything standing on the flight must take
// its height from these or it will float or sink when H changes. Parts are added to the caller's
// model, whose node is returned.
std::shared_ptr<scene::Node> StreetscapeFit::staircase(Model& model) const {
    using geo::Vec3d;
    // With no rise the flight is 0.621 high, the same as for a rise of 0.3 (0.47 * 0.3 + 0.48).
    // The cap of 0.79 takes hold at a rise of about 0.66.
    const double H = std::min(rise_ ? 0.47 * *rise_ + 0.48 : 0.621, 0.79);  // the flight
    const double s = H / 14;                                                // one step's rise
    // Level with the top tread: treads are centred at g + 0.1 and 0.016 thick, so the last one,
    // with g = H, ends at H + 0.108.
    const double T = 0.108 + H;                                             // the top level
    const double F = T + 0.294;                                             // the house's eaves
    // Measured from the ground slab, so step 13 reaches exactly H.
    const auto stepHeight = [&](int A) { return (A + 1) * s; };
    // Centre of the step, from 0.52 at the front to -0.52 at the back. The blocks are 0.081 deep
    // on a pitch of 0.08, so neighbours overlap slightly and leave no slit.
    const auto stepDepth = [](int A) { return 0.52 - 0.08 * A; };
    const std::int64_t P = paint_;

    addPart(model, partBox(1.3, 0.08, 1.36), street::wood, {0, 0.04, 0});
    addPart(model, partBox(1.28, 0.022, 1.34), 0xBAB4AA, {0, 0.091, 0});

    for (int A = 0; A <= 13; ++A) {
        const double g = stepHeight(A), z = stepDepth(A);
        // A solid block down to the ground, hence centred at half its height.
        addPart(model, partBox(0.78, g, 0.081), 0x605D5C, {0, ground + g / 2, z});
        for (int k = -1; k <= 1; ++k) {
            // Three slabs of 0.258 on a pitch of 0.26 leave thin joints. They sink 0.01 into the
            // block and jut 0.006 beyond its front as a nosing.
            addPart(model, partBox(0.258, 0.016, 0.083), k == 0 ? 0xB1ACA3 : 0xAAA69F,
                    {0.26 * k, g + 0.1, z + 0.005});
        }
        for (int side : {-1, 1}) {
            // The side walls start at x = 0.39, exactly where the 0.78 wide steps end, and climb
            // with them.
            addPart(model, partBox(0.24, g + 0.065, 0.08), wall,
                    {0.51 * side, ground + (g + 0.065) / 2, z});
            addPart(model, partBox(0.057, 0.022, 0.081), 0xD0CABD, {0.41 * side, g + 0.17, z});
        }
    }

    addPart(model, partBox(1.26, H, 0.1), wall, {0, ground + H / 2, -0.61});
    addPart(model, partBox(1.26, 0.016, 0.1), 0xAAA69F, {0, T - 0.008, -0.61});

    for (double x : {-0.368, 0.0, 0.368}) {
        // Posts stand on every third step, and on step 13 as well so that the rails end at a post.
        for (int A : {0, 3, 6, 9, 12, 13}) {
            const double g = stepHeight(A), z = stepDepth(A);
            addPart(model, scene::Geometry::cylinder(0.011, 0.149), P, {x, 0.108 + g + 0.074, z});
            addPart(model, scene::Geometry::cylinder(0.021, 0.014), iron,
                    {x, 0.108 + g + 0.007, z});
        }
        for (double above : {0.075, 0.148}) {
            // Height and depth both grow evenly per step, so a straight beam from the first tread
            // to the last stays the same distance above each tread between them. The upper rail
            // meets the post tops.
            model.beam({x, 0.108 + s + above, 0.52}, {x, T + above, -0.52}, 0.019, P);
        }
    }

    for (double x : {-0.34, 0.34}) {
        addPart(model, partBox(0.028, 0.389, 0.028), iron, {x, T + 0.194, -0.61});
        addPart(model, partBox(0.058, 0.06, 0.058), wall, {x, T + 0.03, -0.61});
    }
    for (double y : {0.293, 0.372}) {
        addPart(model, partBox(0.728, 0.024, 0.029), iron, {0, T + y, -0.61});
    }

    // Five courses share the height H, less 0.004 each for the joint.
    const double d = H / 5 - 0.004;
    for (int c = 0; c <= 4; ++c) {
        // Column c holds c + 1 blocks, so the terrace steps up toward the back, one block in front
        // and five behind. The colour index c + r differs between touching blocks both along and
        // up.
        for (int r = 0; r <= c; ++r) {
            addPart(model, partBox(0.187, d, 0.217), stoneColors[std::size_t((c + r) % 3)],
                    {0.538, 0.19 + (r + 0.5) * H / 5, 0.414 - 0.222 * c});
        }
    }

    addPart(model, partBox(0.214, H + 0.09, 0.79), wall, {-0.526, ground + (H + 0.09) / 2, -0.207});
    // The white walls start at T + 0.067, a little below the top of the base at T + 0.084, and end
    // just inside the roof, so no gap opens at either joint.
    addPart(model, partBox(0.203, 0.23, 0.791), 0xEEE7D8, {-0.526, F - 0.113, -0.207});
    for (int m = -1; m <= 1; ++m) {
        const double z = -0.207 + 0.24 * m;
        addPart(model, partBox(0.017, 0.147, 0.159), iron, {-0.42, F - 0.116, z});
        for (double pane : {z - 0.035, z + 0.035}) {
            // The panes stand slightly proud of the frame, which shows between and around them.
            addPart(model, partBox(0.012, 0.123, 0.061), 0x7596A7, {-0.409, F - 0.116, pane});
        }
    }
    for (int j = 0; j <= 5; ++j) {
        const double y = F - 0.03 - 0.037 * j;
        addPart(model, partBox(0.19, 0.008, 0.01), 0xB8B0A2, {-0.526, y, 0.192});
        addPart(model, partBox(0.009, 0.008, 0.79), 0xB8B0A2, {-0.629, y, -0.207});
    }
    for (int m = -2; m <= 2; ++m) {
        addPart(model, partBox(0.012, H + 0.076, 0.022), 0xAAA296,
                {-0.635, H / 2 + 0.142, -0.207 + 0.173 * m});
    }

    for (int i = 1; i <= 5; ++i) {
        addPart(model, partBox(1.245, 0.008, 0.012), wall, {0, ground + i * H / 5, -0.661});
    }
    for (int m = 0; m <= 5; ++m) {
        addPart(model, partBox(0.19, 0.043, 0.03), 0xA69C8B, {-0.498 + 0.199 * m, 0.133, -0.66});
    }

    addPart(model, partBox(0.26, 0.038, 0.84), iron, {-0.512, F + 0.017, -0.207});
    for (int n = 0; n <= 14; ++n) {
        addPart(model, partBox(0.26, 0.013, 0.02), 0x4B5561, {-0.512, F + 0.04, 0.18 - 0.055 * n});
    }

    const Vec3d crotch{0.54, T + 0.22, -0.32};
    // The trunk starts 0.12 below the top level, inside the side wall, so its foot stays hidden
    // for flights from 0.48 to 0.79.
    model.beam({0.51, T - 0.12, -0.36}, crotch, 0.046, bark);
    const double Y = T + 0.334;  // the crown
    for (int b = 0; b <= 6; ++b) {
        // Turning 2.4 radians, about 137 degrees, per branch spreads the seven ends around the
        // crown without any two lining up.
        const double theta = 2.4 * b;
        const Vec3d end{0.526 + 0.103 * std::sin(theta), Y + 0.057 * std::sin(2 * theta),
                        -0.32 + 0.142 * std::cos(theta)};
        model.beam(crotch, end, 0.018, bark);
        for (int n = 0; n <= 4; ++n) {
            // A fifth of a full turn, so five blossoms ring each branch end. The small pale one
            // shares the angle but sits further out and higher.
            const double phi = 1.257 * n;
            addPart(model, scene::Geometry::sphere(0.044), blossomColors[std::size_t((b + n) % 3)],
                    end + Vec3d{0.052 * std::sin(phi), 0.024 * std::cos(2 * phi),
                                0.05 * std::cos(phi)});
            addPart(model, scene::Geometry::sphere(0.022), 0xFFE2E0,
                    end + Vec3d{0.076 * std::sin(phi), 0.033 * std::cos(2 * phi) + 0.012,
                                0.076 * std::cos(phi)});
        }
    }
    return model.node();
}

}  // namespace qv

// The skyline and sunset charms: a sky disc in a brass rim at the back of a ground slab, a sun or
// moon before it, and in front the detail's scene: lit shop fronts, hills with a village, or (for
// the skyline) seven towers, with a pedestrian crossing or an overhead-wire tram.
#include <cmath>
#include <numbers>
#include <optional>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

namespace {

constexpr double pi = std::numbers::pi;

// The walls stand on the slab's top at 0.192, so each centre lies half a height above that. The
// windows and the blocks over them keep the same heights for all five shops. The lowest wall,
// 0.266, ends at 0.458, just under the top of those blocks, so a lower shop would leave them above
// its wall.
void shopRow(Model& model, uint32_t trim) {
    constexpr double heights[] = {0.451, 0.319, 0.266, 0.491, 0.384};
    for (int L = -2; L <= 2; ++L) {
        const double x = 0.22 * L, h = heights[L + 2];
        addPart(model, partBox(0.21, h, 0.285), L % 2 != 0 ? 0x913E2E : trim,
                {x, h / 2 + 0.192, 0});
        addPart(model, partBox(0.236, 0.054, 0.353), trim, {x, h + 0.199, 0});
        for (int k = -1; k <= 1; ++k) {
            // The wall's front is at z 0.1425 and the window's at 0.156; set any deeper, it would
            // sink into the wall.
            addPart(model, partBox(0.041, 0.167, 0.016), cream, {x + 0.055 * k, 0.303, 0.148},
                    {.emission = 0x8A4100});
            addPart(model, partBox(0.071, 0.065, 0.096), k != 0 ? 0xED472C : cream,
                    {x + 0.071 * k, 0.429, 0.166});
        }
    }
}

void signposts(Model& model, uint32_t trim) {
    for (int s : {-1, 1}) {
        const double x = 0.45 * s;
        addPart(model, partBox(0.028, 0.651, 0.044), trim, {x, 0.502, 0.23});
        addPart(model, partBox(0.124, 0.338, 0.063), s < 0 ? 0xFF5053 : 0x349294,
                {x, 0.793, 0.218});
        // The marks reach z 0.256, ahead of both the post (0.252) and the board (0.2495), so
        // neither covers them.
        for (int k = -1; k <= 1; ++k) {
            addPart(model, partBox(0.053, 0.054, 0.008), cream, {x, 0.793 + 0.092 * k, 0.252});
        }
    }
}

void hills(Model& model, uint32_t trim) {
    const struct {
        double height, x;
        uint32_t color;
    } hills[] = {{0.46, 0.29, 0x4F708A},
                 {0.66, -0.13, trim},
                 {0.39, -0.32, 0x72978D},
                 {0.3, 0.09, 0x2E5152}};
    // The array order is also the depth order: each step of i moves a cone 0.057 forward, from z
    // -0.076 to 0.095, so swapping two entries changes which hill hides which.
    for (int i = 0; i < 4; ++i) {  // back to front
        const auto& hill = hills[i];
        addPart(model,
                scene::Geometry::make(scene::Cone{.topRadius = 0.035,
                                                  .bottomRadius = 0.32,
                                                  .height = hill.height,
                                                  .radialSegmentCount = 9}),
                hill.color, {hill.x, hill.height / 2 + 0.192, 0.057 * i - 0.076});
    }
}

void village(Model& model, uint32_t trim) {
    constexpr double heights[] = {0.18, 0.219, 0.14, 0.27, 0.32, 0.202, 0.17};
    for (int i = 0; i < 7; ++i) {
        // Roof and window are placed from the wall top, h + 0.192: the roof is centred on it and
        // the window hangs 0.069 below. Even the lowest house, 0.14, keeps its window clear of the
        // ground.
        const double x = 0.139 * (i - 3), h = heights[i];
        addPart(model, partBox(0.119, h, 0.103), cream, {x, h / 2 + 0.192, 0.229});
        addPart(model, partBox(0.13, 0.043, 0.119), 0xAB4232, {x, h + 0.192, 0.229});
        addPart(model, partBox(0.061, 0.052, 0.009), trim, {x, h + 0.123, 0.284});
    }
}

// Seven towers, each two bits of the accent taller or shorter, the tallest with ten levels and a
// spire above it.
void towers(Model& model, uint32_t accent, uint32_t trim, int tallest) {
    constexpr int base[] = {4, 7, 5, 6, 4, 7, 3};
    for (int G = 0; G < 7; ++G) {
        // The two bits give 0 to 3, so a tower gets its base less one up to its base plus two: an
        // accent of 0 gives 3 levels for a base of 4, 0xFFFFFF gives 6. The highest result is 9,
        // which keeps the ten-level tower the tallest. The last shift is 18, still inside a 24-bit
        // colour.
        const int levels = G == tallest ? 10 : base[G] + int((accent >> (3 * G)) & 3) - 1;
        const double x = 0.15 * (G - 3), H = 0.068 * levels + 0.048;
        const double z = G % 2 == 0 ? 0.054 : -0.013;
        addPart(model, partBox(0.144, H, 0.195), G % 2 == 0 ? trim : accent, {x, H / 2 + 0.19, z});
        addPart(model, partBox(0.123, 0.032, 0.137), brass, {x, H + 0.196, z});
        // One window strip per level, 0.068 apart, the same step that H is built from; changing
        // only one of the two would push strips past the roof or leave a blank wall. The sum G + w
        // makes the brass strips run diagonally.
        for (int w = 0; w < levels; ++w) {
            addPart(model, partBox(0.085, 0.024, 0.008), (G + w) % 3 == 0 ? brass : cream,
                    {x, 0.068 * w + 0.232, z + 0.1});
        }
    }
    // The fixed height fits ten levels only: that tower's cap ends at 0.94 and the spire runs from
    // about 0.915 to 1.066. The index must be 0 to 6, or the spire stands where there is no tower.
    addPart(model, cylinder(0.009, 0.151), trim, {0.15 * (tallest - 3), 0.99, 0});
}

void crossing(Model& model, uint32_t trim) {
    addPart(model, partBox(1.146, 0.062, 0.145), trim, {0, 0.21, 0.192});
    for (int k = -4; k <= 4; ++k) {
        // The stripes' lower face is at 0.2405 and the road's top at 0.241, so they sit slightly
        // sunk and show no gap.
        addPart(model, partBox(0.073, 0.015, 0.135), cream, {0.124 * k, 0.248, 0.192});
    }
    addPart(model, partBox(0.034, 0.675, 0.031), trim, {0.434, 0.551, 0.216});
    addPart(model, partBox(0.141, 0.342, 0.08), 0x171B24, {0.434, 0.755, 0.22});
    constexpr uint32_t lights[] = {0x25DB97, 0xE8AD53, 0xFF4531};  // bottom up
    for (int i = 0; i < 3; ++i) {
        addPart(model, sphere(0.042), lights[i], {0.434, 0.643 + 0.112 * i, 0.266});
    }
}

// The posts and the wire stand at z 0.063, behind the tram. The upper car, its windows and its red
// stripe share the offset -0.122 in x and have to be moved together.
void tram(Model& model, uint32_t trim) {
    for (int s : {-1, 1}) {
        addPart(model, partBox(0.022, 0.675, 0.033), trim, {0.528 * s, 0.523, 0.063});
        addPart(model, partBox(0.132, 0.022, 0.033), trim, {0.528 * s, 0.823, 0.063});
    }
    addPart(model, partBox(1.06, 0.009, 0.008), trim, {0, 0.828, 0.064});
    addPart(model, partBox(1.19, 0.111, 0.104), 0x477E66, {0, 0.306, 0.204});
    addPart(model, partBox(0.702, 0.128, 0.126), cream, {-0.122, 0.409, 0.203});
    for (int k = -2; k <= 2; ++k) {
        addPart(model, partBox(0.079, 0.055, 0.014), trim, {0.127 * k - 0.122, 0.426, 0.263});
    }
    addPart(model, partBox(0.705, 0.021, 0.009), 0xDA4827, {-0.122, 0.371, 0.269});
}

}  // namespace

void SceneCharm::landscape(Model& model) const {
    const bool sunset = kind == Kind::sunset;
    // A charm without an appearance and an appearance without a detail look alike but for the
    // sky weight, the orb's place and the tallest tower.
    std::optional<Detail> d;
    if (appearance) d = appearance->detail;
    const double c = appearance ? balanceShift(appearance->balance) : 0;
    const uint32_t trim = trimDark(shade);

    const uint32_t skyBase =
        d == Detail::shop ? (sunset ? 0xF79278 : 0x213B70) : (sunset ? 0xFFB881 : 0x88C3E7);
    // The disc's radius and sideways place depend on the detail; a crossing gets a smaller disc
    // moved to the right.
    double R = 0.55, x0 = 0;
    if (d == Detail::crossing) {
        R = 0.338;
        x0 = 0.145;
    } else if (d == Detail::shop) {
        R = 0.467;
    }
    // The disc's lowest point stays at 0.13 for every radius, below the slab's top at 0.1925, so
    // the disc never floats.
    const double cy = 0.13 + R;
    // An empty optional differs from every detail, so a charm without one gets the disc and,
    // below, the orb.
    if (d != Detail::street) {  // both faces turned to look towards +z
        const PartOptions facing{.euler = {.x = pi / 2}};
        addPart(model, cylinder(R, 0.08), brass, {x0, cy, -0.2}, facing);
        // The sky is 0.023 smaller than the rim and its front is 0.015 further forward, which
        // leaves a brass ring around it.
        addPart(model, cylinder(R - 0.023, 0.09), mix(skyBase, accent, appearance ? 18 : 38),
                {x0, cy, -0.19}, facing);
    }
    if (d != Detail::street && d != Detail::crossing) {
        const double x = !appearance ? 0.195 : d == Detail::shop ? 0.16 : 0.32 * c;
        // Outside the shop scenes a higher sky byte lifts the orb by up to 0.1: with R 0.55 it
        // goes from 0.89 at 0 to 0.99 at 255.
        const double y = d == Detail::shop
                             ? cy + 0.18
                             : cy + 0.21 + 0.1 * (appearance ? appearance->sky : 0) / 255.0;
        const double radius = !sunset ? 0.106 : d == Detail::shop ? 0.145 : 0.175;
        addPart(model, sphere(radius), sunset ? 0xFF5B29 : cream, {x, y, -0.125},
                {.scale = {.z = 0.4}});
    }
    addPart(model, partBox(1.14, 0.045, 0.54), mix(0x316B85, accent, 32), {0, 0.17, 0});

    if (d == Detail::shop) {
        shopRow(model, trim);
        if (!sunset) signposts(model, trim);
    } else if (sunset || d == Detail::hill) {
        // A sunset without shops gets the hills whatever its detail, so the towers below are
        // reached by the skyline alone.
        hills(model, trim);
        if (d == Detail::hill) village(model, trim);
    } else {
        // Halves of 2c go away from zero: balance 137 gives the fourth tower.
        towers(model, accent, trim, appearance ? 3 + int(std::lround(2 * c)) : 2);
        if (d == Detail::crossing) {
            crossing(model, trim);
        } else if (d == Detail::street) {
            tram(model, trim);
        }
    }
}

}  // namespace qv

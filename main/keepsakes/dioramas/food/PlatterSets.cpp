// The platter kinds built of turned shapes: two noodle sets, and six pan-fried buns in a tray.
#include <cmath>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/food/PlatterParts.h"

namespace qv::food::detail {

using scene::Geometry;

void bowls(const Model& platter, std::int64_t accent) {
    // Profile points are pairs of radius and height. This one starts and ends on the axis, which
    // closes the tray below and above; its top at 0.04 is the level on which everything else in
    // the set stands.
    const Model::Profile trayProfile{{0, 0}, {0.228, 0}, {0.25, 0.04}, {0, 0.04}};
    const Model::Profile bowlProfile{{0, 0},        {0.063, 0},    {0.068, 0.018}, {0.108, 0.096},
                                     {0.108, 0.11}, {0.101, 0.11}, {0.098, 0.092}, {0, 0.092}};
    // The filling lies just above the bowl's inner floor at 0.092, and its radius of 0.1 runs
    // slightly into the wall, so no gap shows around it.
    const Model::Profile fillingProfile{{0.1, 0.096}, {0, 0.096}};
    // The noodle bowl (rings of noodles, garnish on the broth) and the second bowl (a heap of
    // fried pieces, garnish on top).
    struct Bowl {
        std::int64_t body, rim, filling;
        bool noodles;
        double garnishY, z;
    };
    // Each set is built around its own origin and moved aside at the end. The sign s flips both x
    // and z of the parts, so the sets are half-turns of each other: the noodle bowl is at the
    // front on the left and at the back on the right.
    for (const double s : {-1.0, 1.0}) {
        Model set(Finish::glaze, {});
        set.ring(trayProfile, accent, 40);
        addPart(set, Geometry::torus(0.243, 0.008), 0x372120, {0, 0.04, 0});
        addPart(set, Geometry::cylinder(0.057, 0.042), 0xE8CB95, {-0.16 * s, 0.061, 0});
        for (int k = -1; k <= 1; ++k)
            addPart(set, partBox(0.016, 0.011, 0.067, 0.00165), k == -1 ? 0xBF2771 : 0xFFD823,
                    {-0.16 * s + 0.02 * k, 0.087, 0});
        for (const double x : {0.164 * s, 0.18 * s})
            addPart(set, partBox(0.009, 0.01, 0.252, 0.0015), 0xFFDC96, {x, 0.045, 0});

        for (const Bowl& b : {Bowl{0xF9FBFF, 0x2466B0, 0xA4541F, true, 0.11, -0.115 * s},
                              Bowl{0x4B2219, 0xDF4D31, 0xFFDA9C, false, 0.152, 0.115 * s}}) {
            Model bowl(Finish::glaze, {});
            bowl.ring(bowlProfile, b.body, 32);
            addPart(bowl, Geometry::torus(0.105, 0.006), b.rim, {0, 0.106, 0});
            bowl.ring(fillingProfile, b.filling, 20);
            // Steps of 2.4 radians, close to the golden angle, spread the seven pieces without
            // lining them up. The last sits at radius 0.06, so noodle rings and fried pieces alike
            // reach 0.098, inside the rim's 0.101.
            for (int h = 0; h < 7; ++h) {
                const double a = 2.4 * h, r = 0.01 * h;
                if (b.noodles)
                    addPart(bowl, Geometry::torus(0.032, 0.006), 0xFFE7AC,
                            {r * std::cos(a), 0.1, r * std::sin(a)});
                else
                    addPart(bowl, Geometry::sphere(0.038), h % 2 != 0 ? 0xF4B340 : 0xCF7525,
                            {r * std::cos(a), 0.117, r * std::sin(a)});
            }
            for (int k = -1; k <= 1; ++k)
                addPart(bowl, partBox(0.014, 0.013, 0.08, 0.00195), 0x69952F,
                        {0.023 * k, b.garnishY, 0});
            bowl.node()->setPosition({0.035 * s, 0.04, b.z});
            set.node()->addChild(bowl.node());
        }
        set.node()->setPosition({0.258 * s, 0, 0});
        platter.node()->addChild(set.node());
    }
}

// The order matches the one in which bunCandidate samples the photo, so its top row becomes the
// back row here. Colours past the sixth would land on the front row again; model() passes exactly
// six.
void buns(const Model& platter, const std::vector<std::int64_t>& colors) {
    constexpr std::int64_t white = 0xFFF9E9;
    addPart(platter, partBox(1, 0.032, 0.7, 0.0048), white, {0, 0.016, 0});
    for (const double m : {-1.0, 1.0}) {
        addPart(platter, partBox(1, 0.09, 0.023, 0.006), white, {0, 0.059, 0.338 * m});
        addPart(platter, partBox(0.023, 0.09, 0.66, 0.006), white, {0.488 * m, 0.059, 0});
        // The ribs are half sunk into the walls' outer faces. Those at the front reach z = 0.3565,
        // beyond the slab's 0.35, and so set the front extent that model() scales by.
        for (int j = -11; j <= 11; ++j)
            addPart(platter, partBox(0.015, 0.072, 0.013, 0.006), white,
                    {0.041 * j, 0.055, 0.35 * m});
        for (int j = -7; j <= 7; ++j)
            addPart(platter, partBox(0.013, 0.072, 0.015, 0.006), white,
                    {0.5 * m, 0.055, 0.041 * j});
    }

    const Model::Profile base{{0, 0}, {0.1, 0}, {0.125, 0.018}};
    // The dome starts at the very point where the base ends, so the two colours meet without a
    // gap.
    const Model::Profile dome{{0.125, 0.018}, {0.147, 0.075}, {0.145, 0.126}, {0.123, 0.17},
                              {0.085, 0.2},   {0.04, 0.213},  {0, 0.205}};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        Model bun(Finish::enamel, {});
        bun.ring(base, 0xAD531A, 36);
        bun.ring(dome, colors[i], 36);
        // Seeds, with an onion ring every fifth topping from the top.
        for (int h = 0; h < 13; ++h) {
            // Starting the angle at i turns the pattern by one radian from bun to bun. The radius
            // grows from 0.024 to 0.096 while the height below falls from about 0.216 to 0.198,
            // following the dome.
            const double a = double(i) + 2.4 * h, r = 0.024 + 0.006 * h;
            const geo::Vec3d at{r * std::cos(a), 0.217 - 2.1 * r * r, r * std::sin(a)};
            if (h % 5 != 0)
                addPart(bun, Geometry::sphere(0.006), 0xFFDF9B, at,
                        {.euler = {.y = a}, .scale = {.x = 1.6, .y = 0.7, .z = 0.85}});
            else
                addPart(bun, Geometry::torus(0.014, 0.004), 0x548437, at, {.euler = {.z = 0.21}});
        }
        // The column is converted before 1 is subtracted, as an unsigned 0 - 1 would wrap. Bun 4
        // gets x = 0 and z = 0.157, the middle of the front row.
        bun.node()->setPosition({0.312 * (double(i % 3) - 1), 0.032, i < 3 ? -0.157 : 0.157});
        platter.node()->addChild(bun.node());
    }
}

}  // namespace qv::food::detail

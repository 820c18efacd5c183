// Coin binoculars on a turned pedestal in the photo's colour: a coin box on the post, a yoke
// with two pivots and a tilted head with a sighting tube and two cream barrels, the objectives
// towards the back. The post follows the rise, or else the measured region's shape.
#include <array>
#include <cmath>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {

// Places the parts from H, the height where the straight post ends, and r, its radius, so they
// follow when either changes. The yoke is added to the model itself and stays upright, while the
// barrels are children of the tilted head and turn with it.
void StreetscapeFit::telescope(Model& model) const {
    using scene::Geometry;
    constexpr double pi = std::numbers::pi;
    // Valid bounds allow a shape of up to 25: a tall post, built as measured.
    const double t = rise_ ? *rise_ : bounds_.size.height / bounds_.size.width;
    // A rise of 1 gives 0.72. The smallest t, 0.04, gives 0.4512, which still keeps the lowest box
    // on the post, whose bottom is at H − 0.341, above the foot's rim.
    const double H = 0.44 + 0.28 * t;
    const double r = rise_ ? 0.091 : 0.12;
    const std::int64_t P = paint_;

    // Each pair is a radius and a height, listed from the floor up; starting and ending at radius
    // 0 closes the solid on its axis.
    model.ring({{0, 0},
                {0.32, 0},
                {0.32, 0.05},
                {0.23, 0.08},
                {r, 0.12},
                {r, H},
                {0.08, H + 0.03},
                {0, H + 0.03}},
               P, 20);
    // At radius 0.263 the foot's slope is about 0.069 high, so these bolts sit half sunk in it.
    for (int k = 0; k <= 7; ++k) {
        const double a = k * pi / 4;
        addPart(model, Geometry::cylinder(0.017, 0.023), street::steel,
                {0.263 * std::sin(a), 0.07, 0.263 * std::cos(a)});
    }
    addPart(model, partBox(0.138, 0.192, 0.035), street::brass, {0, H - 0.205, r - 0.004});
    // The back is layered outwards: this box's rear face is at −r − 0.018, where the steel panel
    // is centred, so half the panel's thickness stands proud. Moving one layer means moving those
    // behind it.
    addPart(model, partBox(0.143, 0.242, 0.056), street::dark, {0, H - 0.22, 0.01 - r});
    addPart(model, partBox(0.119, 0.213, 0.018), street::steel, {0, H - 0.22, -r - 0.018});
    addPart(model, partBox(0.055, 0.036, 0.025), street::brass, {0, H - 0.262, -r - 0.032});
    for (int j = 0; j <= 2; ++j) {
        addPart(model, partBox(0.083, 0.011, 0.012), street::dark,
                {0, H - 0.146 - 0.026 * j, -r - 0.03});
    }
    addPart(model, partBox(0.093, 0.022, 0.01), street::dark, {0, H - 0.17, r + 0.015});
    addPart(model, Geometry::cylinder(0.037, 0.028), street::steel, {0, H - 0.238, r + 0.023},
            {.euler = {.x = pi / 2}});
    for (double y : {0.12, H - 0.07, H}) {
        addPart(model, Geometry::cylinder(r + 0.009, 0.022), street::brass, {0, y, 0});
    }
    // The bar starts below the post's cap at H + 0.03, and the yoke arms start at its mid-height,
    // H + 0.045, so the joints are buried.
    addPart(model, partBox(0.54, 0.075, 0.14), P, {0, H + 0.045, 0});

    Model head = model.side(0);
    // This is the height of the yoke's pivots, so the head tilts about them; change both together.
    head.node()->setPosition({0, H + 0.23, 0});
    // About 15 degrees, raising the −z end, where the objectives are.
    head.node()->setEulerAngles({0.27, 0, 0});
    addPart(head, partBox(0.33, 0.16, 0.22), street::dark, {0, 0, 0});
    addPart(head, Geometry::cylinder(0.057, 0.104), street::brass, {0, 0.091, 0},
            {.euler = {.x = pi / 2}});
    for (double z : {-0.036, 0.0, 0.036}) {
        addPart(head, Geometry::torus(0.057, 0.006), street::dark, {0, 0.091, z},
                {.euler = {.x = pi / 2}});
    }

    for (int m : {-1, 1}) {
        addPart(model, partBox(0.052, 0.21, 0.13), P, {0.243 * m, H + 0.15, 0});
        addPart(model, Geometry::cylinder(0.048, 0.08), street::brass, {0.245 * m, H + 0.23, 0},
                {.euler = {.z = pi / 2}});
        addPart(model, Geometry::cylinder(0.028, 0.024), street::dark, {0.289 * m, H + 0.23, 0},
                {.euler = {.z = pi / 2}});

        // The barrel's y axis runs along the head's z, its objective end towards −z.
        Model barrel = head.side(0);
        barrel.node()->setPosition({0.116 * m, 0, 0});
        barrel.node()->setEulerAngles({pi / 2, 0, 0});
        barrel.ring({{0, -0.285},
                     {0.097, -0.285},
                     {0.11, -0.22},
                     {0.109, 0.06},
                     {0.072, 0.18},
                     {0.06, 0.19},
                     {0, 0.19}},
                    street::cream, 20);
        addPart(barrel, Geometry::cylinder(0.115, 0.033), street::steel, {0, -0.17, 0});
        addPart(barrel, Geometry::cylinder(0.095, 0.043), street::dark, {0, 0.152, 0});
        // The two barrel ends share this code; the sign of e picks the sizes and makes d and g
        // point outwards.
        for (double e : {-0.289, 0.214}) {
            const bool objective = e < 0;
            const double R = objective ? 0.104 : 0.068;
            const double d = objective ? -0.027 : 0.027;
            // This is 0.16 * R, signed. The flattened lens is about 0.164 * R thick at the
            // highlight's distance from the axis, so the small sphere is centred just under its
            // surface and shows as a glint.
            const double g = objective ? -0.01664 : 0.01088;
            addPart(barrel, Geometry::cylinder(R, 0.055), street::dark, {0, e, 0});
            addPart(barrel, Geometry::torus(0.78 * R, 0.006), street::steel, {0, e + d, 0});
            addPart(barrel, Geometry::sphere(0.7 * R), 0x215877, {0, e + d, 0},
                    {.scale = {.y = 0.29}});
            // The barrel's −z is the head's upward direction, so the glint lies on the upper part
            // of the lens.
            addPart(barrel, Geometry::sphere(0.1 * R), 0xD8F4FF, {-0.28 * R, e + d + g, -0.3 * R});
        }
    }
}

}  // namespace qv

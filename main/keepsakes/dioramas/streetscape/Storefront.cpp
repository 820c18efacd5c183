// A two-storey shop front at night on a plinth with a strip of road: roller shutters either side
// of a glowing door, two potted plants, a fascia with a lit name sign in the photo's colour, a
// balcony railing, upper windows that glow but the right one, and a dimly lit back. Only the
// sign's width follows the record's rise.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {
namespace {

constexpr std::int64_t masonry = 0x554F52;
constexpr std::int64_t frame = 0x303442;
constexpr std::int64_t timber = 0x69432E;

}  // namespace

// The building is fixed in size, and W reaches just the sign board, its face and the strokes on
// it. Parts are layered by depth: each detail is set slightly in front of the surface that carries
// it, or further back on the rear wall, because faces in one plane would flicker. Keep that order
// when moving a part.
std::shared_ptr<scene::Node> StreetscapeFit::storefront(Model& model) const {
    using scene::Geometry;
    // With no rise the sign is 0.4925 wide, as for a rise of 0.25. The cap of 0.79 is met at a
    // rise of about 0.56 and keeps the sign well inside the 1.294 wide fascia.
    const double W = std::min(rise_ ? 0.97 * *rise_ + 0.25 : 0.4925, 0.79);  // the sign

    addPart(model, partBox(1.42, 0.072, 1.07), timber, {0, 0.036, 0});
    addPart(model, partBox(1.4, 0.034, 1.05), 0x393A42, {0, 0.089, 0});
    addPart(model, partBox(1.39, 0.006, 0.033), 0xE7E3D7, {0, 0.108, 0.364});
    addPart(model, partBox(1.39, 0.042, 0.68), 0x877F77, {0, 0.127, -0.18});
    for (int k = -4; k <= 4; ++k) {
        // Nine kerb stones, 0.152 wide on a pitch of 0.154, rise 0.004 above the pavement and hide
        // its front edge.
        addPart(model, partBox(0.152, 0.046, 0.047), 0xB1AAA2, {0.154 * k, 0.129, 0.161});
    }
    // The block spans 0.148 to 0.98 in height, so it stands exactly on the pavement's top.
    addPart(model, partBox(1.28, 0.832, 0.365), masonry, {0, 0.564, -0.313});

    for (double p : {-0.597, 0.597}) {
        // The sign of p mirrors the side wall details, which lie just outside x = 0.64, the face
        // of the main block.
        const double s = p < 0 ? -1 : 1;
        addPart(model, partBox(0.083, 0.832, 0.165), masonry, {p, 0.564, -0.049});
        for (int k = 0; k <= 11; ++k) {
            addPart(model, partBox(0.006, 0.006, 0.515), frame,
                    {0.639 * s, 0.18 + 0.067 * k, -0.23});
        }
        addPart(model, Geometry::cylinder(0.012, 0.8), street::steel, {0.651 * s, 0.55, -0.426});
        for (double y : {0.26, 0.58, 0.87}) {
            addPart(model, partBox(0.036, 0.015, 0.041), frame, {0.65 * s, y, -0.426});
        }
        addPart(model, partBox(0.026, 0.13, 0.19), frame, {0.65 * s, 0.74, -0.175});
        for (int k = -2; k <= 2; ++k) {
            addPart(model, partBox(0.014, 0.014, 0.17), street::steel,
                    {0.664 * s, 0.74 + 0.022 * k, -0.175});
        }
    }

    for (double x : {-0.335, 0.335}) {
        addPart(model, partBox(0.435, 0.328, 0.039), frame, {x, 0.312, -0.114});
        for (int k = 0; k <= 15; ++k) {
            // Sixteen slats of 0.018 on a pitch of 0.02 let the dark frame show as thin lines
            // between them.
            addPart(model, partBox(0.422, 0.018, 0.025), street::steel,
                    {x, 0.161 + 0.02 * k, -0.085});
        }
        addPart(model, partBox(0.072, 0.012, 0.016), frame, {x, 0.221, -0.068});
    }

    addPart(model, partBox(0.196, 0.321, 0.028), timber, {0, 0.31, -0.119});
    // The emission makes the pane glow by itself, whatever light falls on the scene; the bars
    // added next stand in front and divide it.
    addPart(model, partBox(0.169, 0.223, 0.013), 0xFFCF83, {0, 0.333, -0.1},
            {.emission = 0x9C581F});
    for (int k = -2; k <= 2; ++k) {
        addPart(model, partBox(0.009, 0.23, 0.016), 0x634839, {0.032 * k, 0.333, -0.085});
    }

    for (double x : {-0.145, 0.16}) {
        addPart(model, Geometry::cylinder(0.039, 0.078), 0xD4C4AB, {x, 0.187, 0.042});
        addPart(model, Geometry::cylinder(0.046, 0.014), 0xF0DDC0, {x, 0.222, 0.042});
        for (int k = -2; k <= 2; ++k) {
            // Odd k gets the lighter green. The test is against zero because -1 % 2 is -1 in C++,
            // so comparing with 1 would miss the left leaf. Each leaf is a sphere stretched upward
            // and tilted by its k, up to about 45 degrees, which fans the plant out.
            addPart(model, Geometry::sphere(0.026), k % 2 != 0 ? 0x84A15C : 0x547854,
                    {x + 0.018 * k, 0.258, 0.042 + 0.02 * std::sin(double(k))},
                    {.euler = {.z = -0.39 * k}, .scale = {.y = 2.1}});
        }
    }

    for (int k = -1; k <= 1; ++k) {
        const double x = 0.362 * k;
        // The window on the +x side is unlit: bluish glass and a black emission.
        const bool dark = k == 1;
        addPart(model, partBox(0.304, 0.262, 0.03), frame, {x, 0.764, -0.118});
        for (double pane : {x - 0.073, x + 0.073}) {
            // Panes of 0.133 with centres 0.146 apart leave 0.013 of frame between them as a
            // mullion.
            addPart(model, partBox(0.133, 0.232, 0.021), dark ? 0x526379 : 0xF9BD78,
                    {pane, 0.764, -0.098}, {.emission = dark ? 0x000000 : 0x874A16});
        }
        addPart(model, partBox(0.298, 0.013, 0.015), frame, {x, 0.822, -0.082});
    }

    addPart(model, partBox(1.294, 0.142, 0.218), frame, {0, 0.54, -0.022});
    for (int k = -8; k <= 8; ++k) {
        for (double y : {0.494, 0.54, 0.586}) {
            // Tiles of 0.074 by 0.044 on a pitch of 0.076 by 0.046 leave joints of 0.002, through
            // which the darker fascia shows.
            addPart(model, partBox(0.074, 0.044, 0.02), masonry, {0.076 * k, y, 0.092});
        }
    }

    // The board is 0.034 wider than the sign face, a border of 0.017 at either end at every width.
    addPart(model, partBox(W + 0.034, 0.137, 0.046), timber, {0, 0.54, 0.117});
    addPart(model, partBox(W, 0.112, 0.024), paint_, {0, 0.54, 0.147}, {.emission = 0x393523});
    for (int h : {-1, 1}) {
        for (int j = -1; j <= 1; ++j) {
            // Lengths and offsets are shares of W, so the strokes keep their place as the sign
            // widens. The middle one runs from 0.128 W to 0.404 W, inside the sign's half width of
            // 0.5 W.
            addPart(model, partBox(j == 0 ? 0.276 * W : 0.194 * W, 0.009, 0.007), 0x43605C,
                    {0.266 * W * h, 0.54 + 0.023 * j, 0.162});
        }
    }
    // Cylinders stand upright, so a quarter turn about x makes the flat end face the viewer.
    addPart(model, Geometry::cylinder(0.037, 0.01), 0xB75D43, {0, 0.54, 0.164},
            {.euler = {.x = std::numbers::pi / 2}});

    for (int k = -12; k <= 12; ++k) {
        // The bars start at about 0.61, the fascia's top, which serves as the balcony floor.
        addPart(model, partBox(0.012, 0.145, 0.012), frame, {0.051 * k, 0.682, 0.073});
    }
    for (double y : {0.635, 0.758}) {
        addPart(model, partBox(1.256, 0.016, 0.018), frame, {0, y, 0.073});
    }
    addPart(model, partBox(1.327, 0.057, 0.59), frame, {0, 0.964, -0.214});
    addPart(model, partBox(1.29, 0.018, 0.55), masonry, {0, 1.0, -0.214});

    for (int k = 0; k <= 5; ++k) {
        // From here on the parts belong to the rear wall, whose face is at z = -0.4955, so a more
        // negative z means further out.
        addPart(model, partBox(1.275, 0.007, 0.009), frame, {0, 0.205 + 0.061 * k, -0.497});
    }
    addPart(model, partBox(0.233, 0.359, 0.022), frame, {0, 0.327, -0.503});
    addPart(model, partBox(0.206, 0.322, 0.014), 0x766E65, {0, 0.318, -0.518});
    addPart(model, partBox(0.027, 0.017, 0.011), street::brass, {0.073, 0.31, -0.528});
    addPart(model, partBox(1.285, 0.04, 0.047), 0x706961, {0, 0.565, -0.499});
    for (double x : {-0.39, 0.0, 0.39}) {
        addPart(model, partBox(0.25, 0.184, 0.024), frame, {x, 0.766, -0.499});
        for (double pane : {x - 0.057, x + 0.057}) {
            // The emission is much weaker than that of the front windows, so the back looks only
            // dimly lit.
            addPart(model, partBox(0.103, 0.157, 0.012), 0x9A8066, {pane, 0.766, -0.515},
                    {.emission = 0x483521});
        }
    }
    return model.node();
}

}  // namespace qv

// The memento cards: a shopping tag, or a dinner menu of two pages standing half open, on a
// two-tone stand. The aspect sets the card width, never the height.
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <span>

#include "main/keepsakes/dioramas/garden/MementoParts.h"
#include "platform/geometry/Numeric.h"

namespace qv::memento {

void card(Model& root, bool tag, double aspect, std::int64_t accent) {
    using scene::Geometry;
    constexpr double pi = std::numbers::pi;
    // NaN-safe: a NaN aspect gives the narrowest card, aspect 0 (an infinite ratio) the widest.
    const double w = geo::clampSafe((tag ? 0.88 : 0.4) / aspect, 0.34, 0.5);
    const double W = tag ? w : 2 * w;
    const double F = tag ? 0.84 : 0.78;
    const std::int64_t back = tag ? 0xA89265 : 0x64342E;

    addPart(root, partBox(W + 0.09, 0.09, 0.36, 0.006), 0x75452D, {0, 0.045, 0});
    addPart(root, partBox(W + 0.05, 0.015, 0.33, 0.00225), 0xD3A35A, {0, 0.096, 0});

    static constexpr int one[] = {0}, pair[] = {-1, 1};
    for (const int s : tag ? std::span<const int>(one) : std::span<const int>(pair)) {
        const Model page(Finish::enamel, {});
        const double x = w * s / 2;
        addPart(page, partBox(w, F, 0.06), back, {x, F / 2, 0});
        addPart(page, partBox(w - 0.025, F - 0.025, 0.018), accent, {x, F / 2, 0.035});
        for (int j = 0; j < 6; ++j) {
            const bool heading = j == 0 || j == 3;
            addPart(page,
                    heading ? partBox(0.4 * w, 0.021, 0.005) : partBox(0.68 * w, 0.009, 0.005),
                    heading ? 0x8F3930 : 0x2F2732, {x, 0.72 * F - 0.059 * j, 0.045});
        }
        if (tag) {
            addPart(page, Geometry::torus(0.036, 0.012), 0xA98039, {0, F - 0.09, 0.044},
                    {.euler = {.x = pi / 2}});
            addPart(page, Geometry::torus(0.105, 0.009), 0x75452D, {0, F + 0.017, 0},
                    {.euler = {.z = pi / 2}});
            // Every third bar of the barcode is wide, the first among them.
            for (int i = -7; i <= 7; ++i)
                addPart(page, partBox((i + 7) % 3 == 0 ? 0.014 : 0.007, 0.095, 0.005, 0.006),
                        0x2F2732, {0.017 * i, 0.15, 0.045});
        } else {
            addPart(page, Geometry::cylinder(0.047, 0.013), 0xA74E3D, {x, 0.117, 0.045},
                    {.euler = {.x = pi / 2}});
        }
        // The menu's pages hinge at the spine, their outer edges turned towards the viewer.
        page.node()->setEulerAngles({0, -0.31 * s, 0});
        page.node()->setPosition({0, 0.102, -0.067 * std::abs(s)});
        root.node()->addChild(page.node());
    }
}

}  // namespace qv::memento

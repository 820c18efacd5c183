// A wooden viewing deck looking over the skyline blocks: a view dial in the photo's colour in
// the middle, a glass balustrade at the back and glass railings on the sides; the front stays
// open. The lookout's harbour deck is this structure under another name.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {

void StreetscapeFit::terrace(Model& model) const {
    buildings(model);

    const double r = rise_ ? std::min(*rise_, 0.8) : bounds_.size.height;
    const double R = 0.135 * r + 0.17;  // the dial's radius
    const std::int64_t P = paint_;

    for (int i = -5; i <= 5; ++i) {
        addPart(model, partBox(0.106, 0.01, 0.58, 0.0015), i % 2 != 0 ? 0xC39E77 : street::wood,
                {0.11 * i, 0.115, 0.147});
    }

    addPart(model, scene::Geometry::cylinder(R, 0.026), P, {0, 0.125, 0.14});
    addPart(model, scene::Geometry::torus(R, 0.013), street::brass, {0, 0.14, 0.14});
    addPart(model, scene::Geometry::torus(0.71 * R, 0.01), street::cream, {0, 0.14, 0.14});
    for (int i = 0; i < 8; ++i) {
        // Each spoke is centred halfway along its ray from the dial's centre.
        const double L = i % 2 == 0 ? 0.43 * R : 0.25 * R;
        const double a = i * std::numbers::pi / 4;
        addPart(model, partBox(0.024, 0.012, 2 * L, 0.003), street::dark,
                {L * std::sin(a), 0.144, 0.14 + L * std::cos(a)}, {.euler = {.y = a}});
    }
    addPart(model, scene::Geometry::cylinder(0.05, 0.027), street::brass, {0, 0.149, 0.14});

    // Glass is the part's opacity, not its material's transparency.
    for (int i = -4; i <= 4; ++i) {
        addPart(model, partBox(0.022, 0.23, 0.025, 0.006), street::dark, {0.15 * i, 0.23, -0.143});
    }
    for (int i = -4; i <= 3; ++i) {
        addPart(model, partBox(0.135, 0.21, 0.016, 0.003), P, {(i + 0.5) * 0.15, 0.22, -0.143})
            ->setOpacity(0.36);
    }
    addPart(model, partBox(1.22, 0.026, 0.03, 0.0039), street::dark, {0, 0.345, -0.143});

    for (int s : {-1, 1}) {
        const double x = 0.6 * s;
        for (int n = 0; n <= 4; ++n) {
            addPart(model, partBox(0.025, 0.22, 0.021, 0.006), street::dark,
                    {x, 0.226, 0.145 * (n - 1)});
            if (n <= 3) {
                addPart(model, partBox(0.016, 0.21, 0.132, 0.003), P, {x, 0.22, 0.145 * n - 0.0725})
                    ->setOpacity(0.47);
            }
        }
        addPart(model, partBox(0.036, 0.025, 0.61, 0.00375), street::dark, {x, 0.34, 0.145});
    }
}

}  // namespace qv

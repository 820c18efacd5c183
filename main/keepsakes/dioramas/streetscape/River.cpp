// A river across the front in the photo's colour, a stone quay, a green bank and, lowered
// behind it, the skyline blocks. The record's rise sets the river's width; the bank takes the
// rest, and carries five trees when it is deep enough.
#include <algorithm>
#include <cmath>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {

void StreetscapeFit::river(Model& model) const {
    // Squashed to 80 % and raised so that their feet still meet the base top.
    Model blocks = model.side(0);
    blocks.node()->setScale({1, 0.8, 1});
    blocks.node()->setPosition({0, 0.023, 0});
    buildings(blocks);

    const double W = std::min(std::max(rise_.value_or(0.44), 0.25), 0.61);
    const double D = 0.65 - W;  // the bank, from z = −0.22 to the quay
    const double bank = D / 2 - 0.22;

    addPart(model, partBox(1.26, 0.032, W), paint_, {0, 0.13, 0.43 - W / 2});
    addPart(model, partBox(1.26, 0.075, D), 0x748451, {0, 0.151, bank});
    addPart(model, partBox(1.26, 0.095, 0.034), 0x766856, {0, 0.162, 0.419 - W});
    addPart(model, partBox(1.26, 0.013, 0.035), street::cream, {0, 0.213, 0.419 - W});
    for (int i = -5; i <= 5; ++i) {
        const double x = 0.111 * i;
        const double f = 0.39 + 0.21 * std::sin(4.0 * i);  // of the river's width, from its front
        addPart(model, partBox(0.079, 0.004, 0.009), 0xB9CFD1, {x, 0.147, 0.43 - f * W});
        if (D > 0.12 && i % 2 == 0) {
            addPart(model, partBox(0.022, 0.11, 0.022), 0x69432E, {x, 0.24, bank});
            addPart(model, scene::Geometry::sphere(0.076), (i & 2) != 0 ? 0xF0C6CA : 0x71904F,
                    {x, 0.327, bank});
        }
    }
}

}  // namespace qv

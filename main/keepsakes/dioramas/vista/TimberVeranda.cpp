// The timber veranda: an open pavilion on a low deck. Three posts on each long side carry
// plates, tie beams with king posts and a gable roof of two ribbed panels; low railings fill
// the bays, an X-braced balustrade closes the back and four lanterns glow under the eaves. The
// frame and roof are one group raised by the photo's height, which lengthens the posts only.
#include <cmath>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"

namespace qv {

using namespace diorama;

void PropFit::veranda(Model& model) const {
    const double r = heightToWidth_ ? clampSafe(*heightToWidth_ - 0.8, 0.0, 0.54) : 0;
    const double D = 0.15 + 0.23 * proportion_;  // roof pitch
    const double hk = 0.056 + 0.528 * std::sin(D);
    const double hp = 0.62 + r;

    Model raised = model.side(0);
    raised.node()->setPosition({0, r, 0});

    addPart(model, partBox(1.2, 0.075, 0.84, 0.006), 0xACA18B, {0, 0.0375, 0});
    for (int k = -4; k <= 4; ++k) {
        addPart(model, partBox(0.127, 0.031, 0.822, 0.00465), trim_, {0.13 * k, 0.09, 0});
    }

    // The knee braces hang under the root but include r, so they rise with the group.
    for (double x : {-0.48, 0.48}) {
        model.beam({x, r + 0.52, -0.325}, {x, r + 0.759, -0.1}, 0.045, trim_);
        model.beam({x, r + 0.52, 0.325}, {x, r + 0.759, 0.1}, 0.045, trim_);
        addPart(raised, partBox(0.048, hk, 0.05), paint_, {x, 0.778 + 0.264 * std::sin(D), 0});
    }

    for (double x : {-0.24, 0.24}) {
        addPart(model, partBox(0.43, 0.042, 0.04, 0.006), trim_, {x, 0.445, -0.325});
        for (double c : {x - 0.138, x, x + 0.138}) {
            model.beam({c - 0.063, 0.3, -0.325}, {c + 0.063, 0.44, -0.325}, 0.019, paint_);
            model.beam({c + 0.063, 0.3, -0.325}, {c - 0.063, 0.44, -0.325}, 0.019, paint_);
        }
    }

    for (int s : {-1, 1}) {
        const double zs = 0.325 * s, zl = 0.39 * s;
        for (double x : {-0.48, 0.0, 0.48}) {
            addPart(model, partBox(0.064, hp, 0.064), paint_, {x, 0.415 + r / 2, zs});
            addPart(model, partBox(0.092, 0.061, 0.092, 0.006), 0x756961, {x, 0.13, zs});
            addPart(raised, partBox(0.102, 0.068, 0.096, 0.006), trim_, {x, 0.71, zs});
        }
        addPart(raised, partBox(1.21, 0.062, 0.08, 0.006), paint_, {0, 0.712, zs});
        addPart(raised, partBox(1.18, 0.017, 0.087, 0.00255), trim_, {0, 0.68, zs});
        for (double x2 : {-0.24, 0.24}) {
            addPart(model, partBox(0.42, 0.041, 0.035, 0.006), trim_, {x2, 0.29, zs});
            for (int k = -2; k <= 2; ++k) {
                addPart(model, partBox(0.024, 0.172, 0.023, 0.006), paint_,
                        {x2 + 0.076 * k, 0.19, zs});
            }
            addPart(raised, cylinder(0.009, 0.084), prop::steel, {x2, 0.654, zl});
            addPart(raised, sphere(0.067), 0xE14324, {x2, 0.55, zl},
                    {.scale = {.y = 1.22}, .emission = 0x521003});
            addPart(raised, cylinder(0.037, 0.024), prop::steel, {x2, 0.472, zl});
            addPart(raised, cylinder(0.037, 0.024), prop::steel, {x2, 0.626, zl});
        }

        // The panel tilts down away from the ridge; the ribs, a further quarter turn, lie
        // along its slope.
        auto panel = addPart(raised, partBox(1.31, 0.073, 0.58, 0.014), prop::steel,
                             {0, 0.813 + 0.264 * std::sin(D), 0.264 * s * std::cos(D)},
                             {.euler = {.x = s * D}});
        for (int k = -7; k <= 7; ++k) {
            const geo::Vec3d& p = panel->position();
            addPart(raised, cylinder(0.015, 0.578), 0x526471, {0.09 * k, p.y + 0.04, p.z},
                    {.euler = {.x = s * D + pi / 2}});
        }
        addPart(raised, partBox(1.32, 0.065, 0.048, 0.006), trim_,
                {0, 0.817, 0.525 * s * std::cos(D)});
    }

    for (double x : {-0.48, 0.0, 0.48}) {
        addPart(raised, partBox(0.066, 0.05, 0.82, 0.006), trim_, {x, 0.759, 0});
    }
    addPart(raised, partBox(1.34, 0.065, 0.098, 0.006), trim_, {0, 0.828 + 0.528 * std::sin(D), 0});
}

}  // namespace qv

// The cableway tower: a tapering four-legged lattice pylon on a grey plinth; at its top two
// crossarms joined by a zig-zag truss carry on each side a train of five sheaves under a
// frame, a cable, a railing and a glowing lamp. Only the crossarm width follows the record.
#include <cmath>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"

namespace qv {

using namespace diorama;

void PropFit::tower(Model& model) const {
    const double p = proportion_;
    // A valid heightToWidth is at least 0.2, so the division stays finite.
    const double W =
        heightToWidth_ ? clampSafe((1 + 0.3 * p) / *heightToWidth_, 0.54, 1.05) : 0.48 + 0.57 * p;

    addPart(model, partBox(0.335, 0.085, 0.36, 0.025), 0xA8A5A0, {0, 0.0425, 0});

    for (int sx : {-1, 1}) {
        for (int sz : {-1, 1}) {
            const geo::Vec3d foot{0.085 * sx, 0.16, 0.098 * sz};
            addPart(model, partBox(0.075, 0.096, 0.079, 0.006), prop::steel,
                    {foot.x, 0.124, foot.z});
            addPart(model, partBox(0.079, 0.026, 0.083, 0.0039), 0xD95E2F, {foot.x, 0.147, foot.z});
            model.beam(foot, {0.035 * sx, 1.024, 0.062 * sz}, 0.029, paint_);
        }

        // The pass for sx = −1 builds the lower crossarm and the back handrail, the other the
        // upper crossarm and the front one; both lamps stand at the front.
        const double xs = 0.431 * W * sx;
        for (int k = -2; k <= 2; ++k) {
            addPart(model, cylinder(0.04, 0.038), trim_, {xs, 0.945, 0.088 * k},
                    {.euler = {.z = pi / 2}});
            addPart(model, cylinder(0.017, 0.05), prop::gilt, {xs, 0.945, 0.088 * k},
                    {.euler = {.z = pi / 2}});
        }
        addPart(model, partBox(0.016, 0.016, 1.1, 0.0024), trim_, {xs, 0.902, 0});
        addPart(model, partBox(W, 0.027, 0.19, 0.00405), paint_, {0, 1.088 + 0.064 * sx, 0});
        addPart(model, partBox(0.049, 0.1, 0.39, 0.006), paint_, {xs, 1.01, 0});
        addPart(model, partBox(W, 0.012, 0.012, 0.0018), trim_, {0, 1.247, 0.087 * sx});
        for (int m = -3; m <= 3; ++m) {
            addPart(model, partBox(0.012, 0.09, 0.012, 0.006), trim_,
                    {0.16 * W * m, 1.205, 0.087 * sx});
        }
        addPart(model, cylinder(0.026, 0.048), 0xFF4E22, {0.48 * W * sx, 1.276, 0.087},
                {.emission = 0x511405});
    }

    // Six levels between the legs' foot and top frames, girts on each level and diagonals that
    // zig-zag up each face.
    for (int i = 0; i < 6; ++i) {
        const double t = i / 6.0, t1 = (i + 1) / 6.0;
        const double hx = 0.085 - 0.05 * t, y = 0.16 + 0.864 * t, hz = 0.098 - 0.036 * t;
        const double hx1 = 0.085 - 0.05 * t1, y1 = 0.16 + 0.864 * t1, hz1 = 0.098 - 0.036 * t1;
        const double s = i % 2 == 0 ? -1 : 1;
        model.beam({-hx, y, -hz}, {hx, y, -hz}, 0.016, trim_);
        model.beam({-hx, y, -hz}, {-hx, y, hz}, 0.016, trim_);
        model.beam({s * hx, y, -hz}, {-s * hx1, y1, -hz1}, 0.014, paint_);
        model.beam({-hx, y, s * hz}, {-hx1, y1, -s * hz1}, 0.014, paint_);
        model.beam({-hx, y, hz}, {hx, y, hz}, 0.016, trim_);
        model.beam({hx, y, -hz}, {hx, y, hz}, 0.016, trim_);
        model.beam({s * hx, y, hz}, {-s * hx1, y1, hz1}, 0.014, paint_);
        model.beam({hx, y, s * hz}, {hx1, y1, -s * hz1}, 0.014, paint_);
    }

    // The truss between the crossarms: eight diagonals, each an eighth of the width.
    const double a = W / 8;
    const double theta = std::atan(a / 0.128);
    for (int j = 0; j < 8; ++j) {
        addPart(model, partBox(0.018, std::hypot(a, 0.128), 0.08, 0), paint_,
                {(j - 3.5) * a, 1.088, 0}, {.euler = {.z = j % 2 == 0 ? theta : -theta}});
    }
}

}  // namespace qv

// The window seat: a cushioned seat built in under a two-light window whose panes glow warmly,
// between two end panels with armrests, with a slatted apron, one or two back rows of diamond
// patches and buttons, and a small lamp hanging from the lintel. The window follows the
// record; the seat does not.
#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/PropDetail.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"

namespace qv {

using namespace diorama;

void PropFit::bench(Model& model) const {
    const double g = heightToWidth_ ? clampSafe(*heightToWidth_ - 0.8, 0.0, 0.56) : 0;
    const double H = 0.54 + 0.38 * proportion_ + g;  // window height
    const int n = detail::prop::backRows(H);

    addPart(model, partBox(1.25, H, 0.08), paint_, {0, 0.3 + H / 2, -0.24});

    for (int sx : {-1, 1}) {
        const double xw = 0.295 * sx, xe = 0.57 * sx;
        // The light, on the wall's back face and then its front face.
        for (int sz : {-1, 1}) {
            const double zp = -0.24 + 0.044 * sz, zb = -0.24 + 0.056 * sz;
            addPart(model, partBox(0.545, H - 0.075, 0.019), trim_, {xw, 0.3 + H / 2, zp},
                    {.emission = 0x2A1A09});
            for (int k = 1; k <= 4; ++k) {
                addPart(model, partBox(0.55, 0.016, 0.015, 0.0024), paint_,
                        {xw, 0.3 + k * H / 5, zb});
            }
            addPart(model, partBox(0.018, H - 0.074, 0.018), paint_, {xw, 0.3 + H / 2, zb});
        }
        addPart(model, partBox(0.075, 0.4, 0.54, 0.006), paint_, {xe, 0.2, 0});
        addPart(model, partBox(0.082, 0.032, 0.566, 0.0048), 0xA56131, {xe, 0.41, 0});
        addPart(model, partBox(0.074, H + 0.29, 0.077), paint_, {xe, (H + 0.29) / 2, -0.302});
        model.beam({0.57 * sx, 0.51, -0.339}, {0.33 * sx, 0.27, -0.339}, 0.045, paint_);
    }

    addPart(model, partBox(1.15, 0.078, 0.066, 0.006), paint_, {0, 0.27, -0.302});
    addPart(model, partBox(1.15, 0.051, 0.055, 0.006), paint_, {0, 0.09, -0.302});
    for (int k = -5; k <= 5; ++k) {
        addPart(model, partBox(0.064, 0.15, 0.02, 0.006), prop::wood, {0.096 * k, 0.176, -0.303});
    }
    addPart(model, partBox(1.11, 0.105, 0.48, 0.006), paint_, {0, 0.147, 0});
    addPart(model, partBox(1.06, 0.105, 0.413, 0.04), 0xB58457, {0, 0.247, 0.056});

    for (int m = 0; m < n; ++m) {
        const double y = 0.402 + 0.25 * m;
        addPart(model, partBox(1.04, 0.23, 0.068, 0.006), paint_, {0, y, -0.17});
        addPart(model, partBox(1.06, 0.23, 0.094, 0.036), 0x74948B, {0, y, -0.097});
        addPart(model, partBox(1.08, 0.027, 0.11, 0.00405), paint_, {0, y + 0.115, -0.097});
        for (int k = -4; k <= 4; ++k) {
            addPart(model, partBox(0.072, 0.072, 0.009, 0.004), k % 2 != 0 ? 0xEEE2C1 : 0xC28D74,
                    {0.113 * k, y, -0.047}, {.euler = {.z = pi / 4}});
            addPart(model, sphere(0.014), prop::gilt, {0.113 * k, y, -0.04});
        }
    }

    addPart(model, partBox(1.04, 0.014, 0.413, 0.006), prop::cream, {0, 0.245, 0.058});
    addPart(model, partBox(1.3, 0.048, 0.176, 0.006), paint_, {0, H + 0.314, -0.23});
    addPart(model, partBox(0.032, 0.018, 0.112, 0.0027), prop::gilt, {0.404, H + 0.314, -0.113});
    addPart(model, cylinder(0.009, 0.12), prop::gilt, {0.404, H + 0.256, -0.079});
    addPart(model, cylinder(0.058, 0.15), prop::gilt, {0.404, H + 0.166, -0.079});
    addPart(model, cylinder(0.054, 0.018), prop::cream, {0.404, H + 0.09, -0.079},
            {.emission = 0x784715});
}

}  // namespace qv

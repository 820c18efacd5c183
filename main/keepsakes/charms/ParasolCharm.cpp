// The parasol charm: a garden parasol on a brass base with a faceted canopy, and seating in front
// of its pole. The sky byte sets the gore count and lifts the rim; the balance tilts and droops it
// and, unless the detail is a tulip, picks the canopy colour and the seating.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"
#include "platform/geometry/Numeric.h"

namespace qv {

using namespace charm;

namespace {

struct Canopy {
    int gores = 16;
    double droop = 0;
    uint32_t color = 0xD82A41;
    double tilt = 0;
    double lift = 0;
};

}  // namespace

void SceneCharm::parasol(Model& model) const {
    const bool tulip = appearance && appearance->detail == Detail::tulip;
    // t is where the brightness sits: 0 centred, ±1 at 18 steps of balance.
    const double t = appearance ? (appearance->balance - 128) / 18.0 : 0;
    Canopy canopy;
    if (appearance) {
        const double sky = appearance->sky / 255.0;
        canopy.gores = sky > 0.2 ? 12 : 18;
        canopy.droop = std::min(t >= -1 && t < 1 ? 0.22 * std::abs(t) : 0.22, 0.19);
        canopy.color = tulip ? 0xFBAE21 : t > 0.65 ? 0xBD2547 : t > 0 ? 0x984B95 : 0x16887F;
        canopy.tilt = geo::clampSafe(t, -1.0, 1.0);
        canopy.lift = 0.133 * sky - 0.41 * canopy.droop;
    }
    const double radius = 0.63 - 0.53 * canopy.droop;
    const uint32_t trim = trimDark(shade);
    const uint32_t wood = mix(0x754527, accent, 20);

    addPart(model, cylinder(0.16, 0.065), brass, {0, 0.18, 0});
    addPart(model, cylinder(0.021, 1.02), trim, {0, 0.689, 0});
    addPart(model, sphere(0.046), brass, {0, 1.171, 0});

    // Gore 0 points to the front, the gores run towards +x; the tilt raises the rim on the right.
    const int n = canopy.gores;
    const uint32_t gores[] = {mix(canopy.color, accent, 26), mix(cream, accent, 17)};
    auto angle = [n](int v) { return 2 * std::numbers::pi * (v % n) / n; };
    auto inner = [&](int v) {
        const double a = angle(v);
        return geo::Vec3d{0.036 * std::sin(a), 1.148, 0.036 * std::cos(a)};
    };
    auto rim = [&](int v) {
        const double a = angle(v);
        return geo::Vec3d{radius * std::sin(a),
                          0.779 + canopy.lift + 0.109 * canopy.tilt * std::sin(a),
                          radius * std::cos(a)};
    };
    const geo::Vec3d foot{0, 0.039, 0};
    for (int v = 0; v < n; ++v) {
        model.quad(inner(v), inner(v + 1), rim(v + 1), rim(v), gores[v % 2]);
        model.quad(rim(v), rim(v + 1), rim(v + 1) - foot, rim(v) - foot, trim);
        addPart(model, sphere(0.018), brass, rim(v) - geo::Vec3d{0, 0.037, 0});
    }
    model.finishMesh();

    if (tulip) {  // a round table between two stools
        addPart(model, cylinder(0.274, 0.05), wood, {0, 0.445, 0});
        addPart(model, cylinder(0.056, 0.255), wood, {0, 0.303, 0});
        for (int s : {-1, 1}) {
            addPart(model, cylinder(0.117, 0.06), canopy.color, {0.416 * s, 0.321, 0});
            addPart(model, cylinder(0.041, 0.152), trim, {0.416 * s, 0.224, 0});
        }
        return;
    }
    const uint32_t bench = appearance ? mix(canopy.color, accent, 18) : mix(0xBC2432, accent, 19);
    addPart(model, partBox(0.75, 0.066, 0.29, 0.006), bench, {0, 0.366, 0.15});
    if (appearance && t >= 0.65) {
        for (double x : {-0.215, 0.215})
            addPart(model, cylinder(0.08, 0.09), cream, {x, 0.441, 0.144});
    } else if (appearance) {
        addPart(model, partBox(0.72, 0.082, 0.041, 0.006), wood, {0, 0.534, 0.018});
        for (int s : {-1, 1}) {
            addPart(model, partBox(0.04, 0.166, 0.04, 0.006), wood, {0.29 * s, 0.45, 0.016});
        }
    }
    for (double x : {-0.29, 0.29}) {
        addPart(model, partBox(0.06, 0.192, 0.24, 0.006), trim, {x, 0.243, 0.15});
    }
}

}  // namespace qv

// The balloons charm: a fan of five glossy party balloons on strings, alone or rising from behind
// a gift box (the celebration detail), or a hot-air balloon above the box, moved by the balance.
#include <cmath>

#include "main/modelkit/Finish.h"
#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

namespace {

void giftBox(Model& model, bool celebration) {
    addPart(model, partBox(0.363, 0.242, 0.321), celebration ? 0x287999 : 0xCB2C40, {0, 0.268, 0});
    addPart(model, partBox(0.404, 0.055, 0.352), brass, {0, 0.383, 0});
    addPart(model, partBox(0.067, 0.27, 0.357), cream, {0, 0.284, 0});
}

// Strings from (0, 0.15, 0) fanned out by `spread` per balloon, the outer ones shorter.
void partyBalloons(Model& model, double spread, uint32_t accent, uint32_t shade) {
    const uint32_t colors[] = {accent, brass, 0xF24939, cream, shade};
    for (int i = -2; i <= 2; ++i) {
        const double a = i * spread, L = 0.98 - 0.53 * std::abs(a);
        const double across = L * std::sin(a), up = L * std::cos(a);
        addPart(model, cylinder(0.008, L), brass, {across / 2, (up + 0.3) / 2, 0},
                {.euler = {.z = -a}});
        auto balloon =
            addPart(model, sphere(0.19), colors[i + 2],
                    {across, up + 0.15, i % 2 == 0 ? 0.075 : -0.12}, {.scale = {.y = 1.24}});
        Finish::glaze.apply(*balloon->geometry()->firstMaterial());
    }
}

void hotAirBalloon(Model& model, double x0, uint32_t accent) {
    addPart(model, sphere(0.38), accent, {x0, 0.877, 0}, {.scale = {.y = 1.102}});
    for (int k = -2; k <= 2; ++k) {  // on the envelope's front, around +z
        addPart(model, sphere(0.023), cream,
                {x0 + 0.38 * std::sin(0.504 * k), 0.888, 0.38 * std::cos(0.504 * k)});
    }
    addPart(model, cylinder(0.026, 0.139), brass, {x0, 0.455, 0});
}

}  // namespace

void SceneCharm::balloons(Model& model) const {
    if (!appearance) {
        partyBalloons(model, 0.28, accent, shade);
        return;
    }
    const bool celebration = appearance->detail == Detail::celebration;
    giftBox(model, celebration);
    if (celebration) {
        partyBalloons(model, 0.353, accent, shade);
    } else {
        hotAirBalloon(model, 0.109 * balanceShift(appearance->balance), accent);
    }
}

}  // namespace qv

// The sushi and roe charms: two pieces side by side on a serving board, a wasabi ball at the
// front right; leaves, chopsticks or a lemon slice by the detail.
#include <numbers>

#include "main/modelkit/Finish.h"
#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

namespace {

constexpr uint32_t kRice = 0xFFF4DD, kSeaweed = 0x1E322B;

// A rice block under a fish topping, or on the right under an omelette slice.
void toppedPiece(Model& model, int s, bool omelette, uint32_t accent) {
    const double x = 0.242 * s;
    addPart(model, partBox(0.36, 0.21, 0.37, 0.089), kRice, {x, 0.311, 0});
    if (omelette) {
        addPart(model, partBox(0.404, 0.158, 0.397, 0.045), 0xE8AD53, {x, 0.483, 0});
        addPart(model, partBox(0.126, 0.356, 0.41, 0.006), kSeaweed, {x, 0.389, 0});
        return;
    }
    const uint32_t topping = s < 0 ? mix(0xFF792E, accent, 18) : mix(0xD52824, accent, 18);
    addPart(model, partBox(0.419, 0.121, 0.45, 0.059), topping, {x, 0.45, 0});
    if (s < 0) {
        for (int k = -1; k <= 1; ++k) {
            addPart(model, partBox(0.021, 0.119, 0.44, 0.01), cream, {x + 0.083 * k, 0.455, 0.011},
                    {.euler = {.z = -0.39}});
        }
    } else {
        addPart(model, partBox(0.107, 0.311, 0.459, 0.006), kSeaweed, {x, 0.36, 0});
    }
}

// A seaweed wrap with a rice top and a dome of 21 glazed roe beads.
void roeCup(Model& model, int s, uint32_t accent) {
    const double x = 0.242 * s;
    addPart(model, cylinder(0.197, 0.287), 0x20312E, {x, 0.353, 0});
    addPart(model, cylinder(0.177, 0.03), cream, {x, 0.491, 0});
    const uint32_t beads[] = {mix(0xFF690F, accent, 15), mix(0xD92B13, accent, 15)};
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            const int r2 = i * i + j * j;
            if (r2 > 5) continue;
            auto bead = addPart(model, sphere(0.041), beads[(i + j) % 2 != 0],
                                {x + 0.063 * i, 0.586 - 0.011 * r2, 0.063 * j});
            Finish::glaze.apply(*bead->geometry()->firstMaterial());
        }
    }
}

}  // namespace

void SceneCharm::sushi(Model& model) const {
    const auto detail = appearance ? appearance->detail : std::nullopt;
    const bool chopsticks = detail == Detail::chopsticks;
    const bool salmon = detail == Detail::salmon;
    const bool leaves = kind == Kind::roe && appearance && !salmon;
    const uint32_t board = leaves ? 0xE4C9A0 : chopsticks ? 0x91542D : 0x262129;

    if (leaves) {  // fanned out behind the pieces, m = −3 leaning left
        for (int m = -3; m <= 3; ++m) {
            addPart(model, charm::cone(0.001, 0.066, 0.39), m % 2 != 0 ? 0x719747 : 0x417246,
                    {0.115 * m, 0.398, -0.195}, {.euler = {.z = -0.174 * m}, .scale = {.z = 0.31}});
        }
    }
    addPart(model, partBox(1.15, 0.06, 0.53, 0.006), board, {0, 0.178, 0});
    if (chopsticks) {  // behind the right piece, tops leaning right
        for (double x : {0.15, 0.15 + 0.075}) {
            addPart(model, cylinder(0.017, 0.92), 0xFAD68C, {x, 0.59, -0.204},
                    {.euler = {.z = -0.48}});
        }
    }
    for (int s : {-1, 1}) {
        if (kind == Kind::sushi || (s < 0 && salmon)) {
            toppedPiece(model, s, s > 0 && appearance && !chopsticks, accent);
        } else {
            roeCup(model, s, accent);
        }
    }
    if (salmon) {  // a lemon slice facing the front, its three lines marking six segments
        constexpr double pi = std::numbers::pi;
        addPart(model, cylinder(0.173, 0.041), 0xFFD151, {-0.418, 0.586, -0.136},
                {.euler = {.x = pi / 2}});
        for (double turn : {0.0, pi / 3, 2 * pi / 3}) {
            addPart(model, partBox(0.01, 0.31, 0.01, 0), cream, {-0.418, 0.586, -0.113},
                    {.euler = {.z = turn}});
        }
    }
    addPart(model, sphere(chopsticks ? 0.102 : 0.075), 0x91B342, {0.498, 0.262, 0.156});
}

}  // namespace qv

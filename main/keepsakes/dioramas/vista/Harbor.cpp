// The lakeside harbor: a glassy lake in the photo's colour with scattered glints, wooded hills
// as high as the photo's hillside with firs in front, a three-masted pleasure boat with two
// cabin tiers of lit windows, and a rowing boat at each boat the photo shows, moored with a
// post and a rope, except that the last of three or four is a red boat with a lantern.
#include <algorithm>
#include <unordered_map>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"

namespace qv {

using namespace diorama;

namespace {

constexpr std::int64_t tar = 0x382A24;    // masts, yards, rigging, window frames
constexpr std::int64_t brass = 0xE3AD57;  // brass on the big boat only

}  // namespace

void VistaFit::buildHarbor(Model& model) const {
    const auto& root = model.node();

    Model water(Finish::glass, {});
    root->addChild(water.node());
    // Its top, y = 0.108, is where both kinds of boat float.
    addPart(water, partBox(0.99, 0.042, 0.73, 0.006), paint_, {0, 0.087, 0});
    // Two modular steps scatter the glints without a random source.
    for (int e = 0; e < 25; ++e) {
        addPart(water, partBox(e % 3 == 0 ? 0.067 : 0.029, 0.002, 0.006, 0.0003),
                e % 4 == 0 ? 0xF5FFFF : 0x9BCBDF,
                {0.036 * (((13 * e) % 25) - 12), 0.109, 0.03 * ((7 * e) % 17) - 0.15});
    }

    // A higher hillside line in the photo (a smaller row) is a taller hill.
    for (std::size_t i = 0; i < profile_.size(); ++i) {
        const double x = 0.114 * double(i) - 0.399;
        const double h = std::max(0.44 - 0.007 * double(profile_[i]), 0.1);
        addPart(model, sphere(1), i % 2 == 0 ? 0x395853 : 0x42675B, {x, 0.11 + 0.42 * h, -0.275},
                {.scale = {.x = 0.105, .y = 0.58 * h, .z = 0.09}});
        for (int K = 0; K < 3; ++K) {
            const double Lk = h * (0.55 + 0.11 * double((i + std::size_t(K) + 2) % 3));
            addPart(model, cone(0, 0.036, Lk), K == 1 ? 0x244639 : 0x325749,
                    {x + 0.036 * (K - 1), 0.105 + Lk / 2, -0.203});
        }
    }

    Model boat(Finish::maple, {{brass, Finish::brass}});
    root->addChild(boat.node());
    boat.node()->setPosition({0.048, 0.108, -0.048});
    boat.node()->setEulerAngles({0, -0.13, 0});
    {
        // The round hull, squeezed into a long ellipse.
        Model hull = boat.side(0);
        hull.ring({{0, 0}, {0.233, 0}, {0.283, 0.062}, {0, 0.062}}, 0x432B24, 20);
        hull.ring({{0.274, 0.05}, {0.284, 0.05}, {0.29, 0.066}, {0, 0.066}}, 0x9A3925, 20);
        hull.node()->setScale({1, 1, 0.31});
    }
    for (int t = 0; t <= 1; ++t) {
        const double yt = 0.089 + 0.055 * t, wt = 0.418 - 0.079 * t;
        addPart(boat, partBox(wt, 0.049, 0.118, 0.006), t == 0 ? 0xF2D79A : 0x9A3925, {0, yt, 0});
        addPart(boat, partBox(wt + 0.032, 0.012, 0.148, 0.0018), tar, {0, yt + 0.027, 0});
        addPart(boat, partBox(wt + 0.036, 0.006, 0.15, 0.0009), brass, {0, yt + 0.022, 0});
        for (int s : {-1, 1}) {
            for (int k = -4; k <= 4; ++k) {
                addPart(boat, partBox(0.026, 0.034, 0.005, 0.0051), tar,
                        {k * wt / 9, yt, 0.06 * s});
                addPart(boat, partBox(0.016, 0.023, 0.006, 0.00345), 0xFFBD60,
                        {k * wt / 9, yt, 0.061 * s}, {.emission = 0x592803});
            }
        }
    }
    // The masts stand on the upper cabin's top, y = 0.17; yards grow longer downwards.
    for (int m = -1; m <= 1; ++m) {
        const double xm = 0.147 * m, Hm = m == 0 ? 0.558 : 0.47;
        addPart(boat, cylinder(0.008, Hm - 0.17), tar, {xm, (Hm + 0.17) / 2, 0});
        for (int o = 0; o < 3; ++o) {
            const double y = Hm - 0.065 - 0.076 * o;
            addPart(boat, partBox(0.012, 0.011, 0.135 + 0.044 * o, 0.00165), tar, {xm, y, 0});
            addPart(boat, cylinder(0.013, 0.014), brass, {xm, y, 0});
        }
        boat.beam({xm, Hm - 0.056, 0}, {xm - 0.046, 0.123, -0.071}, 0.003, tar);
        boat.beam({xm, Hm - 0.056, 0}, {xm + 0.046, 0.123, 0.071}, 0.003, tar);
        addPart(boat, sphere(0.011), brass, {xm, Hm, 0});
        addPart(boat, partBox(0.063, 0.029, 0.005, 0.00435), 0xD74729, {xm - 0.031, Hm - 0.021, 0});
    }
    // Rigging from the middle mast over the side masts to bow and stern; the wakes lie in the
    // water's unturned space.
    for (int s : {-1, 1}) {
        boat.beam({0, 0.543, 0}, {0.147 * s, 0.457, 0}, 0.003, tar);
        boat.beam({0.147 * s, 0.457, 0}, {0.26 * s, 0.061, 0}, 0.003, tar);
        addPart(water, partBox(0.22, 0.003, 0.01, 0.00045), 0xD2EBF3,
                {-0.31, 0.11, s < 0 ? -0.188 : 0.014});
    }

    if (!boats_) return;
    const std::size_t n = boats_->size();
    for (std::size_t w = 0; w < n; ++w) {
        const double fx = (*boats_)[w].x - 0.5, fz = (*boats_)[w].y - 0.5;
        const bool red = w >= 2 && w == n - 1;
        // Every rowing boat lies between the big boat and the viewer, lower points of the
        // photo nearer the viewer.
        const double zw = std::min(std::max(0.89 * fz + 0.135, 0.135), 0.295);
        Model rowing = model.side(0);
        rowing.node()->setPosition({0.83 * fx, 0.108, zw});
        rowing.node()->setEulerAngles({0, w % 2 == 0 ? -0.25 : 0.34, 0});
        rowing.ring(
            {{0, 0}, {0.058, 0}, {0.082, 0.035}, {0.074, 0.039}, {0.062, 0.016}, {0, 0.016}},
            red ? 0xD53B26 : 0x34465A, 20);
        rowing.node()->setScale({1, 1, 0.49});
        for (double x : {-0.03, 0.03}) {
            addPart(rowing, partBox(0.019, 0.008, 0.128, 0.0012), 0xF3C588, {x, 0.036, 0});
        }
        if (red) {
            // Through the frame's hook, so the cap is maple like the rest of the boat.
            addPart(rowing, cylinder(0.012, 0.048), 0xE1472F, {0.055, 0.06, 0});
            addPart(rowing, sphere(0.019), 0xE1472F, {0.055, 0.088, 0});
            addPart(rowing, partBox(0.023, 0.009, 0.022, 0.00135), brass, {0.076, 0.086, 0});
        } else {
            addPart(model, cylinder(0.009, 0.065), tar, {0.83 * fx - 0.073, 0.14, zw + 0.048});
            model.beam({0.83 * fx - 0.072, 0.16, zw + 0.048}, {0.83 * fx - 0.04, 0.146, zw}, 0.004,
                       0xE4C894);
        }
    }
}

}  // namespace qv

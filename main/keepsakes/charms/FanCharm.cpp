// The fan charm: an open folding fan standing on its pivot, its pleated leaf in four bands, ribs
// along every second fold, blossoms on the paper and, with an appearance, a tassel at one end.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double pivotY = 0.19;

// Directions are angles from straight up, positive towards +x.
geo::Vec3d along(double b, double r, double z) {
    return {r * std::sin(b), pivotY + r * std::cos(b), z};
}

struct Leaf {
    double halfSpread;  // radians from vertical to each end
    int segments;
    uint32_t paper;
    int blossoms;
    std::optional<double> tassel;  // the end's direction
};

Leaf leafOf(uint32_t accent, const std::optional<SceneCharm::Appearance>& look) {
    if (!look) {
        return {.halfSpread = 0.96 + (accent % 29) / 100.0,
                .segments = 20,
                .paper = mix(cream, accent, 56),
                .blossoms = 5,
                .tassel = std::nullopt};
    }
    const double s = look->sky / 255.0;
    const double h = 0.73 + 0.61 * s;
    uint32_t paper;
    if (s > 0.6) {
        paper = mix(accent, look->balance < 128 ? 0x24548B : 0x93EEE1, 54);
    } else if (s > 0.36) {
        paper = mix(0xB33751, accent, 22);
    } else {
        paper = look->saturation >= 27 ? 0xF59E9B : 0xFFEFD1;
    }
    return {.halfSpread = h,
            .segments = s > 0.6 ? 16 : 24,
            .paper = paper,
            .blossoms = std::clamp(look->saturation / 6, 2, 7),
            .tassel = look->balance > 128 ? -h : h};
}

// Five petals pointing away from the centre, then the brass centre.
void blossom(Model& model, double l, double radius, uint32_t petals) {
    const geo::Vec3d c = along(l, radius, 0);
    for (int j = 0; j < 5; ++j) {
        const double p = l + 2 * pi * j / 5;
        addPart(model, sphere(0.047), petals,
                {c.x + 0.055 * std::sin(p), c.y + 0.055 * std::cos(p), 0.055},
                {.euler = {.z = -p}, .scale = {.x = 0.72, .y = 1.18, .z = 0.34}});
    }
    addPart(model, sphere(0.023), brass, {c.x, c.y, 0.075});
}

void tassel(Model& model, double beta) {
    const geo::Vec3d t = along(beta, 0.8, 0.065 * 0.8);
    const double cord = std::min(t.y - 0.294, 0.36);
    addPart(model, cylinder(0.009, cord), brass, {t.x, t.y - cord / 2, t.z});
    addPart(model, sphere(0.032), brass, {t.x, t.y - cord, t.z});
    addPart(model, charm::cone(0.019, 0.046, 0.119), 0xBA253D, {t.x, t.y - cord - 0.072, t.z});
}

}  // namespace

void SceneCharm::fan(Model& model) const {
    const Leaf leaf = leafOf(accent, appearance);
    const double H = leaf.halfSpread;
    const int e = leaf.segments;
    auto fold = [&](int k) { return (2.0 * k / e - 1) * H; };
    // Even folds stand forward, odd ones back: the pleats.
    auto onFold = [&](int k, double r) {
        return along(fold(k), r, (k % 2 == 0 ? 0.065 : -0.065) * r);
    };

    const struct {
        double r0, r1;
        uint32_t color;
    } bands[] = {{0.29, 0.31, brass},
                 {0.31, 0.77, leaf.paper},
                 {0.77, 0.79, brass},
                 {0.79, 0.82, trimDark(shade)}};
    for (int o = 0; o < e; ++o) {
        for (const auto& band : bands) {
            model.quad(onFold(o, band.r0), onFold(o + 1, band.r0), onFold(o + 1, band.r1),
                       onFold(o, band.r1), band.color);
        }
    }
    model.finishMesh();

    for (int k = 0; k <= e; k += 2) {  // tipped forward to follow the front folds
        const geo::Vec3d t = along(fold(k), 0.79, 0.065 * 0.79);
        addPart(model, cylinder(0.009, 0.79), 0x985533, {t.x / 2, (t.y + pivotY) / 2, t.z / 2},
                {.euler = {.x = 0.065, .z = -std::atan2(t.x, t.y - pivotY)}});
    }
    addPart(model, sphere(0.058), brass, {0, 0.195, 0.018});

    const int h = leaf.blossoms;
    for (int w = 0; w < h; ++w) {
        // Without an appearance a fixed row; with one, spread evenly to 0.23 inside either end.
        const double l = appearance ? -(H - 0.23) + w * 2 * (H - 0.23) / (h - 1) : 0.42 * (w - 2);
        blossom(model, l, w % 2 == 0 ? 0.6 : 0.47, w % 2 == 0 ? 0xFFF4DA : 0xFC8690);
    }
    if (leaf.tassel) tassel(model, *leaf.tassel);
}

}  // namespace qv

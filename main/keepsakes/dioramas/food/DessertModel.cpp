#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "main/modelkit/Finish.h"
#include "main/modelkit/Lathe.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/food/DessertFit.h"

namespace qv {
namespace {

using geo::Vec3f;
using Rings = std::vector<std::vector<Vec3f>>;
constexpr float pi = std::numbers::pi_v<float>;

// The dessert's own materials: the sRGB colour in a finish, with no paint hook, single-sided.
std::shared_ptr<scene::Material> finished(std::int64_t color, Finish finish) {
    auto material = scene::Material::make();
    material->diffuse.set(srgbColor(color));
    finish.apply(*material);
    return material;
}

// `count` + 1 points around the axis, point k at angle `angle(k)`, the last one a copy of the
// first so the ring closes exactly.
template <class Point>
std::vector<Vec3f> ring(int count, Point point) {
    std::vector<Vec3f> points;
    points.reserve(std::size_t(count) + 1);
    for (int k = 0; k < count; ++k) points.push_back(point(k));
    points.push_back(points.front());
    return points;
}

// A ring of radius r at height h, starting at the back of the axis.
std::vector<Vec3f> backRing(float h, float r) {
    return ring(64, [&](int k) {
        const float a = pi + float(k) * 2.0f * pi / 64.0f;
        return Vec3f{r * std::sin(a), h, r * std::cos(a)};
    });
}

std::shared_ptr<scene::Node> turned(const Rings& rings, std::shared_ptr<scene::Material> material) {
    return lathe(rings, std::nullopt, true, 1.0f, std::move(material));
}

// A stemmed glass of cream with the toppings on top, each pulled inside the glass's rim.
void sundae(scene::Node& root, const std::shared_ptr<scene::Material>& cream,
            const std::vector<DessertFit::Topping>& toppings) {
    struct Band {
        float height, radius;
    };
    auto stack = [](std::initializer_list<Band> bands) {
        Rings rings;
        for (const Band& b : bands) rings.push_back(backRing(b.height, b.radius));
        return rings;
    };
    auto glass = finished(0xCABCA9, Finish::glass);
    glass->transparency = 0.45;
    root.addChild(turned(stack({{0, 0.28f},
                                {0.025f, 0.31f},
                                {0.06f, 0.14f},
                                {0.1f, 0.11f},
                                {0.18f, 0.16f},
                                {0.28f, 0.31f},
                                {0.42f, 0.5f},
                                {0.44f, 0.5f}}),
                         std::move(glass)));
    root.addChild(turned(
        stack({{0.22f, 0.19f}, {0.38f, 0.42f}, {0.45f, 0.49f}, {0.48f, 0.45f}, {0.5f, 0.32f}}),
        cream));
    for (const auto& t : toppings) {
        // Measured higher in the photo sits further back.
        const float zc = std::min(std::max(0.53f - 1.2f * t.y, -0.25f), 0.35f);
        const float s = 0.41f / std::max(std::hypot(t.x, zc), 0.41f);
        auto sphere = scene::Geometry::sphere(t.radius);
        sphere->setMaterials({finished(t.color, Finish::enamel)});
        auto node = scene::Node::make(sphere);
        node->setPosition(Vec3f{t.x * s, 0.48f + 0.67f * t.radius, zc * s}.to<double>());
        root.addChild(node);
    }
}

// A waffle-ridged wafer cone and the scoop turned from the measured profile over it; a tall
// scoop swirls over a flat rim, a short one ripples gently over a scalloped rim.
void cone(scene::Node& root, const std::shared_ptr<scene::Material>& cream,
          const std::vector<float>& profile, float height, std::int64_t wafer) {
    const bool tall = height > 1.1f;
    Rings shell;
    for (int i = 0; i <= 80; ++i) {
        const float v = float(i) / 80.0f;
        const float flare = std::max((v - 0.65f) / 0.35f, 0.0f);
        const float base = 0.35f * v + 0.012f + 0.14f * flare * flare;
        shell.push_back(ring(128, [&](int k) {
            const float a = float(k) * pi / 64.0f;
            const float ridge =
                std::max({std::cos(45.0f * v + 14.0f * a), std::cos(14.0f * a - 45.0f * v), 0.0f});
            const float radius = base + 0.016f * ridge * ridge * v;
            const float y = 1.1f * v + flare * (tall ? 0.0f : 0.05f * std::cos(7.0f * a));
            return Vec3f{radius * std::sin(a), y, radius * std::cos(a)};
        }));
    }
    root.addChild(turned(shell, finished(wafer, Finish::enamel)));

    Rings scoop;
    for (int i = 0; i <= 96; ++i) {
        const float t = float(i) / 96.0f;
        // Band e of the profile counted from the top; the bottom ring takes the last band, the
        // top ring closes to nothing.
        const float e = 12.0f * (1.0f - t);
        const int f = int(e), j = std::min(f, 11);
        const float lo = f == 0 ? 0.0f : profile[std::size_t(j - 1)];
        const float hi = profile[std::size_t(j)];
        const float width = lo + (e - float(j)) * (hi - lo);
        const float s = std::min(t * height / 0.24f, 1.0f);
        scoop.push_back(ring(128, [&](int k) {
            const float a = float(k) * pi / 64.0f;
            const float ripple =
                tall ? 0.09f * std::cos(18.0f * t + a) + 0.035f * std::cos(16.0f * t + 6.0f * a)
                     : 0.018f * std::cos(6.0f * t + 8.0f * a);
            const float radius =
                std::max(std::min((s * ripple + 0.5f) * width, 0.25f + 0.3f * s), 0.003f);
            return Vec3f{radius * std::sin(a), 0.91f + t * height, radius * std::cos(a)};
        }));
    }
    root.addChild(turned(scoop, cream));
}

}  // namespace

// A cone with its scoop, or a sundae glass with its toppings. Its materials are made here
// directly rather than through a builder's hook.
std::shared_ptr<scene::Node> DessertFit::model() const {
    auto root = scene::Node::make();
    if (!valid()) return root;
    const auto cream = finished(cream_, Finish::enamel);
    if (!toppings_.empty()) {
        root->setName("parfait");
        sundae(*root, cream, toppings_);
    } else {
        root->setName("cone");
        cone(*root, cream, profile_, height_, wafer_);
    }
    return root;
}

}  // namespace qv

/*
 * Assembles two decorative scene trees from literal coordinates, with y pointing up and the ground
 * at y = 0. Each public function fills a local model from the base upwards with boxes, spheres and
 * ring profiles, then hands back its root node. Walls and roofs are described for one side and
 * repeated by quarter turns about the vertical axis. The helpers keep no state and use no random
 * source, so repeated calls give equal but separate trees.
 */
#include "main/recipes/Miniatures.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "platform/scene/Geometry.h"

namespace qv {

namespace {

using NodePtr = std::shared_ptr<scene::Node>;

std::shared_ptr<scene::Geometry> box(double w, double h, double l, double chamfer) {
    return scene::Geometry::box(w, h, l, chamfer);
}

// The segment count belongs to the sphere type, not to the geometry base, hence the cast. Without
// a count the geometry keeps its own default.
std::shared_ptr<scene::Geometry> sphere(double radius, std::optional<int> segments = {}) {
    auto geometry = scene::Geometry::sphere(radius);
    if (segments) geometry->as<scene::Sphere>()->segmentCount = *segments;
    return geometry;
}

// One half of the lantern's leg slab: s = -1 for the left half, +1 for the right. The halves
// meet at x = 0 and leave an arched opening through the foot.
std::shared_ptr<scene::Geometry> legHalf(double s) {
    scene::Path path;
    path.flatness = 0.001;
    path.moveTo(0, 0.185);
    // Ten steps of 9° trace a quarter ellipse from the crown of the arch at (0, 0.185) to its foot
    // at (±0.19, 0); step 5, for instance, is 45° and lands near (±0.134, 0.131).
    for (int k = 1; k <= 10; ++k) {
        const double theta = 9.0 * k * std::numbers::pi / 180;
        path.lineTo(s * 0.19 * std::sin(theta), 0.185 * std::cos(theta));
    }
    // The outer edge tapers from 0.36 at the ground to 0.285 at the top, and closing the path runs
    // down the seam at x = 0.
    path.lineTo(s * 0.36, 0);
    path.lineTo(s * 0.285, 0.26);
    path.lineTo(0, 0.26);
    path.close();
    return scene::Geometry::shape(std::move(path), 0.13);
}

}  // namespace

NodePtr Miniatures::lantern() {
    Model model;
    const NodePtr& root = model.node();

    for (const auto& [color, z] : {std::pair{0x716957LL, -0.186}, std::pair{0xBBB098LL, 0.186}}) {
        addPart(model, legHalf(-1), color, {0, 0, z});
        addPart(model, legHalf(1), color, {0, 0, z});
    }
    // Neighbouring slabs overlap slightly in height so that no gap shows: this one spans 0.2345 to
    // 0.2995 and the next starts at 0.2895. Keep the overlaps when changing a height.
    addPart(model, box(0.64, 0.065, 0.56, 0.006), 0x746B60, {0, 0.267, 0});
    addPart(model, box(0.78, 0.081, 0.67, 0.006), 0xC9BDA1, {0, 0.33, 0});
    addPart(model, box(0.51, 0.032, 0.48, 0.0048), 0x827965, {0, 0.386, 0});
    addPart(model, box(0.403, 0.258, 0.403, 0.006), 0xFFAF48, {0, 0.525, 0},
            {.emission = 0x813214});

    // One wall is laid out at z = 0.21 and turned four times. The post at x = -0.21 of one side
    // lands on the corner of its neighbour's post at x = 0.21, so the corners close.
    for (int q = 0; q < 4; ++q) {
        auto side = scene::Node::make();
        side->setEulerAngles({0, q * std::numbers::pi / 2, 0});
        root->addChild(side);
        for (const double x : {-0.21, 0.21})
            addPart(model, box(0.06, 0.28, 0.057, 0.006), 0xBBB098, {x, 0.525, 0.21},
                    {.parent = side});
        addPart(model, box(0.017, 0.24, 0.02, 0.006), 0x695948, {0, 0.525, 0.21}, {.parent = side});
        for (const double y : {0.413, 0.632})
            addPart(model, box(0.37, 0.038, 0.037, 0.0057), 0x675D51, {0, y, 0.21},
                    {.parent = side});
    }

    addPart(model, box(0.53, 0.05, 0.52, 0.006), 0x857C6C, {0, 0.655, 0});
    model.ring({{0.26, 0.674}, {0.47, 0.741}, {0.474, 0.756}}, 0x7E7667, 12);
    model.ring({{0.475, 0.754}, {0.415, 0.812}, {0.235, 0.879}, {0.04, 0.924}, {0, 0.923}},
               0xBFB498, 12);

    // Moss: flattened cushions scattered round the roof.
    constexpr std::int64_t greens[] = {0x6B803F, 0x768945, 0x87964C, 0x66763A};
    for (int k = 0; k < 30; ++k) {
        // Steps of 2.4 radians (about 137.5°) keep successive cushions from lining up, and the
        // sine and cosine terms vary size and distance repeatably. For k = 0 the radius is 0.121
        // and the distance 0.13, which puts the cushion at (0.13, 0.904, 0).
        const double a = 2.4 * k;
        const double radius = 0.074 + 0.047 * std::abs(std::cos(1.8 * a));
        const double rho = 0.13 + 0.235 * std::abs(std::sin(0.62 * a));
        // The height falls as the distance grows, from 0.904 at 0.13 to about 0.822 at 0.365, to
        // follow the roof's slope.
        auto moss = addPart(model, sphere(radius, 9), greens[k % 4],
                            {rho * std::cos(a), 0.949 - 0.347 * rho, rho * std::sin(a)});
        moss->setScale({1, 0.29, 1});
    }

    model.ring({{0.112, 0.92}, {0.123, 0.945}, {0.113, 0.974}, {0.063, 1.007}, {0, 1.093}},
               0xBBB098, 14);
    return root;
}

namespace {

// One quarter of a pagoda tier's roof, in the side model's local frame (eave at z = ρ(1)).
void roofQuarter(Model& side, double R, double Y) {
    // u runs across the side (-1 left corner, +1 right), t down the slope (0 ridge, 1 eave):
    // the slope is concave and the corners turn up.
    auto rho = [R](double t) { return (0.075 + 0.925 * t) * R; };
    // The ridge lies 0.2 above Y and the middle of the eave at Y, while the eave's corners rise by
    // 0.091. At u = ±1 the point has |x| = z, on the diagonal, so neighbouring quarters meet edge
    // to edge.
    auto P = [&](double u, double t) {
        return geo::Vec3d{
            u * rho(t),
            Y + 0.2 * std::pow(1 - t, 2.2) + 0.091 * std::pow(std::abs(u), 3) * std::pow(t, 2.8),
            rho(t)};
    };
    auto lowered = [](geo::Vec3d p, double by) {
        p.y -= by;
        return p;
    };
    for (int n = 0; n < 24; ++n) {
        const double u0 = n / 12.0 - 1, u1 = (n + 1) / 12.0 - 1;
        for (int j = 1; j <= 7; ++j) {
            const double t0 = (j - 1) / 7.0, t1 = j / 7.0;
            // The corners run counterclockwise seen from outside, as in the two bands below;
            // swapping them would turn the faces inward. The alternating colour draws the tile
            // ribs.
            side.quad(P(u0, t0), P(u0, t1), P(u1, t1), P(u1, t0), n % 2 ? 0x48576C : 0x404D60);
        }
    }
    // E is the eave's edge, E2 the same edge 0.018 lower, and S a line further in under the roof.
    // They join into a narrow front band and a dark underside.
    auto E = [&](double u) { return P(u, 1); };
    auto E2 = [&](double u) { return lowered(P(u, 1), 0.018); };
    auto S = [&](double u) { return lowered(P(u, 0.69), 0.063); };
    for (int n = 0; n < 24; ++n) {
        const double u0 = n / 12.0 - 1, u1 = (n + 1) / 12.0 - 1;
        side.quad(E(u0), E2(u0), E2(u1), E(u1), 0xCD9F59);
    }
    for (int n = 0; n < 24; ++n) {
        const double u0 = n / 12.0 - 1, u1 = (n + 1) / 12.0 - 1;
        side.quad(E2(u0), S(u0), S(u1), E2(u1), 0x382936);
    }
    side.finishMesh();
}

}  // namespace

NodePtr Miniatures::pagoda() {
    Model model;
    const NodePtr& root = model.node();

    addPart(model, box(1.13, 0.062, 1.02, 0.006), 0x716E76, {0, 0.031, 0});
    addPart(model, box(1.06, 0.04, 0.96, 0.006), 0xB4ABA0, {0, 0.08, 0});
    // Each step is 0.033 high but rises only 0.027 over the last, so the steps overlap while they
    // narrow and recede.
    for (int k = 0; k < 4; ++k) {
        addPart(model, box(0.4 - 0.02 * k, 0.033, 0.12, 0.00495), 0xA69E96,
                {0, 0.017 + 0.027 * k, 0.576 - 0.038 * k});
    }

    // f is the tier's floor height, s its wall width and R its roof's half width: 0.102, 0.638 and
    // 0.622 for the lowest tier, 0.934, 0.5 and 0.498 for the highest. A roof's ridge reaches f +
    // 0.467, which is 0.051 above the next floor, so the small opening at the ridge is hidden
    // inside the next tier.
    for (int g = 0; g < 3; ++g) {
        const double f = 0.102 + 0.416 * g;
        const double s = 0.638 - 0.069 * g;
        const double h = s / 2;
        const double R = 0.622 - 0.062 * g;
        addPart(model, box(s, 0.31, s, 0.006), 0xB43316, {0, f + 0.154, 0});
        addPart(model, box(s + 0.14, 0.034, s + 0.14, 0.0051), 0x773421, {0, f + 0.026, 0});
        addPart(model, box(s + 0.1, 0.029, s + 0.1, 0.00435), 0xEA5C1B, {0, f + 0.051, 0});

        for (int q = 0; q < 4; ++q) {
            Model side = model.side(q);
            addPart(side, box(s, 0.153, 0.021, 0.006), 0xFFDB98, {0, f + 0.146, h},
                    {.emission = 0x492404});
            // Nine posts at intervals of s / 8 run from one wall edge to the other, since i = ±4
            // gives ±s / 2. The two rows after them share these positions.
            for (int i = -4; i <= 4; ++i)
                addPart(side, box(0.027, 0.213, 0.05, 0.006), 0xCE411C,
                        {i * s / 8, f + 0.144, h + 0.013});
            for (int i = -4; i <= 4; ++i)
                addPart(side, box(0.05, 0.029, 0.083, 0.00435), 0x8C2813,
                        {i * s / 8, f + 0.24, h + 0.018});
            for (int i = -4; i <= 4; ++i)
                addPart(side, box(0.035, 0.032, 0.064, 0.0048), 0xFB8C30,
                        {i * s / 8, f + 0.262, h + 0.024});
            if (g == 0 && q == 0) {
                addPart(side, box(0.181, 0.176, 0.026, 0.006), 0x50251E, {0, f + 0.102, h + 0.045});
                addPart(side, box(0.008, 0.174, 0.012, 0.006), 0xAF6434, {0, f + 0.102, h + 0.061});
            }
            addPart(side, box(s + 0.113, 0.025, 0.057, 0.00375), 0xDC4816,
                    {0, f + 0.217, h + 0.014});
            addPart(side, box(s + 0.106, 0.018, 0.046, 0.0027), 0xFD782C, {0, f + 0.07, h + 0.034});
            roofQuarter(side, R, f + 0.267);
            // Each side adds just one corner ball, at x = z = R, and the four turns cover all the
            // corners.
            addPart(side, sphere(0.019), 0xF1BA4D, {R, f + 0.348, R});
        }
    }

    model.ring({{0.115, 1.373}, {0.061, 1.436}, {0.043, 1.474}, {0.012, 1.66}, {0, 1.83}}, 0x634230,
               20);
    // The rings are 0.02 high at a spacing of 0.025, which leaves gaps of 0.005. Their outer
    // radius shrinks from 0.061 to 0.0226 towards the top.
    for (int j = 0; j < 9; ++j) {
        const double v = 1.46 + 0.025 * j, e = 0.0048 * j;
        model.ring({{0.023, v}, {0.061 - e, v + 0.004}, {0.061 - e, v + 0.012}, {0.012, v + 0.02}},
                   0x413947, 20);
    }
    addPart(model, sphere(0.019), 0xF8C064, {0, 1.727, 0});
    return root;
}

}  // namespace qv

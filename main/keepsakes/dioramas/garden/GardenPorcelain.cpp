// The porcelain arrangement: a glazed vase with gold bands and twelve painted blossom motifs,
// and from its mouth a curved branch to every measured cluster, with a leaf at the bend and a
// five-petalled blossom at the tip. The clusters' places in the photo become the blossoms'
// places around the vase; their density sizes the blossoms and the vase, their tint or pink
// colours the petals.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "platform/geometry/Quaternion.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

constexpr double pi = std::numbers::pi;
constexpr std::int64_t gold = 0xEAB464;

// The vase under its own node, by the clusters' mean pink celadon, oxblood or cobalt: body,
// four gold bands and twelve motifs of five petal dots round a gold centre, cream and gold in
// turn.
void buildVase(Model& vase, std::int64_t meanPink) {
    const std::int64_t glaze = meanPink < 7 ? 0x3C8079 : meanPink < 17 ? 0x7E3444 : 0x304375;
    vase.ring({{0, 0},
               {0.175, 0},
               {0.19, 0.024},
               {0.18, 0.046},
               {0.23, 0.07},
               {0.266, 0.11},
               {0.28, 0.164},
               {0.276, 0.194},
               {0.263, 0.222},
               {0.231, 0.254},
               {0.139, 0.294},
               {0.104, 0.32},
               {0.108, 0.354},
               {0.09, 0.354},
               {0.083, 0.312},
               {0, 0.312}},
              glaze, 36);
    struct Band {
        double radius, height;
    };
    for (const Band band : {Band{0.185, 0.022}, {0.254, 0.098}, {0.268, 0.213}, {0.105, 0.35}})
        addPart(vase, scene::Geometry::torus(band.radius, 0.009), gold, {0, band.height, 0});
    for (int m = 0; m < 12; ++m) {
        auto motif = scene::Node::make();
        vase.node()->addChild(motif);
        motif->setEulerAngles({0, m * pi / 6, 0});
        const std::int64_t color = m % 2 == 1 ? gold : 0xFFE1CC;
        for (int k = 0; k < 5; ++k) {
            const double f = 0.4 * pi * k;
            addPart(vase, scene::Geometry::sphere(0.022), color,
                    {0.026 * std::sin(f), 0.026 * std::cos(f) + 0.158, 0.276},
                    {.euler = {.z = -f}, .scale = {.x = 0.57, .y = 1, .z = 0.31}, .parent = motif});
        }
        addPart(vase, scene::Geometry::sphere(0.012), gold, {0, 0.158, 0.281}, {.parent = motif});
    }
}

// What a blossom holds besides its petals: the calyx and five sepals behind them, the heart and
// five brass stamens in front.
void addFlowerParts(const Model& flower) {
    auto sphere = scene::Geometry::sphere;
    addPart(flower, sphere(0.046), 0x49673E, {0, 0, -0.018}, {.scale = {.z = 0.77}});
    for (int k = 0; k < 5; ++k) {
        const double f = 0.4 * pi * k;
        addPart(flower, sphere(0.044), 0x658548,
                {-0.041 * std::sin(f), 0.041 * std::cos(f), -0.011},
                {.euler = {.x = 0.28, .z = f}, .scale = {.x = 0.41, .y = 1, .z = 0.2}});
    }
    addPart(flower, sphere(0.035), 0xB5404B, {0, 0, 0.017});
    for (int k = 0; k < 5; ++k) {
        const double f = 0.4 * pi * k;
        addPart(flower, sphere(0.009), 0xFFCE56, {0.024 * std::sin(f), 0.024 * std::cos(f), 0.045});
    }
}

// The petals' colour: the tint, or a pink that deepens with `pink`.
std::int64_t petalColor(const GardenFit::Cluster& cluster) {
    if (cluster.tint) return std::int64_t(*cluster.tint);
    return 0xFF0000 | (244 - std::min<std::int64_t>(3 * cluster.pink, 112)) << 8 |
           (236 - std::min<std::int64_t>(2 * cluster.pink, 72));
}

}  // namespace

void GardenFit::arrange(Model& model, const Porcelain& porcelain, const geo::Rect& bounds) {
    const auto& clusters = porcelain.clusters;
    const auto n = std::int64_t(clusters.size());
    std::int64_t pinks = 0, densities = 0;
    for (const Cluster& c : clusters) {
        pinks += c.pink;
        densities += c.density;
    }
    const std::int64_t meanPink = pinks / n, meanDensity = densities / n;

    // A measured spread caps the vase lower and, for a narrow arrangement, slimmer.
    const std::optional<double>& spread = porcelain.spread;
    const double sy = std::min(1.65 - double(meanDensity) / 62, spread ? 1.2 : 1.65);
    const double sxz =
        std::min(double(meanDensity) / 120 + 0.64, spread ? 0.31 * *spread + 0.58 : 1.2);
    Model vase(Finish::glaze, {{gold, Finish::brass}});
    vase.node()->setScale({sxz, sy, sxz});
    model.node()->addChild(vase.node());
    buildVase(vase, meanPink);

    const double e = spread ? std::min(1.1 * *spread, 1.15) : 1;
    const double rise = spread ? e / *spread : 0.51;
    const double base = spread ? 0.74 : 0.61;
    const float mouth = float(0.303 * sy);
    const double reach = std::min(0.12 * e + 0.26, 0.41);
    const double extra = n < 5 ? 0.32 : 0;

    // A maple cylinder from a to b, turned by the shortest arc.
    auto branch = [&](const geo::Vec3f& a, const geo::Vec3f& b, double radius) {
        const geo::Vec3f d = b - a;
        const float length = geo::length(d);
        auto node = addPart(model, scene::Geometry::cylinder(radius, length), 0x634333,
                            ((a + b) / 2.0f).to<double>());
        if (length > 0) node->setOrientation(geo::shortestArc({0, 1, 0}, d / length).to<double>());
    };

    for (std::size_t q = 0; q < clusters.size(); ++q) {
        const Cluster& c = clusters[q];
        const double x = (double(c.x) / 96 - bounds.midX()) * e / std::max(bounds.width(), 0.38);
        const double y = (bounds.maxY() - double(c.y) / 96) / std::max(bounds.height(), 0.3);
        // Blossoms near the middle reach furthest forward or back; the golden angle spreads
        // them in front of and behind the vase, the first in front.
        const double lean = 1.65 * x / e;
        const double depth = std::sqrt(std::max(1 - lean * lean, 0.2)) * reach;
        const double z = depth * std::cos(2.399963229728653 * double(q));
        const geo::Vec3f tip{float(x), float(rise * y + 0.19 + mouth), float(z)};
        const geo::Vec3f bend{float(0.42 * x), (tip.y + mouth) / 2, float(0.45 * z)};
        branch({0, mouth, 0}, bend, 0.014);
        branch(bend, tip, 0.011);

        const bool left = x < 0;
        addPart(model, scene::Geometry::sphere(0.065), q % 2 == 0 ? 0x568055 : 0x315946,
                bend.to<double>() + geo::Vec3d{left ? 0.04 : -0.04, 0.025, 0},
                {.euler = {.x = 0.38, .y = 2 * z, .z = left ? 0.56 : -0.56},
                 .scale = {.x = 1.16, .y = 0.41, .z = 0.18}});

        Model flower(Finish::enamel, {{0xFFCE56, Finish::brass}});
        petals(flower, petalColor(c));
        addFlowerParts(flower);
        const auto& node = flower.node();
        const double size = double(c.density) / 128 + base + extra;
        node->setScale({size, size, size});
        node->setPosition(tip.to<double>());
        node->setEulerAngles(
            {-0.4 * y - 0.22, std::atan2(0.74 * x, z + (z < 0 ? -0.14 : 0.14)), 3 * z});
        model.node()->addChild(node);
    }
}

}  // namespace qv

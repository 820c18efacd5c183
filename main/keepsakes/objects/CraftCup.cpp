/*
 * Builds the tea cup from the sizes and materials a Cup holds. make() collects the turned body,
 * the trim rings and the tea surface with the photo under one root, then adds the woven part from
 * sleeve() and two rings that bind its ends. Heights and radii in both methods refer to one wall
 * profile, in a space where the cup is 1 unit tall around the y axis.
 */
#include <cmath>
#include <numbers>

#include "main/keepsakes/objects/CraftDetail.h"
#include "main/modelkit/Lathe.h"
#include "platform/scene/Geometry.h"

namespace qv::CraftSculpture::detail {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

}  // namespace

std::shared_ptr<scene::Node> Cup::make(const gfx::Image& texture) const {
    const float R = radius, F = foot;
    auto root = scene::Node::make();

    // Outside wall upward, over the lip, inside wall downward.
    auto body = turnedPart({{0, 0.93f * F},
                            {0.06f, F},
                            {0.64f, 0.88f * R},
                            {0.94f, 0.98f * R},
                            {0.99f, R},
                            {1.0f, 0.98f * R},
                            {0.995f, 0.945f * R},
                            {0.92f, 0.915f * R},
                            {0.8f, 0.87f * R},
                            {0.1f, 0.78f * F}},
                           glaze, std::nullopt);
    body->setName("ceramic");
    root->addChild(body);
    attach(*root, scene::Geometry::torus(0.98f * R, 0.011), trim, {0, 0.993, 0});
    // This ring and the next take their radius from the outer wall at their height: at 0.78 the
    // wall is 0.88R + 0.1R · 0.14 / 0.3 ≈ 0.927R. A change to the profile must be carried over
    // here.
    attach(*root, scene::Geometry::torus(0.986f * R, 0.005), trim, {0, 0.955, 0});
    attach(*root, scene::Geometry::torus(0.926f * R, 0.005), trim, {0, 0.78, 0});

    // The tea shows the photo's ellipse centred where the tea lies inside the rim.
    std::vector<std::vector<geo::Vec3f>> rings(2);
    std::vector<std::vector<geo::Vec2f>> uvs(2);
    // The 65th point repeats the first after a full turn and closes the ring.
    for (int k = 0; k <= 64; ++k) {
        const float b = float(k) * pi / 32, sb = std::sin(b), cb = std::cos(b);
        rings[0].push_back({0.94f * R * sb, 0.959f, 0.94f * R * cb});
        // k = 0 is the +z side and takes the lowest point of the ellipse in the photo. With lip at
        // 0.41, v stays between about 0.10 and 0.79.
        uvs[0].push_back({0.5f + 0.42f * sb, lip + 0.035f + 0.84f * lip * cb});
        rings[1].push_back({0.88f * R * sb, 0.952f, 0.88f * R * cb});
        uvs[1].push_back({0.5f + 0.4f * sb, lip + 0.035f + 0.8f * lip * cb});
    }
    auto teaMaterial = scene::Material::make();
    Finish::glass.apply(*teaMaterial);
    teaMaterial->diffuse.set(texture);
    auto tea = lathe(rings, uvs, true, 1, teaMaterial);
    tea->setName("tea");
    root->addChild(tea);

    root->addChild(sleeve());
    attach(*root, scene::Geometry::torus(F + 0.02f, 0.024), wicker, {0, 0.065, 0});
    attach(*root, scene::Geometry::torus(0.88f * R + 0.025f, 0.025), wicker, {0, 0.64, 0});
    return root;
}

std::shared_ptr<scene::Node> Cup::sleeve() const {
    const float S = 0.88f * radius, F = foot;
    constexpr int strands = 18, sections = 48;
    constexpr float offsets[4] = {-0.09f, -0.07f, 0.07f, 0.09f};
    std::vector<geo::Vec3f> vertices, normals;
    std::vector<std::uint32_t> indices;
    for (int d : {-1, 1}) {
        for (int n = 0; n < strands; ++n) {
            for (int q = 0; q <= sections; ++q) {
                const float t = float(q) / float(sections);
                // Strands of the two families cross where 6t is a whole number, exactly where this
                // wave is 1 or -1. One family is then 0.028 outside the other, and they swap at
                // the next crossing, which makes the weave.
                const float wave = std::cos(6 * pi * t);
                const float phi = (float(n) + 3 * float(d) * t) * (2 * pi / float(strands));
                // (S - F)·t + F at height 0.58t + 0.06 retraces the body's wall from (0.06, F) to
                // (0.64, 0.88R). The 0.023 lifts the strands off it: at the deepest, 0.023 - 0.014
                // - 0.009 leaves a strand's edge just touching the wall.
                const float rho = (S - F) * t + F + 0.023f + 0.014f * float(d) * wave;
                const float y = 0.58f * t + 0.06f;
                const auto b = std::uint32_t(vertices.size());
                for (float o : offsets) {
                    // The outer edges of a strand sit lower and face sideways: a rounded band.
                    const bool edge = std::abs(o) > 0.08f;
                    const float inset = edge ? 0.009f : 0.0f, a = phi + o;
                    vertices.push_back(
                        {(rho - inset) * std::sin(a), y, (rho - inset) * std::cos(a)});
                    const float beta = edge ? a + 7 * o : a;
                    normals.push_back(
                        geo::normalize(geo::Vec3f{std::sin(beta), -0.22f, std::cos(beta)}));
                }
                // The first section has no earlier one to join; b - 4 would reach into the
                // previous strand, or below zero for the very first.
                if (q == 0) continue;
                indices.insert(indices.end(),
                               {b - 4, b - 3, b + 1, b - 4, b + 1, b, b - 3, b - 2, b + 2, b - 3,
                                b + 2, b + 1, b - 2, b - 1, b + 3, b - 2, b + 3, b + 2});
            }
        }
    }
    scene::GeometryElement element;
    element.indices = std::move(indices);
    auto geometry = scene::Geometry::custom(
        {scene::GeometrySource::vertices(vertices), scene::GeometrySource::normals(normals)},
        {std::move(element)});
    // This copies the pointer, not the material, so the wicker rings in make() become double-sided
    // too. wicker must be set.
    auto material = wicker;
    material->isDoubleSided = true;
    geometry->setMaterials({material});
    auto node = scene::Node::make(geometry);
    node->setName("woven sleeve");
    return node;
}

}  // namespace qv::CraftSculpture::detail

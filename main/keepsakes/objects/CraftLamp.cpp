/*
 * Builds the stained-glass lamp from a fitted Pane: a dome that repeats the photographed panel,
 * with lead ribs, rings, columns, base and finial around it. The local function shadePoint defines
 * the dome, and the glass and the ribs both sample it, while the rings and turned parts use
 * numbers worked out from the same curve. The glass carries the photo; the other parts share the
 * lead material.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/keepsakes/objects/CraftDetail.h"
#include "main/modelkit/Lathe.h"
#include "platform/geometry/Quaternion.h"
#include "platform/scene/Geometry.h"

namespace qv::CraftSculpture::detail {

std::shared_ptr<scene::Node> Pane::make(const gfx::Image& texture) const {
    constexpr float pi = std::numbers::pi_v<float>;
    // Only the texture mapping follows the photo's panel; the lamp's shape depends on the
    // panel's proportions alone.
    const float product = 0.74f * aspect;
    // An aspect of 0.5 gives 0.37; below about 0.432 the radius stays at 0.32 and above about
    // 0.662 at 0.49.
    const float R = product >= 0.32f ? std::min(product, 0.49f) : 0.32f;  // NaN gives 0.32
    // The factor is sin(1.26), the dome's relative radius at f = 1. It must change together with
    // shadePoint, or the rim ring and the turned parts leave the edge of the glass.
    const float Rb = 0.9520903f * R;
    auto shadePoint = [&](float f, float angle) {
        const float r = R * std::sin(1.26f * f);
        return geo::Vec3f{r * std::sin(angle), 0.99f - 0.09f * f - 0.36f * f * f,
                          r * std::cos(angle)};
    };
    auto root = scene::Node::make();

    std::vector<std::vector<geo::Vec3f>> rings;
    std::vector<std::vector<geo::Vec2f>> uvs;
    // Rings run from the rim up and stop at f = 1/16, because at f = 0 the ring would shrink to a
    // point.
    for (int k = 16; k >= 1; --k) {
        const float f = float(k) / 16;
        std::vector<geo::Vec3f> ring;
        std::vector<geo::Vec2f> uv;
        for (int i = 0; i <= 96; ++i) {
            ring.push_back(shadePoint(f, float(i) * pi / 48));
            // A triangle wave over every 24 points unrolls the panel eight times, every other
            // copy mirrored.
            const float s = std::abs(float(i % 24) / 6 - 2) - 1;
            // s is 1 at i = 0, -1 at i = 12 and 1 again at i = 24, so it swings from one end of
            // the panel's far edge to the other in 45 degrees. Mirrored neighbours meet on the
            // same texture points, which hides the joint. f = 0 would be the tip.
            uv.push_back(tip + f * (base + s * half));
        }
        rings.push_back(std::move(ring));
        uvs.push_back(std::move(uv));
    }
    auto glass = scene::Material::make();
    Finish::glass.apply(*glass);
    glass->diffuse.set(texture);
    // Set after apply(), so the finish cannot replace these values.
    glass->emission.set(texture);
    glass->emission.intensity = 0.31;
    glass->transparency = 0.88;
    glass->isDoubleSided = true;
    auto shade = lathe(rings, uvs, true, 1, glass);
    shade->setName("glass");
    root->addChild(shade);

    // Lead came along eight meridians, six segments each.
    for (int m = 0; m < 8; ++m) {
        // These angles match every 12th point of the glass rings, so the ribs lie on the joints
        // between panels.
        const float theta = float(m) * pi / 4;
        for (int j = 0; j < 6; ++j) {
            const geo::Vec3f p0 = shadePoint(float(j) / 6, theta);
            const geo::Vec3f p1 = shadePoint(float(j + 1) / 6, theta);
            const float length = geo::length(p1 - p0);
            // The extra 0.018 is twice the cap radius. It puts the cap centres on p0 and p1, so
            // neighbouring segments share a round joint.
            auto capsule = scene::Geometry::capsule(0.009, length + 0.018f);
            capsule->as<scene::Capsule>()->radialSegmentCount = 8;
            auto rib = attach(*root, capsule, lead, ((p0 + p1) / 2.0f).to<double>());
            // A capsule stands along y and is turned onto the segment. The height falls at each
            // step of f, so length is not zero.
            rib->setOrientation(geo::shortestArc({0, 1, 0}, (p1 - p0) / length).to<double>());
        }
    }
    // Rings where the shade is at f = 0.36, 0.68 and 1.
    attach(*root, scene::Geometry::torus(0.43820435f * R, 0.008), lead, {0, 0.910944, 0});
    attach(*root, scene::Geometry::torus(0.7557509f * R, 0.008), lead, {0, 0.762336, 0});
    attach(*root, scene::Geometry::torus(Rb, 0.018), lead, {0, 0.54, 0});

    auto turned = [&](std::vector<std::pair<float, float>> profile) {
        return turnedPart(profile, lead, std::nullopt);
    };
    auto foot = turned({{0, Rb + 0.044f},
                        {0.024f, Rb + 0.044f},
                        {0.032f, Rb + 0.035f},
                        {0.036f, Rb + 0.02f},
                        {0.065f, Rb + 0.02f},
                        {0.078f, Rb}});
    foot->setName("base");
    root->addChild(foot);
    root->addChild(turned({{0.47f, Rb},
                           {0.48f, Rb + 0.006f},
                           {0.515f, Rb + 0.006f},
                           {0.525f, Rb + 0.025f},
                           {0.54f, Rb + 0.025f}}));
    const auto column = turned({{0.076f, 0.046f},
                                {0.095f, 0.046f},
                                {0.105f, 0.034f},
                                {0.13f, 0.029f},
                                {0.396f, 0.026f},
                                {0.403f, 0.034f},
                                {0.42f, 0.034f},
                                {0.453f, 0.05f},
                                {0.48f, 0.05f}});
    // The profile already holds lamp heights, so the copies move only in x and z. Only the copies
    // join the lamp, at the same angles as the ribs.
    for (int c = 0; c < 8; ++c) {
        auto clone = column->clone();
        clone->setName("column");
        const double a = c * std::numbers::pi / 4;
        clone->setPosition({0.925 * Rb * std::sin(a), 0, 0.925 * Rb * std::cos(a)});
        root->addChild(clone);
    }
    // The finial starts at height 0.98 with radius 0.055 and so encloses the top glass ring, whose
    // radius is below 0.039.
    root->addChild(turned({{0.98f, 0.055f}, {1.0f, 0.056f}, {1.01f, 0.025f}, {1.045f, 0.016f}}));
    return root;
}

}  // namespace qv::CraftSculpture::detail

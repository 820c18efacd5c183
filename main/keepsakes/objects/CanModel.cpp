/*
 * Recognises a drink can by its labels and outline and builds it 1 high from turned profiles.
 * Building repeats the shape test, then unrolls the label, scales the profiles by one common
 * radius and adds a box as the tab. Neighbouring profiles share their end height and radius
 * fraction, so changing one end means changing the other.
 */
#include "main/keepsakes/objects/CanModel.h"

#include <optional>
#include <utility>
#include <vector>

#include "main/core/Labels.h"
#include "main/keepsakes/objects/BottleModel.h"
#include "main/keepsakes/objects/BottleSurface.h"
#include "main/modelkit/Finish.h"
#include "main/modelkit/Lathe.h"

namespace qv::CanModel {

namespace {

using Profile = std::vector<std::pair<float, float>>;  // (height, radius fraction)

const Profile& bodyProfile() {
    static const Profile profile{{0.04f, 0.99f}, {0.05f, 1.0f}, {0.93f, 1.0f}, {0.94f, 0.99f}};
    return profile;
}

const Profile& bottomRimProfile() {
    static const Profile profile{{0.0f, 0.85f}, {0.008f, 0.89f}, {0.024f, 0.9f}, {0.04f, 0.99f}};
    return profile;
}

// Narrows into the neck, rises to the rolled rim at height 1 and folds down to the lid.
const Profile& topProfile() {
    // The last points drop below the rim's height of 1, which leaves the lid recessed.
    static const Profile profile{{0.94f, 0.99f},  {0.968f, 0.88f}, {0.977f, 0.87f},
                                 {0.982f, 0.91f}, {0.996f, 0.91f}, {1.0f, 0.88f},
                                 {1.0f, 0.84f},   {0.985f, 0.82f}, {0.984f, 0.78f}};
    return profile;
}

std::shared_ptr<scene::Material> metal(double grey) {
    auto material = scene::Material::make();
    material->diffuse.set(scene::Color::genericGray(grey));
    Finish::aluminum.apply(*material);
    return material;
}

}  // namespace

bool recognizes(const SubjectPixels& pixels, const std::set<std::string, std::less<>>& labels) {
    // "container" or "drink" alone is too broad, so these two count only together.
    const bool named = labels.contains(labels::can) || labels.contains(labels::tin_can) ||
                       labels.contains(labels::soda) ||
                       (labels.contains(labels::container) && labels.contains(labels::drink));
    return named && fits(pixels);
}

bool fits(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return false;
    const double aspect = double(pixels.height) / double(pixels.width);
    if (!(aspect >= 1.15 && aspect <= 2.65)) return false;
    for (std::int64_t i = 1; i <= 9; ++i) {
        // Rows at tenths of the height, 20 to 180 for a height of 200, leave out the top and
        // bottom edges.
        const std::int64_t y = (i * pixels.height) / 10;
        std::int64_t opaque = 0;
        for (std::int64_t x = 0; x < pixels.width; ++x) {
            opaque += pixels.rgba[std::size_t(4 * (y * pixels.width + x) + 3)] >= 128;
        }
        // Whole-number form of the 90 % rule: at width 100, 90 opaque pixels pass and 89 fail.
        if (opaque * 10 < 9 * pixels.width) return false;
    }
    return true;
}

std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture) {
    if (!fits(pixels)) return nullptr;
    const auto label = BottleModel::label(pixels, texture, {0, pixels.width}, 0.055f);
    if (!label) return nullptr;

    // Half the width over the height, as the can is 1 high: 100 by 200 pixels give 0.25.
    const float r = float(pixels.width) / (2.0f * float(pixels.height));
    auto aluminium = metal(0.81);
    auto printed = printedMaterial(*label, Finish::enamel, 0.86, 0.15);
    auto part = [r](const Profile& profile, std::shared_ptr<scene::Material> material,
                    bool isPrinted) {
        Profile scaled;
        for (const auto& [y, fraction] : profile) scaled.emplace_back(y, fraction * r);
        // The printed range equals the body profile's end heights, so both must change together.
        return turnedPart(scaled, std::move(material),
                          isPrinted ? std::optional(std::pair{0.04f, 0.94f}) : std::nullopt);
    };

    auto can = scene::Node::make();
    can->setName("can");
    auto body = part(bodyProfile(), printed, true);
    body->setName("body");
    // Added before the other parts because callers are promised the body as first child.
    can->addChild(body);
    can->addChild(part(bottomRimProfile(), aluminium, false));
    can->addChild(part(topProfile(), aluminium, false));

    auto tab = scene::Geometry::box(0.46 * r, 0.009, 0.75 * r, 0.004);
    tab->setMaterials({metal(0.59)});
    auto tabNode = scene::Node::make(tab);
    // Centred here, the 0.009 high tab spans 0.9845 to 0.9935: just above the lid's 0.984 and
    // below the rim.
    tabNode->setPosition({0, 0.989, 0});
    can->addChild(tabNode);
    return can;
}

}  // namespace qv::CanModel

/*
 * Checks a turned outline, writes it as recipe text, compiles that text into a scene node and
 * carries the four fields to and from JSON. model() runs valid() before recipe(), because recipe()
 * indexes both lists by the fixed counts without looking at their sizes.
 */
#include "main/cutout/TurnedProfile.h"

#include <cstdio>
#include <string>

#include "main/cutout/Recipe.h"

namespace qv {

bool TurnedProfile::valid() const {
    if (width < 14 || width > 192 || height < 48 || height > 192) return false;
    // Width is at most 192 by now, so the product cannot overflow; a width of 30 allows heights 48
    // to 149.
    if (!(width < height && height < 5 * width)) return false;
    if (radii.size() != radiusCount || colors.size() != colorCount) return false;
    for (const auto r : radii)
        if (r < 1 || r > width) return false;
    for (const auto c : colors)
        if (c < 0 || c >= 0x1000000) return false;
    return true;
}

std::string TurnedProfile::recipe() const {
    // Heights are doubled like the radii (full widths used as radii), so the model keeps the
    // proportions of the cut-out.
    auto y = [&](std::int64_t k) { return (2 * height * k) / 32; };
    std::string text;
    char color[16];
    for (std::size_t i = 0; i < colorCount; ++i) {
        if (i > 0) text += '\n';
        const std::string paint = "p" + std::to_string(i);
        std::snprintf(color, sizeof color, "%06llx", static_cast<unsigned long long>(colors[i]));
        text += "paint " + paint + " " + color + "\n";
        text += "turn " + paint;
        // Starting on the axis closes the bottom; the last band ends on the axis to close the top.
        if (i == 0) text += " 0 0";
        // Multiplying before dividing keeps rounding errors from adding up: for height 50, y(1) is
        // 3, y(2) is 6 and y(32) exactly 100.
        text += " " + std::to_string(radii[i]) + " " + std::to_string(y(std::int64_t(i)));
        // The next band starts at this same radius and height, so the bands meet without a gap.
        text += " " + std::to_string(radii[i + 1]) + " " + std::to_string(y(std::int64_t(i) + 1));
        if (i == colorCount - 1) text += " 0 " + std::to_string(y(32));
    }
    return text;
}

std::shared_ptr<scene::Node> TurnedProfile::model() const {
    if (!valid()) return nullptr;
    try {
        // Without a photo "crop" fails before anything is measured.
        const Recipe::Measure noPhoto = [](const std::filesystem::path&,
                                           const std::array<double, 5>&) -> Silhouette {
            throw RecipeError("No photo");
        };
        return Recipe::compile(recipe(), "Profile", std::nullopt, noPhoto);
    } catch (const std::exception&) {
        // A failed compile looks the same to the caller as an invalid profile.
        return nullptr;
    }
}

void TurnedProfile::encode(json::ObjectWriter& out) const {
    out.field("width", width);
    out.field("height", height);
    out.field("radii", radii);
    out.field("colors", colors);
}

TurnedProfile TurnedProfile::decode(const json::ObjectReader& in) {
    TurnedProfile p;
    p.width = in.field<std::int64_t>("width");
    p.height = in.field<std::int64_t>("height");
    p.radii = in.field<std::vector<std::int64_t>>("radii");
    p.colors = in.field<std::vector<std::int64_t>>("colors");
    return p;
}

}  // namespace qv

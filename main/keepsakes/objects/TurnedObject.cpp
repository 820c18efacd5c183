#include "main/keepsakes/objects/TurnedObject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main/core/SubjectPixels.h"
#include "main/keepsakes/objects/Log.h"
#include "main/recipes/Recipe.h"

namespace qv {

std::optional<TurnedProfile> turnedProfile(const SubjectPixels& pixels) {
    if (pixels.form && *pixels.form != SubjectPixels::Form::bottles) return std::nullopt;
    // validShape() also guarantees the byte count, so every row read below is inside.
    if (!pixels.validShape()) return std::nullopt;
    const std::int64_t W = pixels.width, H = pixels.height;
    if (!(W < H) || H < 48) return std::nullopt;

    TurnedProfile profile;
    profile.width = W;
    profile.height = H;
    for (std::int64_t i = 0; i < std::int64_t(TurnedProfile::radiusCount); ++i) {
        const std::int64_t y = (H - 1) - ((H - 1) * i) / 32;
        const std::uint8_t* row = &pixels.rgba[std::size_t(4 * y * W)];
        std::int64_t first = -1, last = -1, count = 0;
        for (std::int64_t x = 0; x < W; ++x) {
            if (row[4 * x + 3] < 128) continue;
            if (first < 0) first = x;
            last = x;
            ++count;
        }
        if (count == 0 || last - first + 1 != count) return std::nullopt;
        // Twice the distance between the run's centre and the picture's centre line.
        const std::int64_t e = std::abs(first + last + 1 - W);
        if ((W <= 23 && e > 2) || (W >= 24 && e > W / 12)) return std::nullopt;
        profile.radii.push_back(count);

        // The band's colour: the per-channel median of the run without its outer fifths, which
        // are the object's shaded or anti-aliased edges.
        const std::int64_t drop = count / 5;
        std::int64_t packed = 0;
        for (int c = 0; c < 3; ++c) {
            std::vector<std::uint8_t> values;
            for (std::int64_t x = first + drop; x <= last - drop; ++x)
                values.push_back(row[4 * x + c]);
            std::sort(values.begin(), values.end());
            packed = (packed << 8) | values[values.size() / 2];
        }
        profile.colors.push_back(packed);
    }
    // A wide base near the bottom and a narrower neck near the top.
    if (!(profile.radii[3] > W / 2 && profile.radii[27] < (2 * W) / 3)) return std::nullopt;
    profile.colors.pop_back();  // the top row's colour belongs to no band
    return profile;
}

std::string turnedRecipe(const TurnedProfile& profile) {
    const std::int64_t height = profile.height;
    const auto& radii = profile.radii;
    const auto& colors = profile.colors;
    // Heights are doubled like the radii (full widths used as radii), so the model keeps the
    // proportions of the cut-out.
    auto y = [&](std::int64_t k) { return (2 * height * k) / 32; };
    std::string text;
    char color[16];
    for (std::size_t i = 0; i < TurnedProfile::colorCount; ++i) {
        if (i > 0) text += '\n';
        const std::string paint = "p" + std::to_string(i);
        std::snprintf(color, sizeof color, "%06llx", static_cast<unsigned long long>(colors[i]));
        text += "paint " + paint + " " + color + "\n";
        text += "turn " + paint;
        if (i == 0) text += " 0 0";
        text += " " + std::to_string(radii[i]) + " " + std::to_string(y(std::int64_t(i)));
        text += " " + std::to_string(radii[i + 1]) + " " + std::to_string(y(std::int64_t(i) + 1));
        if (i == TurnedProfile::colorCount - 1) text += " 0 " + std::to_string(y(32));
    }
    return text;
}

std::shared_ptr<scene::Node> turnedModel(const TurnedProfile& profile) {
    if (!profile.valid()) return nullptr;
    try {
        // Without a photo "crop" fails before anything is measured.
        const Recipe::Measure noPhoto = [](const std::filesystem::path&,
                                           const std::array<double, 5>&) -> Silhouette {
            throw RecipeError("No photo");
        };
        return Recipe::compile(turnedRecipe(profile), "Profile", std::nullopt, noPhoto);
    } catch (const std::exception& error) {
        qCDebug(qvObjects, "the turned profile's recipe doesn't compile: %s", error.what());
        return nullptr;
    }
}

}  // namespace qv

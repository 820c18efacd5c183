// Measuring a recipe's photo with the vision layer, and the recipe entry points that use the real
// models. Kept apart so that code compiling recipes without photos (turned profiles) never links
// the models.
#include "main/recipes/Recipe.h"
#include "platform/files/FileError.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace qv {

Silhouette::Silhouette(const std::filesystem::path& photo, const std::array<double, 5>& crop,
                       vision::Service& vision) {
    const auto corrupt = [] { return files::FileError(files::FileError::Code::corruptFile); };
    const auto source = imageio::ImageSource::open(photo.string());
    if (!source) throw corrupt();
    // The recipe language keeps the size within 10000, so the integer part always fits.
    const auto thumbnail = source->thumbnail(std::int64_t(crop[0]));
    if (!thumbnail) throw corrupt();
    const auto cut = thumbnail->cropped(crop[1], crop[2], crop[3], crop[4]);
    if (!cut) throw corrupt();

    vision::Requests requests;
    requests.foregroundInstanceMask.emplace();
    const vision::Results results = vision.perform(requests, *cut);
    const auto& observations = results.foregroundInstanceMask;
    if (!observations || observations->empty() || observations->front().allInstances().empty())
        throw RecipeError("No foreground in " + photo.filename().string());
    const auto& observation = observations->front();
    *this = measure(observation.maskedImage(observation.allInstances(), true));
}

Silhouette::Silhouette(const std::filesystem::path& photo, const std::array<double, 5>& crop)
    : Silhouette(photo, crop, vision::modelService()) {}

std::shared_ptr<scene::Node> Recipe::compile(std::string_view text, std::string_view name,
                                             const std::optional<std::filesystem::path>& photo) {
    return compile(text, name, photo,
                   [](const std::filesystem::path& p, const std::array<double, 5>& crop) {
                       return Silhouette(p, crop);
                   });
}

std::shared_ptr<scene::Node> Recipe::build(const std::filesystem::path& recipe,
                                           const std::filesystem::path& photo) {
    return compile(readText(recipe), recipe.filename().string(), photo);
}

}  // namespace qv

#include <algorithm>

#include "main/cutout/SceneSample.h"
#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/charms/Log.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/graphics/Image.h"
#include "platform/vision/Vision.h"

namespace qv {

using Kind = SceneCharm::Kind;
using Detail = SceneCharm::Detail;

// Scores are 32-bit: every threshold is a float literal, so an exact 0.3f does not pass > 0.3f.
std::optional<Kind> SceneCharm::theme(const LabelScores& s, bool gate) {
    auto above = [&](std::string_view label, float threshold) {
        return score(s, label) > threshold;
    };
    if (SubjectLifter::indicatesWildlife(s)) return std::nullopt;
    if (gate && above("outdoor", 0.4f)) return Kind::gate;
    if (above("grill", 0.6f) && above("cookware", 0.6f)) return Kind::grill;
    if (above("illustrations", 0.3f) && above("sign", 0.25f)) return Kind::palette;
    if (above("crosswalk", 0.65f) && above("outdoor", 0.7f)) return Kind::skyline;
    if (above("tulip", 0.5f)) return Kind::parasol;
    if (above("blossom", 0.5f) && above("grass", 0.5f)) return Kind::parasol;
    if (above("statue", 0.6f) && above("wood_processed", 0.6f)) return Kind::lantern;
    if (above("blossom", 0.5f)) return Kind::fan;
    if (above("flower_arrangement", 0.6f)) return Kind::fan;
    if (above("balloon", 0.55f)) return Kind::balloons;
    if (above("costume", 0.18f) && above("celebration", 0.18f) && above("headgear", 0.1f)) {
        return Kind::balloons;
    }
    if (above("ice_cream", 0.4f)) return Kind::cone;
    if (above("roe", 0.15f) && above("salmon", 0.15f)) return Kind::roe;
    if (above("roe", 0.15f) && above("sushi", 0.3f)) return Kind::roe;
    if (above("sushi", 0.3f)) return Kind::sushi;
    if (above("tableware", 0.65f) && above("plate", 0.5f)) return Kind::tea;
    if (above("cableway", 0.45f)) return Kind::cableCar;
    if (above("watercraft", 0.3f) && above("water", 0.35f)) return Kind::sailboat;
    if (above("sunset_sunrise", 0.5f)) return Kind::sunset;
    if (above("cityscape", 0.45f)) return Kind::skyline;
    if (above("building", 0.2f) && above("billboards", 0.35f)) return Kind::skyline;
    if (above("building", 0.2f) && above("sky", 0.8f)) return Kind::skyline;
    // A missing "barrel" or "container" counts as 0 here.
    const bool stored = std::max(score(s, "barrel"), score(s, "container")) >= 0.5f;
    if (above("wood_processed", 0.7f) && !stored &&
        (above("lantern", 0.5f) || above("window", 0.55f) ||
         (above("structure", 0.5f) && above("path", 0.3f)) ||
         (above("structure", 0.5f) && above("decorative_plant", 0.5f)))) {
        return Kind::lantern;
    }
    return std::nullopt;
}

std::optional<Detail> SceneCharm::detail(Kind kind, const LabelScores& s) {
    auto above = [&](std::string_view label, float threshold) {
        return score(s, label) > threshold;
    };
    switch (kind) {
        case Kind::gate:
            if (above("lake", 0.35f)) return Detail::lake;
            break;
        case Kind::skyline:
            if (above("crosswalk", 0.65f)) return Detail::crossing;
            if (above("storefront", 0.25f)) return Detail::shop;
            if (above("hill", 0.55f)) return Detail::hill;
            if (above("billboards", 0.35f)) return Detail::street;
            break;
        case Kind::sunset:
            if (above("storefront", 0.25f)) return Detail::shop;
            break;
        case Kind::balloons:
            if (above("costume", 0.18f)) return Detail::celebration;
            break;
        case Kind::lantern:
            if (above("statue", 0.6f)) return Detail::statue;
            if (above("rocks", 0.5f)) return Detail::stone;
            if (above("window", 0.55f)) return Detail::window;
            break;
        case Kind::sushi:
            if (above("wasabi", 0.55f)) return Detail::chopsticks;
            break;
        case Kind::cone:
            if (above("drinking_glass", 0.4f)) return Detail::glass;
            break;
        case Kind::tea:
            if (above("spoon", 0.35f)) return Detail::spoon;
            break;
        case Kind::parasol:
            if (above("tulip", 0.5f)) return Detail::tulip;
            break;
        case Kind::roe:
            // A missing "seaweed" counts as below.
            if (above("salmon", 0.15f) && score(s, "seaweed") < 0.15f) return Detail::salmon;
            break;
        case Kind::fan:
        case Kind::sailboat:
        case Kind::cableCar:
        case Kind::grill:
        case Kind::palette:
            break;
    }
    return std::nullopt;
}

std::optional<SceneCharm::Recognition> SceneCharm::recognize(vision::Service& vision,
                                                             const gfx::Image& photo,
                                                             std::stop_token stop) {
    if (std::min(photo.width(), photo.height()) < 96) return std::nullopt;
    vision::Requests request;
    request.classification.emplace();
    vision::Results results;
    try {
        results = vision.perform(request, photo);
    } catch (const vision::Error& error) {
        qCWarning(qvCharms, "the scene classification failed: %s", error.what());
        return std::nullopt;
    }
    if (stop.stop_requested()) return std::nullopt;
    if (!results.classification) return std::nullopt;
    const auto sample = SceneSample::make(photo);
    if (!sample) return std::nullopt;

    Recognition recognition;
    for (const auto& observation : *results.classification) {
        auto [it, added] =
            recognition.scores.emplace(observation.identifier, observation.confidence);
        if (!added) it->second = std::max(it->second, observation.confidence);
    }
    const bool gate =
        sample->gateBeams || (sample->redStructure && score(recognition.scores, "lake") > 0.35f);
    const auto kind = theme(recognition.scores, gate);
    if (!kind) return recognition;

    SceneCharm charm;
    charm.kind = *kind;
    charm.accent = *kind == Kind::cone ? sample->center : sample->accent;
    charm.shade = sample->shade;
    charm.appearance = sample->appearance;
    charm.appearance->detail = detail(*kind, recognition.scores);
    recognition.charm = charm;
    return recognition;
}

}  // namespace qv

/*
 * Turns a photo into a charm by scoring its labels and sampling its colours. recognize() runs the
 * classification, gathers one score per label and joins the sample's gate signs with the lake
 * score; theme() then picks the kind and detail() its variant from the same scores. Both take the
 * first rule that matches, so the order of their tests is part of the result. No result at all
 * means the photo could not be judged or the work was stopped, while a result without a charm
 * means that no theme matched.
 */
#include <algorithm>

#include "main/core/Labels.h"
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
    // Wildlife rules out every theme, even a gate found in the picture.
    if (SubjectLifter::indicatesWildlife(s)) return std::nullopt;
    if (gate && above(labels::outdoor, 0.4f)) return Kind::gate;
    if (above(labels::grill, 0.6f) && above(labels::cookware, 0.6f)) return Kind::grill;
    if (above(labels::illustrations, 0.3f) && above(labels::sign, 0.25f)) return Kind::palette;
    // This threshold equals the one for Detail::crossing, so a skyline chosen here is always a
    // crossing.
    if (above(labels::crosswalk, 0.65f) && above(labels::outdoor, 0.7f)) return Kind::skyline;
    if (above(labels::tulip, 0.5f)) return Kind::parasol;
    // The pair has to be tested before blossom alone, which gives a fan: blossom 0.6 with grass
    // 0.6 is a parasol, with grass 0.4 a fan.
    if (above(labels::blossom, 0.5f) && above(labels::grass, 0.5f)) return Kind::parasol;
    if (above(labels::statue, 0.6f) && above(labels::wood_processed, 0.6f)) return Kind::lantern;
    if (above(labels::blossom, 0.5f)) return Kind::fan;
    if (above(labels::flower_arrangement, 0.6f)) return Kind::fan;
    if (above(labels::balloon, 0.55f)) return Kind::balloons;
    if (above(labels::costume, 0.18f) && above(labels::celebration, 0.18f) &&
        above(labels::headgear, 0.1f)) {
        return Kind::balloons;
    }
    if (above(labels::ice_cream, 0.4f)) return Kind::cone;
    // Both roe rules come before plain sushi, which would otherwise take their photos: roe 0.2
    // with sushi 0.4 gives roe rolls.
    if (above(labels::roe, 0.15f) && above(labels::salmon, 0.15f)) return Kind::roe;
    if (above(labels::roe, 0.15f) && above(labels::sushi, 0.3f)) return Kind::roe;
    if (above(labels::sushi, 0.3f)) return Kind::sushi;
    if (above(labels::tableware, 0.65f) && above(labels::plate, 0.5f)) return Kind::tea;
    if (above(labels::cableway, 0.45f)) return Kind::cableCar;
    if (above(labels::watercraft, 0.3f) && above(labels::water, 0.35f)) return Kind::sailboat;
    if (above(labels::sunset_sunrise, 0.5f)) return Kind::sunset;
    if (above(labels::cityscape, 0.45f)) return Kind::skyline;
    if (above(labels::building, 0.2f) && above(labels::billboards, 0.35f)) return Kind::skyline;
    if (above(labels::building, 0.2f) && above(labels::sky, 0.8f)) return Kind::skyline;
    // A missing "barrel" or "container" counts as 0 here.
    const bool stored = std::max(score(s, labels::barrel), score(s, labels::container)) >= 0.5f;
    if (above(labels::wood_processed, 0.7f) && !stored &&
        (above(labels::lantern, 0.5f) || above(labels::window, 0.55f) ||
         (above(labels::structure, 0.5f) && above(labels::path, 0.3f)) ||
         (above(labels::structure, 0.5f) && above(labels::decorative_plant, 0.5f)))) {
        return Kind::lantern;
    }
    return std::nullopt;
}

// Must be given the kind that theme() chose, since a label counts only under its own kind: a
// storefront changes a skyline or a sunset and nothing else.
std::optional<Detail> SceneCharm::detail(Kind kind, const LabelScores& s) {
    auto above = [&](std::string_view label, float threshold) {
        return score(s, label) > threshold;
    };
    switch (kind) {
        case Kind::gate:
            if (above(labels::lake, 0.35f)) return Detail::lake;
            break;
        case Kind::skyline:
            // With several labels present the earlier one wins, so a crosswalk at 0.7 hides a
            // storefront at 0.9.
            if (above(labels::crosswalk, 0.65f)) return Detail::crossing;
            if (above(labels::storefront, 0.25f)) return Detail::shop;
            if (above(labels::hill, 0.55f)) return Detail::hill;
            if (above(labels::billboards, 0.35f)) return Detail::street;
            break;
        case Kind::sunset:
            if (above(labels::storefront, 0.25f)) return Detail::shop;
            break;
        case Kind::balloons:
            if (above(labels::costume, 0.18f)) return Detail::celebration;
            break;
        case Kind::lantern:
            if (above(labels::statue, 0.6f)) return Detail::statue;
            if (above(labels::rocks, 0.5f)) return Detail::stone;
            if (above(labels::window, 0.55f)) return Detail::window;
            break;
        case Kind::sushi:
            if (above(labels::wasabi, 0.55f)) return Detail::chopsticks;
            break;
        case Kind::cone:
            if (above(labels::drinking_glass, 0.4f)) return Detail::glass;
            break;
        case Kind::tea:
            if (above(labels::spoon, 0.35f)) return Detail::spoon;
            break;
        case Kind::parasol:
            if (above(labels::tulip, 0.5f)) return Detail::tulip;
            break;
        case Kind::roe:
            // A missing "seaweed" counts as below.
            if (above(labels::salmon, 0.15f) && score(s, labels::seaweed) < 0.15f)
                return Detail::salmon;
            break;
        // These kinds have no variants. They are listed instead of using a default, so a compiler
        // can warn when a new kind is left out.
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
    // The shorter side decides: 95 by 400 is refused, 96 by 96 goes on.
    if (std::min(photo.width(), photo.height()) < 96) return std::nullopt;
    vision::Requests request;
    request.classification.emplace();
    vision::Results results;
    try {
        results = vision.perform(request, photo);
    } catch (const vision::Error& error) {
        // Only the vision library's own error becomes an empty result; other exceptions pass
        // through to the caller.
        qCWarning(qvCharms, "the scene classification failed: %s", error.what());
        return std::nullopt;
    }
    // The one check for a stop, placed after the classification so that a cancelled call skips the
    // sampling.
    if (stop.stop_requested()) return std::nullopt;
    if (!results.classification) return std::nullopt;
    const auto sample = SceneSample::make(photo);
    if (!sample) return std::nullopt;

    Recognition recognition;
    for (const auto& observation : *results.classification) {
        auto [it, added] =
            recognition.scores.emplace(observation.identifier, observation.confidence);
        // emplace() leaves an existing entry alone, so a repeated label needs this step to keep
        // its best score: 0.3 and then 0.8 gives 0.8.
        if (!added) it->second = std::max(it->second, observation.confidence);
    }
    // Beams are enough by themselves, while a red structure also needs a lake. That limit is the
    // one for Detail::lake, so a gate found this way has the lake detail. theme() still asks for
    // an outdoor score.
    const bool gate = sample->gateBeams ||
                      (sample->redStructure && score(recognition.scores, labels::lake) > 0.35f);
    const auto kind = theme(recognition.scores, gate);
    if (!kind) return recognition;

    SceneCharm charm;
    charm.kind = *kind;
    charm.accent = *kind == Kind::cone ? sample->center : sample->accent;
    charm.shade = sample->shade;
    charm.appearance = sample->appearance;
    // The appearance has to be assigned first, because the detail is written into the value it
    // holds.
    charm.appearance->detail = detail(*kind, recognition.scores);
    recognition.charm = charm;
    return recognition;
}

}  // namespace qv

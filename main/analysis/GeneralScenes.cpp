// The second half of the decision for photos without a modelled subject: where the street
// detector starts, whether an empty exterior scene may become a picture postcard, and the
// postcard itself.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "main/analysis/Sculptor.h"
#include "main/analysis/SculptorDetail.h"
#include "main/core/Labels.h"
#include "main/keepsakes/objects/Dispatch.h"
#include "main/keepsakes/objects/PostcardModel.h"

namespace qv {

namespace {

// No person or animal among the labels (a missing label passes), and some labels at all.
bool clear(const LabelScores& scores) {
    if (scores.empty() || SubjectLifter::indicatesWildlife(scores)) return false;
    for (const std::string_view label : {labels::people, labels::adult, labels::child}) {
        if (score(scores, label) >= 0.1f) return false;
    }
    return true;
}

}  // namespace

int Sculptor::streetStart(PhotoScan& scan, const SceneSurvey& survey) {
    // The row past the survey's last: the street detector's "no start".
    constexpr int noStart = SceneSurvey::side;
    const LabelScores& scores = survey.scores;
    if (survey.kind || scores.empty() || !(score(scores, labels::outdoor) > 0.4f)) return noStart;
    const bool stairs = score(scores, labels::stairs) > 0.5f;
    if (!stairs && !(score(scores, labels::track_rail) > 0.5f) &&
        !(score(scores, labels::storefront) > 0.25f))
        return noStart;
    const std::optional<Evidence>& evidence = scan.evidence();
    if (!evidence) return noStart;

    // The lowest point of a person, hand or animal, as a fraction of the height from the top.
    double lowest = 0;
    const std::vector<geo::Rect> exclusions = evidence->exclusions();
    for (const auto* rects : {&exclusions, &evidence->bodies, &evidence->pets}) {
        for (const geo::Rect& r : *rects) lowest = std::max(lowest, r.maxY());
    }
    // People on stairs are often too small in the whole photo; look again in its centre.
    if (stairs) {
        const gfx::Image& photo = scan.photo();
        const double width = double(photo.width()), height = double(photo.height());
        const double side = std::min(width, height);
        const auto square =
            detail::cropOutward(photo, {{(width - side) / 2, (height - side) / 2}, {side, side}});
        if (!square) return noStart;
        vision::Requests bodies;
        bodies.humanRectangles.emplace();
        const auto found = detail::performed(scan.vision(), bodies, square->image);
        if (!found || !found->humanRectangles) return noStart;
        for (const vision::DetectedObjectObservation& human : *found->humanRectangles) {
            const double bottomInCrop = 1 - human.boundingBox.minY();
            lowest = std::max(
                lowest, (square->pixels.height() * bottomInCrop + square->pixels.minY()) / height);
        }
    }
    // Past the photo's bottom (a box the vision layer reports beyond it) is its bottom, so the
    // start stays within 3…98.
    lowest = std::min(lowest, 1.0);
    return lowest > 0 ? int(std::ceil(lowest * SceneSurvey::side)) + 2 : 0;
}

bool Sculptor::allowsGeneralScene(const std::optional<Evidence>& evidence, SkipReason first,
                                  const imageio::ImageSource* source, std::stop_token stop) const {
    if (stop.stop_requested() || first == SkipReason::unavailable || first == SkipReason::people ||
        first == SkipReason::living)
        return false;
    if (!evidence || !evidence->faces.empty() || !evidence->bodies.empty() ||
        !evidence->pets.empty() || evidence->hasHands || !evidence->exclusions().empty())
        return false;
    if (!clear(evidence->scores) || !source) return false;

    // A second look at a fresh upright copy, which the evidence's photo may not have been.
    const auto copy = SubjectLifter::upright(*source, 1536);
    if (!copy) return false;
    vision::Requests requests;
    requests.classification.emplace();
    requests.humanRectangles.emplace();
    requests.faceRectangles.emplace();
    requests.handPose = vision::HandPoseRequest{.maximumHandCount = 8};
    const auto seen = detail::performed(*vision_, requests, *copy);
    if (!seen || stop.stop_requested()) return false;
    if (!seen->classification || !seen->humanRectangles || !seen->faceRectangles || !seen->handPose)
        return false;
    if (!seen->humanRectangles->empty() || !seen->faceRectangles->empty() ||
        !seen->handPose->empty())
        return false;
    const LabelScores scores = detail::labelScores(*seen->classification);
    return clear(scores) && PostcardModel::exterior(scores, 0.1f);
}

namespace detail {

geo::Rect postcardCrop(std::int64_t width, std::int64_t height, double horizon) {
    const double w = double(width), h = double(height);
    const double cardHeight = std::min(std::floor(w / 0.62), h);
    const double cardWidth = std::min(std::floor(2.2 * h), w);
    const double row = horizon * h;
    // Centred, unless the horizon would sit below 88 % of the card; never above 12 % of it.
    const double preferred = std::max((h - cardHeight) / 2, row - 0.88 * cardHeight);
    const double top =
        std::floor(std::max(0.0, std::min({preferred, row - 0.12 * cardHeight, h - cardHeight})));
    const double left = std::floor((w - cardWidth) / 2);
    return {{left, top}, {cardWidth, cardHeight}};
}

}  // namespace detail

std::optional<Sculpture> Sculptor::postcard(const gfx::Image& image, double horizon,
                                            std::stop_token stop) {
    const geo::Rect card = detail::postcardCrop(image.width(), image.height(), horizon);
    if (stop.stop_requested()) return std::nullopt;
    auto crop = image.cropped(card);
    if (!crop) return std::nullopt;
    auto gridded = SubjectLifter::grid(*crop);
    if (!gridded) return std::nullopt;
    SubjectPixels pixels = std::move(gridded->pixels);
    pixels.form = SubjectPixels::Form::postcard;
    auto built = qv::model(pixels, *crop);
    if (!built) return std::nullopt;
    const double width = double(image.width()), height = double(image.height());
    const geo::Rect bounds{{card.minX() / width, card.minY() / height},
                           {card.width() / width, card.height() / height}};
    return Sculpture{std::move(built),
                     Sculpture::Origin(Sculpture::Origin::Cutout{std::move(pixels), *crop}),
                     bounds};
}

}  // namespace qv

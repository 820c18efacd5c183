// The photo's vision evidence: one call of six requests, the hand strips of photos of food, and
// the regions the scene readings avoid.
#include <algorithm>
#include <initializer_list>

#include "main/analysis/Log.h"
#include "main/analysis/Sculptor.h"
#include "main/analysis/SculptorDetail.h"
#include "main/core/Labels.h"

namespace qv {

namespace {

using Evidence = Sculptor::Evidence;

const geo::Rect unitSquare{{0, 0}, {1, 1}};

// Shared by the pass over the whole photo and the strips, so each pass can return up to eight
// hands.
vision::HandPoseRequest handPose() {
    return {.maximumHandCount = 8};
}

// One box per observed hand of a pass over the part of the photo from x0 to x0 + w of its width
// (its full height) into `people`, grown by a margin in photo pixels so that the fingers' reach
// is covered. False when the pass has no results or a hand's points can't be read.
bool excludeHands(const std::optional<std::vector<vision::HandObservation>>& hands, double x0,
                  double w, double photoWidth, double photoHeight, Evidence& evidence) {
    if (!hands) return false;
    for (const vision::HandObservation& hand : *hands) {
        // Set even when no point is confident enough to give a box.
        evidence.hasHands = true;
        if (!hand.recognizedPoints) return false;
        geo::Rect box = geo::Rect::null();
        for (const vision::RecognizedPoint& point : *hand.recognizedPoints) {
            if (!(point.confidence >= 0.3f)) continue;
            // Locations are in the unit square of the pass's image with y upwards. For a strip
            // with x0 = 0.25 and w = 0.5, (0.6, 0.9) becomes (0.55, 0.1) in the photo, y
            // downwards.
            box = box.unionWith({{x0 + w * point.location.x, 1 - point.location.y}, {0, 0}});
        }
        if (box.isNull()) continue;
        // Worked out in pixels so that the margin reaches equally far across and down. In a 4000 ×
        // 3000 photo a hand of 400 × 600 pixels gets max(105, 84) = 105, which is 0.026 of the
        // width and 0.035 of the height.
        const double margin =
            std::max(0.035 * std::min(photoWidth, photoHeight),
                     0.14 * std::max(box.width() * photoWidth, box.height() * photoHeight));
        const geo::Rect grown =
            box.insetBy(-margin / photoWidth, -margin / photoHeight).intersection(unitSquare);
        // Only a box wholly outside the photo (or NaN) clips to nothing.
        if (!grown.isNull()) evidence.people.push_back(grown);
    }
    return true;
}

template <class Observation>
std::vector<geo::Rect> topLeft(const std::vector<Observation>& observations) {
    std::vector<geo::Rect> rects;
    rects.reserve(observations.size());
    for (const Observation& o : observations)
        rects.push_back(geo::bottomLeftToTopLeft(o.boundingBox));
    return rects;
}

}  // namespace

namespace detail {

std::optional<vision::Results> performed(vision::Service& vision, const vision::Requests& requests,
                                         const gfx::Image& image) {
    // Only vision errors become nullopt; another kind of exception passes through.
    try {
        return vision.perform(requests, image);
    } catch (const vision::Error& error) {
        qCWarning(qvAnalysis, "the photo's vision requests failed: %s", error.what());
        return std::nullopt;
    }
}

LabelScores labelScores(const std::vector<vision::ClassificationObservation>& observations) {
    LabelScores scores;
    for (const vision::ClassificationObservation& o : observations) {
        auto [it, added] = scores.emplace(o.identifier, o.confidence);
        // An identifier reported twice keeps its higher confidence.
        if (!added) it->second = std::max(it->second, o.confidence);
    }
    return scores;
}

std::optional<Crop> cropOutward(const gfx::Image& image, const geo::Rect& pixels) {
    const geo::Rect whole{{0, 0}, {double(image.width()), double(image.height())}};
    const geo::Rect rounded = pixels.integral().intersection(whole);
    auto cropped = image.cropped(rounded);
    if (!cropped) return std::nullopt;
    // The clipped whole-pixel rectangle is returned with the crop, as its edges can differ from
    // those asked for; positions found in the crop must be mapped by it.
    return Crop{std::move(*cropped), rounded};
}

}  // namespace detail

// One missing result, from the first call or a strip, fails the whole analysis, while empty lists
// of humans, faces, animals or hands are accepted. The stop token is only looked at between vision
// calls, so a running call is finished first.
Skippable<Evidence> Sculptor::analyze(vision::Service& vision, const gfx::Image& photo,
                                      std::stop_token stop) {
    constexpr SkipReason failed = SkipReason::unavailable;
    vision::Requests requests;
    requests.personSegmentation.emplace();
    requests.humanRectangles.emplace();
    requests.handPose = handPose();
    requests.faceRectangles.emplace();
    requests.animalRecognition.emplace();
    requests.classification.emplace();
    const auto results = detail::performed(vision, requests, photo);
    if (!results || stop.stop_requested()) return failed;

    Evidence evidence;
    const auto& segmentation = results->personSegmentation;
    if (!segmentation || segmentation->empty()) return failed;
    auto mask = SubjectLifter::bytes(segmentation->front().pixelBuffer);
    if (!mask) return failed;
    evidence.mask = std::move(*mask);

    const auto& humans = results->humanRectangles;
    const auto& faces = results->faceRectangles;
    const auto& animals = results->animalRecognition;
    if (!humans || !faces || !animals) return failed;
    for (const vision::DetectedObjectObservation& face : *faces) {
        // `faces` keeps the bottom-left origin of the vision results; `people` holds top-left
        // boxes.
        evidence.faces.push_back(face.boundingBox);
        evidence.people.push_back(geo::bottomLeftToTopLeft(face.boundingBox));
    }
    for (const vision::DetectedObjectObservation& human : *humans) {
        const geo::Rect& body = human.boundingBox;
        // A quarter comes off each side, so a body box 0.4 wide excludes only its middle 0.2 and
        // food beside the body stays usable.
        const geo::Rect centralHalf = body.insetBy(body.width() / 4, body.height() / 4);
        evidence.people.push_back(geo::bottomLeftToTopLeft(centralHalf));
    }

    if (!results->classification) return failed;
    evidence.scores = detail::labelScores(*results->classification);

    const double width = double(photo.width()), height = double(photo.height());
    if (!excludeHands(results->handPose, 0, 1, width, height, evidence)) return failed;
    // Hands holding a dish or a cup hide among the food; a closer look at three overlapping
    // halves of the photo finds more of them.
    if (std::max(score(evidence.scores, labels::food), score(evidence.scores, labels::tableware)) >=
        0.1f) {
        vision::Requests handsOnly;
        handsOnly.handPose = handPose();
        // A hand cut by one strip's edge can lie whole in the next. A hand seen in several passes
        // adds a box for each, as nothing here merges them.
        for (const double start : {0.0, 0.25, 0.5}) {
            if (stop.stop_requested()) return failed;
            const auto strip =
                detail::cropOutward(photo, {{start * width, 0}, {width / 2, height}});
            if (!strip) return failed;
            const auto found = detail::performed(vision, handsOnly, strip->image);
            if (!found || !excludeHands(found->handPose, strip->pixels.minX() / width,
                                        strip->pixels.width() / width, width, height, evidence))
                return failed;
        }
    }

    // Whole body boxes, in contrast to the central halves in `people`. Pets are kept apart and add
    // nothing to exclusions().
    evidence.bodies = topLeft(*humans);
    evidence.pets = topLeft(*animals);
    return evidence;
}

std::vector<geo::Rect> Sculptor::Evidence::exclusions() const {
    std::vector<geo::Rect> regions = people;
    const std::int64_t width = mask.width, height = mask.height;
    // Divides the size, where a product of width and height could overflow. A mask with too few
    // values is ignored and only the boxes in `people` remain.
    if (width <= 0 || height <= 0 || std::int64_t(mask.values.size()) / width < height)
        return regions;
    for (std::int64_t r = 0; r < height; ++r) {
        const std::uint8_t* row = mask.values.data() + r * width;
        for (std::int64_t s = 0; s < width;) {
            if (row[s] < 128) {
                ++s;
                continue;
            }
            // Each run of values from 128 up becomes one rectangle a row high. In a mask 256 wide,
            // s = 64 and e = 128 give x = 0.25 and a width of 0.25.
            std::int64_t e = s + 1;
            while (e < width && row[e] >= 128) ++e;
            regions.push_back({{double(s) / double(width), double(r) / double(height)},
                               {double(e - s) / double(width), 1.0 / double(height)}});
            s = e;
        }
    }
    return regions;
}

const std::optional<Evidence>& Sculptor::PhotoScan::evidence() {
    if (!analyzed_) {
        // Set before the analysis, so a failed one isn't tried again and later calls return the
        // empty result at once.
        analyzed_ = true;
        if (auto found = analyze(*vision_, photo_, stop_)) evidence_ = std::move(found).value();
    }
    return evidence_;
}

const std::optional<gfx::Image>& Sculptor::PhotoScan::upright(const imageio::ImageSource& source,
                                                              const UprightReader& read) {
    if (!uprightRead_) {
        // Only the first call reads, and an empty outcome is kept too; `source` and `read` of
        // later calls are ignored.
        uprightRead_ = true;
        upright_ = read(source, 2048);
    }
    return upright_;
}

}  // namespace qv

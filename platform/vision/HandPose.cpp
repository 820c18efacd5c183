/*
 * Finds hands in two stages: a palm detector looks at the whole image and at overlapping tiles,
 * then a landmark model reads a turned square around each merged palm and returns its joints.
 * Palms are mapped to image pixels as soon as they are decoded, so results of different tiles can
 * be compared directly. Merging must come before the landmark stage, which takes the palms in the
 * order given and stops after a limited number of tries. The last step converts a hand to
 * normalised points.
 */
#include "platform/vision/HandPose.h"

#include <algorithm>
#include <cmath>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/geometry/Numeric.h"
#include "platform/vision/Detector.h"
#include "platform/vision/Error.h"

namespace qv::vision {

namespace {

// MediaPipe's region rule for the landmark model: the palm box's longer side
// grown 2.6 times, its centre moved half the box height towards the fingers.
constexpr float kRegionScale = 2.6f;
constexpr float kRegionShift = 0.5f;

// Expects finite joints; handsOfPalms calls it only after the presence test, which a hand with a
// non-finite joint fails.
cv::Rect2f jointBounds(const Hand& hand) {
    float x0 = hand.joints[0].x, y0 = hand.joints[0].y, x1 = x0, y1 = y0;
    for (const cv::Point2f& p : hand.joints) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

const std::vector<Anchor>& palmAnchors() {
    static const std::vector<Anchor> anchors = [] {
        // On the 192-pixel input, stride 8 gives 24 x 24 x 2 = 1152 anchors and the three strides
        // of 16 give 12 x 12 x 6 = 864, together 2016.
        constexpr std::array<int, 4> strides{8, 16, 16, 16};
        return ssdAnchors(kPalmInput, strides, 2);
    }();
    return anchors;
}

std::vector<Palm> decodePalms(const cv::Mat& regressors, const cv::Mat& logits,
                              const Letterbox& input, float threshold) {
    std::vector<Palm> palms;
    // Seven keypoints of two values each, after the four box values, make up the 18 columns of a
    // row.
    for (const SsdDetection& d : weightedSuppression(
             decodeSsd(regressors, logits, palmAnchors(), 7, kPalmInput, threshold), 0.3f)) {
        Palm p;
        p.score = d.score;
        p.box = input.toImage(d.box);
        for (size_t k = 0; k < p.keypoints.size(); ++k)
            p.keypoints[k] = input.toImage(d.keypoints[k]);
        palms.push_back(p);
    }
    return palms;
}

std::vector<cv::Rect> palmRegions(cv::Size image) {
    std::vector<cv::Rect> regions{cv::Rect(0, 0, image.width, image.height)};
    // For a width of 1000 the tiles are 600 wide and start at 0 and 400, so they share 200 pixels.
    // The minimum of 1 keeps tiles of a tiny image from being empty.
    const int w = std::max(1, int(std::lround(image.width * 0.6))),
              h = std::max(1, int(std::lround(image.height * 0.6)));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            regions.emplace_back(col ? image.width - w : 0, row ? image.height - h : 0, w, h);
    return regions;
}

std::vector<Palm> mergePalms(std::vector<Palm> palms, float threshold) {
    // The sort makes the first palm of each overlapping group its best. Being stable, it lets the
    // earlier region win a tie, so the whole image goes before the tiles.
    std::stable_sort(palms.begin(), palms.end(),
                     [](const Palm& a, const Palm& b) { return a.score > b.score; });
    std::vector<Palm> kept;
    for (const Palm& p : palms) {
        const bool repeated = std::any_of(
            kept.begin(), kept.end(), [&](const Palm& k) { return iou(k.box, p.box) > threshold; });
        if (!repeated) kept.push_back(p);
    }
    return kept;
}

// Builds the map from the two input axes, scaled to image pixels per input pixel, and picks the
// origin so that the middle of the input lands on center. With up = (0, -1), side 448 and input
// 224, it is a plain scaling by 2 without rotation.
cv::Matx23f HandRegion::toImage(int inputSize) const {
    // Input x runs along `right`, input y downwards, i.e. against `up`.
    const cv::Point2f right(-up.y, up.x);
    const float s = side / float(inputSize);
    const cv::Point2f ex = right * s, ey = -up * s;
    const cv::Point2f origin = center - (ex + ey) * (float(inputSize) / 2);
    return {ex.x, ey.x, origin.x, ex.y, ey.y, origin.y};
}

HandRegion handRegion(const Palm& palm) {
    HandRegion r;
    cv::Point2f d = palm.keypoints[2] - palm.keypoints[0];
    const float len = std::hypot(d.x, d.y);
    // If wrist and finger base coincide or are not finite there is no direction, so the hand is
    // taken as upright; image y grows downwards, hence -1.
    r.up = len > 0 && std::isfinite(len) ? d / len : cv::Point2f(0, -1);
    const cv::Point2f centre(palm.box.x + palm.box.width / 2, palm.box.y + palm.box.height / 2);
    // A box 100 wide and 80 high moves the centre by 40 along the fingers and gives a side of 260.
    r.center = centre + r.up * (kRegionShift * palm.box.height);
    r.side = kRegionScale * std::max(palm.box.width, palm.box.height);
    return r;
}

Hand handLandmarks(Network& net, const cv::Mat3b& rgb, const HandRegion& region) {
    const cv::Matx23f map = region.toImage(kHandInput);
    cv::Mat3b crop;
    // The map leads from crop to image, which is the direction WARP_INVERSE_MAP expects; without
    // the flag OpenCV would invert it. Parts of the region beyond the image become black.
    cv::warpAffine(rgb, crop, map, cv::Size(kHandInput, kHandInput),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT);
    const cv::Mat blob =
        cv::dnn::blobFromImage(crop, 1.0 / 255, cv::Size(), cv::Scalar(), false, false);
    auto out = net.forward(blob, {"Identity", "Identity_1"});
    if (out[0].total() != 3 * kHandJointCount || out[1].total() != 1 || out[0].type() != CV_32F ||
        out[1].type() != CV_32F)
        throw Error("hand landmarks: unexpected output shapes");
    Hand hand;
    hand.presence = out[1].ptr<float>()[0];
    if (!std::isfinite(hand.presence)) hand.presence = 0;
    const float* v = out[0].ptr<float>();
    // Each joint has three values, of which x and y are used. The same map that cut the crop
    // carries them back to the image.
    for (int j = 0; j < kHandJointCount; ++j) {
        const float x = v[3 * j], y = v[3 * j + 1];
        hand.joints[size_t(j)] = {map(0, 0) * x + map(0, 1) * y + map(0, 2),
                                  map(1, 0) * x + map(1, 1) * y + map(1, 2)};
        // One unusable joint rejects the whole hand, since a presence of 0 fails the threshold in
        // handsOfPalms.
        if (!std::isfinite(x) || !std::isfinite(y)) hand.presence = 0;
    }
    return hand;
}

std::vector<Palm> palmsIn(Network& net, const cv::Mat3b& rgb, const cv::Rect& region) {
    return palmsIn(net, rgb, std::span<const cv::Rect>(&region, 1));
}

std::vector<Palm> palmsIn(Network& net, const cv::Mat3b& rgb, std::span<const cv::Rect> regions) {
    if (regions.empty()) return {};
    std::vector<Letterbox> inputs;
    std::vector<cv::Mat> images;
    for (const cv::Rect& region : regions) {
        // Each letterbox is kept, as its placement is needed to map that region's palms back.
        inputs.push_back(letterbox(rgb, region, kPalmInput));
        images.push_back(inputs.back().input);
    }
    const cv::Mat blob =
        cv::dnn::blobFromImages(images, 1.0 / 255, cv::Size(), cv::Scalar(), false, false);
    auto out = net.forward(blob, {"Identity", "Identity_1"});
    const size_t n = inputs.size(), anchors = palmAnchors().size();
    // The per-region pointers below step through the outputs by fixed offsets, so the totals must
    // match the batch exactly.
    if (out[0].type() != CV_32F || out[1].type() != CV_32F || !out[0].isContinuous() ||
        !out[1].isContinuous() || out[0].total() != n * anchors * 18 ||
        out[1].total() != n * anchors)
        throw Error("palm detector: unexpected output shapes");
    std::vector<Palm> palms;
    for (size_t i = 0; i < n; ++i) {
        // Row i of the batch, as the single pass would have given it.
        const cv::Mat regressors(int(anchors), 18, CV_32F, out[0].ptr<float>() + i * anchors * 18);
        // Both matrices are views into the network's output, which has to outlive the decoding.
        const cv::Mat logits(int(anchors), 1, CV_32F, out[1].ptr<float>() + i * anchors);
        for (const Palm& p : decodePalms(regressors, logits, inputs[i])) palms.push_back(p);
    }
    return palms;
}

std::vector<Hand> handsOfPalms(Network& landmarkNet, const cv::Mat3b& rgb,
                               const std::vector<Palm>& palms, int maxHands) {
    std::vector<Hand> hands;
    std::vector<cv::Rect2f> bounds;
    // Each palm costs a landmark pass: a bounded number of tries.
    const size_t tries = std::min(palms.size(), size_t(2 * kMaximumHands));
    // The cap of 16 tries also counts palms that yield no hand. With maxHands at 0 the landmark
    // model isn't run.
    for (size_t i = 0; i < tries && int(hands.size()) < maxHands; ++i) {
        Hand hand = handLandmarks(landmarkNet, rgb, handRegion(palms[i]));
        if (!(hand.presence >= kHandPresenceThreshold)) continue;
        const cv::Rect2f b = jointBounds(hand);
        // Palms that mergePalms kept apart can still lead to the same hand, so the joints' bounds
        // are compared as well.
        const bool repeated = std::any_of(bounds.begin(), bounds.end(),
                                          [&](const cv::Rect2f& k) { return iou(k, b) > 0.5f; });
        if (repeated) continue;
        bounds.push_back(b);
        hands.push_back(hand);
    }
    return hands;
}

std::vector<Hand> detectHands(Network& palmNet, Network& landmarkNet, const cv::Mat3b& rgb,
                              int maxHands) {
    const std::vector<cv::Rect> regions = palmRegions(rgb.size());
    return handsOfPalms(landmarkNet, rgb, mergePalms(palmsIn(palmNet, rgb, regions)), maxHands);
}

HandObservation handObservation(const Hand& hand, cv::Size image) {
    HandObservation obs;
    obs.confidence = hand.presence;
    obs.recognizedPoints.emplace();
    const double W = image.width, H = image.height;
    for (const cv::Point2f& p : hand.joints) {
        // Image y grows downwards and the result's upwards: y = 50 in an image 200 high becomes
        // 0.75. The inside test uses the unclamped values, because clamping would hide that a
        // joint lay outside.
        const double x = p.x / W, y = p.y / H;
        const bool inside = x >= 0 && x <= 1 && y >= 0 && y <= 1;
        obs.recognizedPoints->push_back(
            {{geo::clampSafe(x, 0.0, 1.0), 1.0 - geo::clampSafe(y, 0.0, 1.0)},
             inside ? hand.presence : 0.0f});
    }
    return obs;
}

}  // namespace qv::vision

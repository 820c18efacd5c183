/*
 * Carries a detection from image to network input and back. letterbox fits a region into the
 * square; decodeSsd pairs each output row with the anchor of the same index from ssdAnchors;
 * weightedSuppression merges overlapping results; Letterbox::toImage maps them to image pixels.
 * The steps between work in unit coordinates of the square, so the anchors, the decoding and the
 * letterbox must all use the same input size.
 */
#include "platform/vision/SsdDecoding.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/vision/Detector.h"
#include "platform/vision/Error.h"
#include "platform/vision/Frame.h"

namespace qv::vision {

float sigmoid(float x) {
    // The detectors clip their logits to +-100 before the sigmoid.
    return 1.0f / (1.0f + std::exp(-std::clamp(x, -100.0f, 100.0f)));
}

std::vector<Anchor> ssdAnchors(int inputSize, std::span<const int> strides, int perLayer) {
    std::vector<Anchor> anchors;
    for (size_t i = 0; i < strides.size();) {
        // A run of equal strides becomes one map. With input 128, strides 8, 16, 16, 16 and
        // perLayer 2, this gives 16 x 16 x 2 = 512 anchors, then 8 x 8 x 6 = 384.
        size_t j = i;
        while (j < strides.size() && strides[j] == strides[i]) ++j;
        const int stride = strides[i];
        const int per = int(j - i) * perLayer;
        const int rows = (inputSize + stride - 1) / stride, cols = rows;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                for (int k = 0; k < per; ++k)
                    anchors.push_back({(x + 0.5f) / cols, (y + 0.5f) / rows});
        i = j;
    }
    return anchors;
}

std::vector<SsdDetection> decodeSsd(const cv::Mat& regressors, const cv::Mat& logits,
                                    std::span<const Anchor> anchors, int keypoints, int inputSize,
                                    float minScore) {
    const size_t n = anchors.size();
    const size_t values = 4 + 2 * size_t(keypoints);
    if (regressors.type() != CV_32F || logits.type() != CV_32F || !regressors.isContinuous() ||
        !logits.isContinuous() || logits.total() != n || regressors.total() < n * values ||
        regressors.total() % n != 0)
        throw Error("detector: unexpected output shapes");
    // A row may be wider than the values read from it; the stride steps over the rest.
    const size_t stride = regressors.total() / n;
    const float* r = regressors.ptr<float>();
    const float* l = logits.ptr<float>();
    const float S = float(inputSize);
    std::vector<SsdDetection> out;
    for (size_t i = 0; i < n; ++i) {
        const float score = sigmoid(l[i]);
        // Written as a negation so that a NaN score, which fails every comparison, is dropped too.
        if (!(score >= minScore)) continue;
        const float* v = r + i * stride;
        bool finite = true;
        for (size_t k = 0; k < values; ++k) finite = finite && std::isfinite(v[k]);
        if (!finite) continue;
        const float cx = v[0] / S + anchors[i].x, cy = v[1] / S + anchors[i].y;
        const float w = v[2] / S, h = v[3] / S;
        if (!(w > 0 && h > 0)) continue;
        SsdDetection d;
        d.score = score;
        d.box = cv::Rect2f(cx - w / 2, cy - h / 2, w, h);
        for (int k = 0; k < keypoints; ++k)
            d.keypoints.emplace_back(v[4 + 2 * k] / S + anchors[i].x,
                                     v[5 + 2 * k] / S + anchors[i].y);
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<SsdDetection> weightedSuppression(std::vector<SsdDetection> detections,
                                              float threshold) {
    // Stable, so equal scores keep their input order and the result is repeatable.
    std::stable_sort(
        detections.begin(), detections.end(),
        [](const SsdDetection& a, const SsdDetection& b) { return a.score > b.score; });
    std::vector<bool> used(detections.size(), false);
    std::vector<SsdDetection> kept;
    for (size_t i = 0; i < detections.size(); ++i) {
        if (used[i]) continue;
        const SsdDetection& best = detections[i];
        double total = 0, x = 0, y = 0, w = 0, h = 0;
        std::vector<cv::Point2d> points(best.keypoints.size());
        for (size_t j = i; j < detections.size(); ++j) {
            // The search starts at the best box itself, so it weighs in its own mean.
            if (used[j] || iou(best.box, detections[j].box) <= threshold) continue;
            // A box with another number of keypoints can't be averaged in; it stays unused and may
            // lead a group later.
            if (j != i && detections[j].keypoints.size() != points.size()) continue;
            used[j] = true;
            const SsdDetection& d = detections[j];
            total += d.score;
            x += d.score * d.box.x;
            y += d.score * d.box.y;
            w += d.score * d.box.width;
            h += d.score * d.box.height;
            for (size_t k = 0; k < points.size(); ++k)
                points[k] += d.score * cv::Point2d(d.keypoints[k]);
        }
        used[i] = true;
        SsdDetection merged = best;
        // Scores 0.9 and 0.6 with x at 0.10 and 0.20 give (0.09 + 0.12) / 1.5 = 0.14. The score
        // stays the best one's, which keeps the output sorted. With a total of zero the best box
        // passes unchanged.
        if (total > 0) {
            merged.box =
                cv::Rect2f(float(x / total), float(y / total), float(w / total), float(h / total));
            for (size_t k = 0; k < points.size(); ++k)
                merged.keypoints[k] = cv::Point2f(points[k] / total);
        }
        kept.push_back(std::move(merged));
    }
    return kept;
}

cv::Point2f Letterbox::toImage(cv::Point2f unit) const {
    const float S = float(input.cols);
    // Undoes letterbox in reverse: padding off, then scale, then the region's origin. For a 200 x
    // 100 region at (50, 20) in a 128 input, scale is 0.64 and padY 32, so (0.5, 0.5) maps to
    // (150, 70), the region's centre.
    return {region.x + (unit.x * S - padX) / scale, region.y + (unit.y * S - padY) / scale};
}

cv::Rect2f Letterbox::toImage(const cv::Rect2f& unit) const {
    const cv::Point2f a = toImage(unit.tl()), b = toImage(unit.br());
    return {a, b};
}

Letterbox letterbox(const cv::Mat3b& rgb, const cv::Rect& region, int size) {
    // The intersection equals the region only when no part of it sticks out.
    if (region.empty() || (region & cv::Rect(0, 0, rgb.cols, rgb.rows)) != region)
        throw Error("detector: region outside the image");
    Letterbox box;
    box.region = region;
    box.scale = float(size) / float(std::max(region.width, region.height));
    // The lower bound matters for thin regions: 1000 x 2 into 128 would round to a height of 0.
    const int w = std::clamp(int(std::lround(region.width * box.scale)), 1, size);
    const int h = std::clamp(int(std::lround(region.height * box.scale)), 1, size);
    box.padX = float(size - w) / 2;
    box.padY = float(size - h) / 2;
    box.input = cv::Mat3b(size, size, cv::Vec3b(0, 0, 0));
    // An odd remainder is cut down: a height of 63 in 128 leaves 32 black rows above and 33 below.
    const cv::Rect inside(int(box.padX), int(box.padY), w, h);
    resized(rgb(region), w, h).copyTo(box.input(inside));
    // Integral placement: the offsets the mapping uses are the ones drawn.
    box.padX = float(inside.x);
    box.padY = float(inside.y);
    return box;
}

}  // namespace qv::vision

/*
 * Runs a single-shot detector over a frame and turns its raw tensors into scored boxes with class
 * numbers. The network yields one row of offsets and logits per anchor, and the decoder pairs row
 * i with anchor i, so the anchor order must match the model's. Results travel as Detection through
 * suppression and cut-out mapping and change type at the end. Names and anchors are built on first
 * use, then shared read-only.
 */
#include "platform/vision/EverydayDetector.h"

#include <algorithm>
#include <cmath>
#include <opencv2/dnn.hpp>

#include "platform/vision/Detector.h"
#include "platform/vision/Error.h"
#include "platform/vision/Frame.h"
#include "platform/vision/SsdDecoding.h"

namespace qv::vision {

const std::array<const char*, 24>& everydayNames() {
    static const std::array<const char*, 24> names = {"???",
                                                      "Bicycle",
                                                      "Boot",
                                                      "Laptop",
                                                      "Person",
                                                      "Chair",
                                                      "Cattle",
                                                      "Desk",
                                                      "Cat",
                                                      "Computer mouse",
                                                      "Computer monitor",
                                                      "Box",
                                                      "Mug",
                                                      "Coffee cup",
                                                      "Stationary bicycle",
                                                      "Table",
                                                      "Bottle",
                                                      "High heels",
                                                      "Vehicle",
                                                      "Footwear",
                                                      "Dog",
                                                      "Book",
                                                      "Camera",
                                                      "Car"};
    return names;
}

// The layers give 19 x 19 x 3 = 1083 anchors, then 600, 150, 54, 24 and 6, together 1917. The span
// points into a function static, so it stays valid after the call.
std::span<const AnchorBox> everydayAnchors() {
    static const std::vector<AnchorBox> anchors = [] {
        constexpr int cells[] = {19, 10, 5, 3, 2, 1};
        constexpr int layers = 6;
        constexpr double minScale = 0.2, maxScale = 0.95;
        // Steps of 0.15. Index 6 lies past the last layer and gives 1, because the in-between box
        // of layer 5 needs a next scale: sqrt(0.95 x 1) = 0.975.
        const auto scale = [&](int i) {
            return i >= layers ? 1.0 : minScale + (maxScale - minScale) * i / (layers - 1);
        };
        struct Shape {
            double scale, aspect;
        };
        std::vector<AnchorBox> out;
        for (int i = 0; i < layers; ++i) {
            std::vector<Shape> shapes;
            if (i == 0) {
                shapes = {{0.1, 1.0}, {scale(0), 2.0}, {scale(0), 0.5}};
            } else {
                for (double aspect : {1.0, 2.0, 0.5, 3.0, 0.3333})
                    shapes.push_back({scale(i), aspect});
                shapes.push_back({std::sqrt(scale(i) * scale(i + 1)), 1.0});
            }
            const int n = cells[i];
            // The nesting fixes the anchor order that the output rows are matched against. Using
            // the root of the aspect keeps the area: scale 0.2 at aspect 2 becomes 0.283 wide and
            // 0.141 high.
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    for (const Shape& s : shapes)
                        out.push_back({float((x + 0.5) / n), float((y + 0.5) / n),
                                       float(s.scale * std::sqrt(s.aspect)),
                                       float(s.scale / std::sqrt(s.aspect))});
        }
        return out;
    }();
    return anchors;
}

namespace {

// The decoder's boxes, carried as Detection (its class field holding ours) through the
// suppression and the cut-out's mapping that the COCO detector's code provides.
std::vector<Detection> decodeBoxes(const cv::Mat& boxes, const cv::Mat& logits,
                                   std::span<const AnchorBox> anchors, float threshold) {
    const size_t n = anchors.size();
    // Checked before the raw pointers are read. Totals are compared, so a leading batch axis of 1
    // passes. The n == 0 test must precede the modulo and division, and two classes are the
    // minimum because the search below skips the background.
    if (boxes.type() != CV_32F || logits.type() != CV_32F || !boxes.isContinuous() ||
        !logits.isContinuous() || n == 0 || boxes.total() != n * 4 || logits.total() % n != 0 ||
        logits.total() / n < 2)
        throw Error("everyday detector: unexpected output shapes");
    const size_t classes = logits.total() / n;
    const float* b = boxes.ptr<float>();
    const float* l = logits.ptr<float>();
    std::vector<Detection> found;
    for (size_t i = 0; i < n; ++i) {
        const float* row = l + i * classes;
        // Starting at 1 skips the background, while best - row still counts from it, so the index
        // fits everydayNames().
        const auto best = std::max_element(row + 1, row + classes);
        const float score = sigmoid(*best);
        // Negated so that a NaN score is dropped too.
        if (!(score >= threshold)) continue;
        const float* v = b + i * 4;
        if (!(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) &&
              std::isfinite(v[3])))
            continue;
        const AnchorBox& a = anchors[i];
        // Offsets scale with the anchor: at height 0.2 and y 0.5, a raw 1 moves the centre to
        // 0.52. A raw size of 0 keeps the anchor's size.
        const float cy = v[0] / 10 * a.height + a.y, cx = v[1] / 10 * a.width + a.x;
        const float h = std::exp(v[2] / 5) * a.height, w = std::exp(v[3] / 5) * a.width;
        // A box wholly outside the input collapses to zero width or height here and is skipped
        // below.
        const float x1 = std::clamp(cx - w / 2, 0.0f, 1.0f),
                    x2 = std::clamp(cx + w / 2, 0.0f, 1.0f);
        const float y1 = std::clamp(cy - h / 2, 0.0f, 1.0f),
                    y2 = std::clamp(cy + h / 2, 0.0f, 1.0f);
        if (!(x2 > x1 && y2 > y1)) continue;
        found.push_back({int(best - row), score, cv::Rect2f(x1, y1, x2 - x1, y2 - y1)});
    }
    // Suppression is per class, so a mug and a coffee cup on the same spot can both remain.
    return suppressOverlaps(std::move(found), 0.5f, true);
}

std::vector<EverydayObject> everydayObjects(const std::vector<Detection>& boxes) {
    std::vector<EverydayObject> out;
    out.reserve(boxes.size());
    for (const Detection& d : boxes) out.push_back({d.cocoClass, d.score, d.box});
    return out;
}

// The square must already have the model's input size, since the empty cv::Size leaves it
// unscaled.
std::vector<Detection> detectSquare(Network& net, const cv::Mat3b& square) {
    // The model takes RGB scaled to -1...1.
    const cv::Mat blob = cv::dnn::blobFromImage(square, 1.0 / 127.5, cv::Size(),
                                                cv::Scalar::all(127.5), false, false);
    auto out = net.forward(blob, {"raw_outputs/box_encodings", "raw_outputs/class_predictions"});
    return decodeBoxes(out[0], out[1], everydayAnchors(), kEverydayThreshold);
}

}  // namespace

std::vector<EverydayObject> decodeEverydaySsd(const cv::Mat& boxes, const cv::Mat& logits,
                                              std::span<const AnchorBox> anchors, float threshold) {
    return everydayObjects(decodeBoxes(boxes, logits, anchors, threshold));
}

// A photo's boxes need no mapping, as a fraction of the stretched square is the same fraction of
// the frame. A cut-out's boxes are relative to the padded square, so inCutout converts them.
std::vector<EverydayObject> detectEverydayObjects(Network& net, const Frame& frame) {
    if (!frame.hasTransparency)
        return everydayObjects(
            detectSquare(net, resized(frame.rgb, kEverydayInput, kEverydayInput)));
    const Presentation p = presentCutout(frame, kEverydayInput);
    return everydayObjects(inCutout(detectSquare(net, p.square), p));
}

}  // namespace qv::vision

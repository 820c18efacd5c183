/*
 * Finds objects with a neural network and returns their boxes as fractions 0...1 of the picture,
 * best score first. An opaque picture is resized to a square; a frame with transparency is laid on
 * a grey square by presentCutout(), and inCutout() maps the boxes back afterwards. Either way
 * detectSquare() runs the network, and decodeCenterNet() turns peaks of the heat map into boxes
 * and thins them out with suppressOverlaps().
 */
#include "platform/vision/Detector.h"

#include <algorithm>
#include <cmath>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/vision/Error.h"
#include "platform/vision/Frame.h"

namespace qv::vision {

// The position in this list is the class number, and isAnimalClass() depends on it, so the order
// must not change.
const std::array<const char*, 80>& cocoNames() {
    static const std::array<const char*, 80> names = {
        "person",        "bicycle",      "car",
        "motorcycle",    "airplane",     "bus",
        "train",         "truck",        "boat",
        "traffic light", "fire hydrant", "stop sign",
        "parking meter", "bench",        "bird",
        "cat",           "dog",          "horse",
        "sheep",         "cow",          "elephant",
        "bear",          "zebra",        "giraffe",
        "backpack",      "umbrella",     "handbag",
        "tie",           "suitcase",     "frisbee",
        "skis",          "snowboard",    "sports ball",
        "kite",          "baseball bat", "baseball glove",
        "skateboard",    "surfboard",    "tennis racket",
        "bottle",        "wine glass",   "cup",
        "fork",          "knife",        "spoon",
        "bowl",          "banana",       "apple",
        "sandwich",      "orange",       "broccoli",
        "carrot",        "hot dog",      "pizza",
        "donut",         "cake",         "chair",
        "couch",         "potted plant", "bed",
        "dining table",  "toilet",       "tv",
        "laptop",        "mouse",        "remote",
        "keyboard",      "cell phone",   "microwave",
        "oven",          "toaster",      "sink",
        "refrigerator",  "book",         "clock",
        "vase",          "scissors",     "teddy bear",
        "hair drier",    "toothbrush"};
    return names;
}

// Two unit squares shifted by half a side share 0.5 of a union of 1.5, which gives 0.33. Two empty
// boxes give 0 instead of a division by zero.
float iou(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float inter = (a & b).area();
    const float uni = a.area() + b.area() - inter;
    return uni > 0 ? inter / uni : 0.0f;
}

// Greedy: boxes are taken from best to worst, and each is dropped if it overlaps one already kept.
// A dropped box cannot drop another, because only kept boxes are compared.
std::vector<Detection> suppressOverlaps(std::vector<Detection> boxes, float threshold,
                                        bool perClass) {
    // Stable, so that boxes of equal score stay in the order they came in and the result is
    // reproducible.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Detection& a, const Detection& b) { return a.score > b.score; });
    std::vector<Detection> kept;
    for (const Detection& d : boxes) {
        bool suppressed = false;
        for (const Detection& k : kept) {
            if ((!perClass || k.cocoClass == d.cocoClass) && iou(k.box, d.box) > threshold) {
                suppressed = true;
                break;
            }
        }
        if (!suppressed) kept.push_back(d);
    }
    return kept;
}

std::vector<Detection> decodeCenterNet(const cv::Mat& heat, const cv::Mat& wh, int inputSize,
                                       float threshold) {
    // The raw pointer arithmetic below relies on these shapes and on float data; without the
    // check, a different model could cause reads out of bounds.
    if (heat.dims != 4 || wh.dims != 4 || heat.size[0] != 1 || wh.size[0] != 1 || wh.size[1] != 4 ||
        heat.size[2] != wh.size[2] || heat.size[3] != wh.size[3] || heat.type() != CV_32F ||
        wh.type() != CV_32F)
        throw Error("detector: unexpected output shapes");
    const int classes = heat.size[1], h = heat.size[2], w = heat.size[3];
    // Input pixels per heat-map cell, used for both axes. An input of 512 and a map 128 wide would
    // give 4, putting cell 10 at pixel 40.
    const float stride = float(inputSize) / float(w);
    const float* whp = wh.ptr<float>();
    const size_t plane = size_t(h) * w;
    std::vector<Detection> found;
    for (int c = 0; c < classes; ++c) {
        const float* m = heat.ptr<float>() + size_t(c) * plane;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float v = m[size_t(y) * w + x];
                // Written as a negation so that a NaN score is skipped too.
                if (!(v >= threshold)) continue;
                bool peak = true;
                for (int dy = -1; dy <= 1 && peak; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        if (yy < 0 || yy >= h || xx < 0 || xx >= w) continue;
                        // Only a strictly higher neighbour rules a cell out. On a plateau of equal
                        // scores each cell may count as a peak, and the suppression at the end
                        // removes the duplicates that overlap enough.
                        if (m[size_t(yy) * w + xx] > v) {
                            peak = false;
                            break;
                        }
                    }
                if (!peak) continue;
                const size_t i = size_t(y) * w + x;
                const float cx = stride * x, cy = stride * y;
                // The four planes of `wh` hold the distances from the centre to the left, top,
                // right and bottom edges, in input pixels. With an input of 512, a centre at 40
                // and a left distance of 60, the edge falls at -20 and is clamped to 0.
                const float x1 = std::clamp((cx - whp[i]) / inputSize, 0.0f, 1.0f);
                const float y1 = std::clamp((cy - whp[plane + i]) / inputSize, 0.0f, 1.0f);
                const float x2 = std::clamp((cx + whp[2 * plane + i]) / inputSize, 0.0f, 1.0f);
                const float y2 = std::clamp((cy + whp[3 * plane + i]) / inputSize, 0.0f, 1.0f);
                // Drops boxes that clamping has emptied, and those with a NaN edge.
                if (!(x2 > x1 && y2 > y1)) continue;
                found.push_back({c, v, cv::Rect2f(x1, y1, x2 - x1, y2 - y1)});
            }
        }
    }
    return suppressOverlaps(std::move(found), 0.5f, true);
}

namespace {

std::vector<Detection> detectSquare(Network& net, const cv::Mat3b& square) {
    // The detector was trained on raw 0...255 RGB.
    const cv::Mat blob =
        cv::dnn::blobFromImage(square, 1.0, cv::Size(), cv::Scalar(), false, false);
    // The names are asked for in the order the results are used: heat map first, box distances
    // second.
    auto out = net.forward(blob, {"tower_0/keypoints", "tower_0/wh"});
    return decodeCenterNet(out[0], out[1], kDetectorInput);
}

}  // namespace

std::vector<Detection> detectObjects(Network& net, const cv::Mat3b& rgb) {
    // The picture is stretched without keeping its proportions. The boxes need no correction,
    // since they are fractions of each axis.
    return detectSquare(net, resized(rgb, kDetectorInput, kDetectorInput));
}

Presentation presentCutout(const Frame& frame, int side) {
    const int W = frame.rgb.cols, H = frame.rgb.rows;
    // The longer side takes up kCutoutSpan of the square and the shorter one follows in
    // proportion.
    const double scale = kCutoutSpan * side / std::max(W, H);
    // A very thin frame could round to 0 pixels, a size that cannot be resized to.
    const int w = std::max(1, int(std::lround(W * scale)));
    const int h = std::max(1, int(std::lround(H * scale)));
    // The frame is flattened onto white: c + (255 - alpha) of premultiplied
    // colour c, which scaling keeps, so the grey goes in after scaling.
    const cv::Mat3b onWhite = resized(frame.rgb, w, h);
    cv::Mat1b alpha;
    cv::resize(frame.alpha, alpha, cv::Size(w, h), 0, 0,
               w <= W && h <= H ? cv::INTER_AREA : cv::INTER_LINEAR);
    // Integer division puts the cutout on whole pixels, so the casts of `placed` below lose
    // nothing.
    Presentation p{cv::Mat3b(side, side, cv::Vec3b::all(kCutoutGround)),
                   cv::Rect2d((side - w) / 2, (side - h) / 2, w, h)};
    for (int y = 0; y < h; ++y) {
        cv::Vec3b* out = p.square.ptr<cv::Vec3b>(y + int(p.placed.y)) + int(p.placed.x);
        for (int x = 0; x < w; ++x) {
            // Takes the white share off and adds the grey share, rounded to nearest. A fully clear
            // pixel goes from 255 to 0 to kCutoutGround, and an opaque one is unchanged.
            const int clear = 255 - alpha(y, x);
            const int ground = (clear * kCutoutGround + 127) / 255;
            // Colour and alpha are scaled separately, so rounding may push the sum slightly
            // outside 0...255; saturation keeps it from wrapping.
            for (int c = 0; c < 3; ++c)
                out[x][c] = cv::saturate_cast<uint8_t>(onWhite(y, x)[c] - clear + ground);
        }
    }
    return p;
}

std::vector<Detection> inCutout(std::vector<Detection> found, const Presentation& p) {
    const double side = p.square.cols;
    std::vector<Detection> kept;
    for (Detection d : found) {
        // From fractions of the square to pixels, then to fractions of the cutout. In a square of
        // 100 with the cutout at 10 and 80 wide, 0.3 becomes 30, then 20 / 80 = 0.25.
        const double x1 = std::clamp((d.box.x * side - p.placed.x) / p.placed.width, 0.0, 1.0);
        const double y1 = std::clamp((d.box.y * side - p.placed.y) / p.placed.height, 0.0, 1.0);
        const double x2 =
            std::clamp(((d.box.x + d.box.width) * side - p.placed.x) / p.placed.width, 0.0, 1.0);
        const double y2 =
            std::clamp(((d.box.y + d.box.height) * side - p.placed.y) / p.placed.height, 0.0, 1.0);
        // A box that lies wholly on the grey ground collapses when clamped and is dropped.
        if (!(x2 > x1 && y2 > y1)) continue;
        d.box = cv::Rect2f(float(x1), float(y1), float(x2 - x1), float(y2 - y1));
        kept.push_back(d);
    }
    return kept;
}

std::vector<Detection> detectObjects(Network& net, const Frame& frame) {
    if (!frame.hasTransparency) return detectObjects(net, frame.rgb);
    const Presentation p = presentCutout(frame);
    return inCutout(detectSquare(net, p.square), p);
}

}  // namespace qv::vision

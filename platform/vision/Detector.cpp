#include "platform/vision/Detector.h"

#include <algorithm>
#include <opencv2/dnn.hpp>

#include "platform/vision/Error.h"
#include "platform/vision/Frame.h"

namespace qv::vision {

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

float iou(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float inter = (a & b).area();
    const float uni = a.area() + b.area() - inter;
    return uni > 0 ? inter / uni : 0.0f;
}

std::vector<Detection> suppressOverlaps(std::vector<Detection> boxes, float threshold,
                                        bool perClass) {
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
    if (heat.dims != 4 || wh.dims != 4 || heat.size[0] != 1 || wh.size[0] != 1 || wh.size[1] != 4 ||
        heat.size[2] != wh.size[2] || heat.size[3] != wh.size[3] || heat.type() != CV_32F ||
        wh.type() != CV_32F)
        throw Error("detector: unexpected output shapes");
    const int classes = heat.size[1], h = heat.size[2], w = heat.size[3];
    const float stride = float(inputSize) / float(w);
    const float* whp = wh.ptr<float>();
    const size_t plane = size_t(h) * w;
    std::vector<Detection> found;
    for (int c = 0; c < classes; ++c) {
        const float* m = heat.ptr<float>() + size_t(c) * plane;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float v = m[size_t(y) * w + x];
                if (!(v >= threshold)) continue;
                bool peak = true;
                for (int dy = -1; dy <= 1 && peak; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        if (yy < 0 || yy >= h || xx < 0 || xx >= w) continue;
                        if (m[size_t(yy) * w + xx] > v) {
                            peak = false;
                            break;
                        }
                    }
                if (!peak) continue;
                const size_t i = size_t(y) * w + x;
                const float cx = stride * x, cy = stride * y;
                const float x1 = std::clamp((cx - whp[i]) / inputSize, 0.0f, 1.0f);
                const float y1 = std::clamp((cy - whp[plane + i]) / inputSize, 0.0f, 1.0f);
                const float x2 = std::clamp((cx + whp[2 * plane + i]) / inputSize, 0.0f, 1.0f);
                const float y2 = std::clamp((cy + whp[3 * plane + i]) / inputSize, 0.0f, 1.0f);
                if (!(x2 > x1 && y2 > y1)) continue;
                found.push_back({c, v, cv::Rect2f(x1, y1, x2 - x1, y2 - y1)});
            }
        }
    }
    return suppressOverlaps(std::move(found), 0.5f, true);
}

std::vector<Detection> detectObjects(Network& net, const cv::Mat3b& rgb) {
    // The detector was trained on raw 0...255 RGB.
    const cv::Mat3b input = resized(rgb, kDetectorInput, kDetectorInput);
    const cv::Mat blob = cv::dnn::blobFromImage(input, 1.0, cv::Size(), cv::Scalar(), false, false);
    auto out = net.forward(blob, {"tower_0/keypoints", "tower_0/wh"});
    return decodeCenterNet(out[0], out[1], kDetectorInput);
}

}  // namespace qv::vision

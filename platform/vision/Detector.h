#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/vision/Network.h"

namespace qv::vision {

// One object the COCO detector found: its class (0...79), score and box in
// unit coordinates of the image, origin top-left.
struct Detection {
    int cocoClass = 0;
    float score = 0;
    cv::Rect2f box;
};

// The 80 COCO class names, in the detector's channel order.
const std::array<const char*, 80>& cocoNames();

constexpr int kDetectorInput = 512;
constexpr float kDetectionThreshold = 0.3f;

// Decodes the CenterNet heads: `heat` 1 x C x h x w class heatmaps (already
// sigmoid), `wh` 1 x 4 x h x w distances from a cell centre to the box's left,
// top, right and bottom edges in input pixels. A peak is a cell scoring at
// least `threshold` that equals the maximum of its 3 x 3 neighbourhood;
// overlapping boxes of one class (IoU above 0.5) keep the best. Sorted by
// score, highest first.
std::vector<Detection> decodeCenterNet(const cv::Mat& heat, const cv::Mat& wh, int inputSize,
                                       float threshold = kDetectionThreshold);

// Runs the detector on an RGB image (stretched to its square input).
std::vector<Detection> detectObjects(Network& net, const cv::Mat3b& rgb);

struct Frame;

// The share of the detector's square a cut-out's longer side spans, and the
// grey around it. The detector learnt objects from photos, where they rarely
// fill the picture: a tight cut-out stretched over the whole input scores
// nothing (a cup filling the square) or the wrong class (flowers as people).
constexpr double kCutoutSpan = 0.7;
constexpr uint8_t kCutoutGround = 128;

// A cut-out as the detector is shown it: its colour over kCutoutGround, its
// aspect kept, centred in the square input at kCutoutSpan. `placed` is where
// the cut-out lies in the square, in its pixels.
struct Presentation {
    cv::Mat3b square;
    cv::Rect2d placed;
};
Presentation presentCutout(const Frame& frame, int side = kDetectorInput);

// Boxes found in a presentation's square, in unit coordinates of the cut-out
// itself (clipped to it; boxes wholly on the grey are dropped).
std::vector<Detection> inCutout(std::vector<Detection> found, const Presentation& p);

// The detector on a frame: a photo as it is, a cut-out (some pixel not
// opaque) as presentCutout shows it, with the boxes in the frame's own unit
// coordinates either way.
std::vector<Detection> detectObjects(Network& net, const Frame& frame);

// Intersection over union of two boxes; 0 when either is empty.
float iou(const cv::Rect2f& a, const cv::Rect2f& b);

// Keeps the best of each group of boxes overlapping by more than `threshold`
// IoU (boxes sorted by score first, stable); with perClass, only boxes of one
// class suppress each other.
std::vector<Detection> suppressOverlaps(std::vector<Detection> boxes, float threshold,
                                        bool perClass);

}  // namespace qv::vision

#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

#include "platform/vision/Network.h"

// The second detector: an SSD MobileNetV2 of 23 everyday Open Images classes (mugs, coffee cups,
// cameras...) that the COCO detector lacks or confuses; Labels.cpp says which it names.
namespace qv::vision {

struct Frame;

// One object the everyday detector found: its class (1...23 of everydayNames(); 0 is the
// background and never found), score and box in unit coordinates of the image, origin top-left.
struct EverydayObject {
    int everydayClass = 0;
    float score = 0;
    cv::Rect2f box;
};

// The model's 24 class names in its channel order, the background first.
const std::array<const char*, 24>& everydayNames();

constexpr int kEverydayInput = 300;
constexpr float kEverydayThreshold = 0.3f;

// An anchor box in unit coordinates of the square input: centre and size.
struct AnchorBox {
    float x = 0, y = 0, width = 0, height = 0;
};

// The anchors of an SSD MobileNetV2 on a 300-pixel input: six feature maps (19, 10, 5, 3, 2, 1
// cells a side), scales from 0.2 to 0.95 with aspect ratios 1, 2, 1/2, 3, 1/3 and one box between
// a layer's scale and the next; the lowest layer only 0.1 square and the first scale at 2 and
// 1/2. Cell by cell, row-major, the boxes of a cell in a row: 1917 in all.
std::span<const AnchorBox> everydayAnchors();

// Decodes `boxes` (n x 4: centre y, x offsets in tenths and log height, width in fifths of the
// anchor) and `logits` (n x classes, the background first) against `anchors`. Each anchor gives
// its best class when that class's sigmoid reaches `threshold`; overlapping boxes of one class
// (IoU above 0.5) keep the best. Boxes are clipped to the input; non-finite rows are dropped.
// Sorted by score, highest first.
std::vector<EverydayObject> decodeEverydaySsd(const cv::Mat& boxes, const cv::Mat& logits,
                                              std::span<const AnchorBox> anchors,
                                              float threshold = kEverydayThreshold);

// The detector on a frame: a photo stretched to the square input, a cut-out as presentCutout
// shows it (Detector.h), with the boxes in the frame's own unit coordinates either way.
std::vector<EverydayObject> detectEverydayObjects(Network& net, const Frame& frame);

}  // namespace qv::vision

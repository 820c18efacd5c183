#pragma once

#include <opencv2/core.hpp>
#include <span>
#include <vector>

// The decoding shared by the single-shot detectors of faces and palms: their
// anchors, boxes with keypoints, the score-weighted suppression of overlaps,
// and the letterboxed square input they see.
namespace qv::vision {

// An anchor centre in unit coordinates of the square input; every anchor has
// the size of the whole input, so the regressed sizes are absolute.
struct Anchor {
    float x = 0, y = 0;
};

// Anchors for feature maps of the given strides, `perLayer` anchors a cell on
// each layer; consecutive layers of one stride share their cells (a cell of
// that map holds all their anchors in a row). Row-major, cell by cell.
std::vector<Anchor> ssdAnchors(int inputSize, std::span<const int> strides, int perLayer);

// One detection in unit coordinates of the square input, origin top-left.
struct SsdDetection {
    float score = 0;
    cv::Rect2f box;
    std::vector<cv::Point2f> keypoints;
};

// Decodes `anchors.size()` rows of `values` regressors (box centre offset and
// size, then keypoint offsets, in input pixels) and score logits. Rows whose
// sigmoid score is below minScore are dropped; values that are not finite
// drop the row too.
std::vector<SsdDetection> decodeSsd(const cv::Mat& regressors, const cv::Mat& logits,
                                    std::span<const Anchor> anchors, int keypoints, int inputSize,
                                    float minScore);

// Keeps the best of each group of boxes that overlap the group's best by more
// than `threshold` IoU, with its box and keypoints replaced by the group's
// score-weighted mean (steadier than the single best box). Highest first.
std::vector<SsdDetection> weightedSuppression(std::vector<SsdDetection> detections,
                                              float threshold);

// A region of an image fitted into a square input with its aspect kept,
// centred, black around it.
struct Letterbox {
    cv::Mat3b input;           // size x size
    cv::Rect region;           // the part of the image it shows, in image pixels
    float scale = 1;           // input pixels per image pixel
    float padX = 0, padY = 0;  // input pixels of black left and above

    // A unit point of the input in image pixels.
    cv::Point2f toImage(cv::Point2f unit) const;
    cv::Rect2f toImage(const cv::Rect2f& unit) const;
};

// region must lie inside rgb and be non-empty.
Letterbox letterbox(const cv::Mat3b& rgb, const cv::Rect& region, int size);

float sigmoid(float x);

}  // namespace qv::vision

#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "platform/vision/Network.h"
#include "platform/vision/SsdDecoding.h"

namespace qv::vision {

constexpr int kFaceInput = 192;
constexpr float kFaceThreshold = 0.5f;

// One face in image pixels, origin top-left.
struct Face {
    float score = 0;
    cv::Rect2f box;
};

// The full-range face detector's anchors: one per cell of its 48 x 48 map.
const std::vector<Anchor>& faceAnchors();

// Decodes the detector's outputs (2304 x 16 regressors: box, then six
// keypoints; 2304 score logits) into faces of the letterboxed image, merged
// where they overlap.
std::vector<Face> decodeFaces(const cv::Mat& regressors, const cv::Mat& logits,
                              const Letterbox& input, float threshold = kFaceThreshold);

// Faces of an RGB image, best first.
std::vector<Face> detectFaces(Network& net, const cv::Mat3b& rgb);

}  // namespace qv::vision

#pragma once

#include <opencv2/core.hpp>

#include "platform/vision/Network.h"

namespace qv::vision {

// The salient-object segmenter runs at any square input whose side is a
// multiple of 64 (its decoder's 2x upsamples must meet the encoder's pooled
// sizes); 768 is close to its 1024 training size in quality at half the cost.
constexpr int kDefaultSegmentationSize = 768;
bool isValidSegmentationSize(int size);

// The foreground confidence 0...1 of an RGB image, size x size (the image is
// stretched to the square). Throws Error for a size that isn't valid.
cv::Mat1f foregroundConfidence(Network& net, const cv::Mat3b& rgb, int size);

}  // namespace qv::vision

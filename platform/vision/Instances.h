#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "platform/vision/Detector.h"

namespace qv::vision {

// Pixels at or above this confidence are foreground.
constexpr float kForegroundThreshold = 0.5f;

// A connected piece of the foreground (8-connected), in mask pixels.
struct Component {
    cv::Rect box;
    int area = 0;
    float meanConfidence = 0;  // mean foreground confidence over its pixels
};

// The foreground's connected components, largest first (stable), without the
// specks under 0.05 % of the mask. `labels` receives each pixel's index into
// the result plus one (0 for background and dropped specks).
std::vector<Component> foregroundComponents(const cv::Mat1f& confidence, cv::Mat1i& labels);

// Splits the foreground into instances: each component is one instance unless
// the detector saw two or more separate objects in it, in which case its
// pixels go to the nearest of those objects' boxes. A box counts for a
// component when the component fills at least a quarter of the box and the
// box holds between 10 % and 85 % of the component (a box around the whole
// component, such as a table under a cup, splits nothing). Returns 8-bit
// labels at the mask's size: 0 background, 1...N by area, largest first.
cv::Mat1b splitInstances(const cv::Mat1f& confidence, const std::vector<Detection>& detections);

}  // namespace qv::vision

#pragma once

// Pieces the scene rules share; the rules themselves are declared in Labels.h.

#include <cmath>
#include <opencv2/core.hpp>

#include "platform/vision/Labels.h"

namespace qv::vision::rules {

// 0 up to lo, 1 from hi, linear between; 0 for NaN.
inline float ramp(double v, double lo, double hi) {
    if (!(v > lo)) return 0.0f;
    if (v >= hi) return 1.0f;
    return float((v - lo) / (hi - lo));
}

// A gradient within 10 degrees of an image axis: the edges of made things.
inline bool alongAxes(float gx, float gy) {
    const double a = std::abs(std::atan2(gy, gx)) * 180.0 / CV_PI;
    return a <= 10.0 || a >= 170.0 || std::abs(a - 90.0) <= 10.0;
}

// The layers makeSceneImage adds once the colour, gradient and counted
// pixels are in place.
cv::Mat1b skyLayer(const SceneImage& s);
cv::Mat1b foliageLayer(const SceneImage& s);

// Long straight lines on the edges of the counted interior: HoughLinesP
// segments within 8 degrees of vertical or horizontal.
struct AxisLines {
    std::vector<cv::Vec4i> vertical, horizontal;
};
AxisLines axisLines(const SceneImage& s, double minLengthShare);

}  // namespace qv::vision::rules

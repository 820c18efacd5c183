#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "platform/vision/Detector.h"
#include "platform/vision/Vision.h"

namespace qv::vision {

// A unit rect with a top-left origin as the vision results give it: origin
// bottom-left, y up.
geo::Rect toBottomLeft(const cv::Rect2f& topLeftUnit);

// Where the eye goes: one box per connected piece of the foreground, largest
// first, its confidence the piece's mean foreground confidence.
std::vector<SalientObject> attentionObjects(const cv::Mat1f& confidence);

// Where objects are: the detector's boxes of any class, overlapping ones
// (IoU above 0.5) merged into the best, highest score first.
std::vector<SalientObject> objectnessObjects(const std::vector<Detection>& detections);

}  // namespace qv::vision

#pragma once

#include <opencv2/core.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "platform/vision/Detector.h"
#include "platform/vision/Vision.h"

namespace qv::vision {

// Every classification identifier the application compares, spelled as it
// compares them. Labels outside this list are never produced.
std::span<const std::string_view> labelVocabulary();
bool isVocabularyLabel(std::string_view label);

// The labels a COCO class stands for (several: "cup" is also "tableware").
std::span<const std::string_view> labelsOfCocoClass(int cocoClass);

// The image as the scene rules measure it: small, with per-pixel colour and
// gradient, and the pixels that count (opaque ones).
struct SceneImage {
    cv::Mat3b rgb;
    cv::Mat3b hsv;  // OpenCV ranges: hue 0...179, saturation and value 0...255
    cv::Mat1f gradientX, gradientY, gradient;  // grey-level gradient and its magnitude
    cv::Mat1b counted;                         // 255 where the pixel is opaque enough to measure
};

constexpr int kSceneSide = 256;

// rgb: any size (shrunk to kSceneSide on its long side); alpha: same size, or
// empty when the image is opaque.
SceneImage makeSceneImage(const cv::Mat3b& rgb, const cv::Mat1b& alpha);

// --- Measured labels -----------------------------------------------------
// Each rule answers 0...1; 0 means the label is not reported.

// "sky": share of the top 40 % of the frame covered by smooth sky-coloured
// regions (blue from noon to dusk; white clouds beside blue) that reach the
// top edge.
float skyConfidence(const SceneImage& s);
// "water": share of the bottom half in blue-to-teal colours, which waves may
// texture, not connected to the sky.
float waterConfidence(const SceneImage& s);
// "building" / "structure": the mark of made structures, strong edges along
// the image axes and long straight vertical and horizontal lines.
float buildingConfidence(const SceneImage& s);
// "outdoor": the stronger of sky, water and objects only seen outdoors.
float outdoorConfidence(float sky, float water, const std::vector<Detection>& detections);
// "plate": a bright, low-saturation ellipse under tableware or food, larger
// than the thing it holds.
float plateConfidence(const SceneImage& s, const std::vector<Detection>& detections);

// The classification of one image: the detector's objects mapped through the
// label table (a label's confidence is its best detection's score) plus the
// measured labels; each label once, sorted by confidence (highest first),
// then by name.
std::vector<ClassificationObservation> classify(const SceneImage& scene,
                                                const std::vector<Detection>& detections);

}  // namespace qv::vision

#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vision/Detector.h"
#include "platform/vision/EverydayDetector.h"
#include "platform/vision/Vision.h"

namespace qv::vision {

// Every classification identifier the application compares, spelled as it
// compares them. Labels outside this list are never produced.
std::span<const std::string_view> labelVocabulary();
bool isVocabularyLabel(std::string_view label);

// The labels a COCO class stands for (several: "cup" is also "tableware").
// The species labels of cats and dogs are not here: the detector confuses
// the two, so classify() adds them only for a clear detection.
std::span<const std::string_view> labelsOfCocoClass(int cocoClass);

// The labels an everyday detector class stands for: only where the class is the very thing the
// label names, and only classes the labelled photos show it tells right (see Labels.cpp).
std::span<const std::string_view> labelsOfEverydayClass(int everydayClass);

// The smallest share of the frame a detector box may fill and still name the image: a whole-image
// classifier does not name what covers less (six pebbles of 0.04-0.3 % read as sheep, distant
// boats as birds).
constexpr double kLabelledShare = 0.01;

// A detection's image-level confidence: how often, on the labelled photos, a box of its score
// and share of the frame is the thing its class names; 0 below kLabelledShare. A person keeps
// the detector's score at any size, and a bird box under 0.45 names nothing: there the photos
// showed the shared fit wrong.
float imageConfidence(const Detection& d);
// The same for an everyday detector box, through the same fit; a box under 0.5 names nothing
// (the photos showed every one of them wrong).
float imageConfidence(const EverydayObject& o);

// What a pixel of the sky regions shows.
enum class SkyKind : uint8_t { none, cloud, day, dusk, night };

// The image as the scene rules measure it: small, with per-pixel colour and
// gradient, the pixels that count (opaque ones), and the two layers several
// rules read, the sky and the foliage.
struct SceneImage {
    cv::Mat3b rgb;
    cv::Mat3b hsv;  // OpenCV ranges: hue 0...179, saturation and value 0...255
    cv::Mat1f gradientX, gradientY, gradient;  // grey-level gradient and its magnitude
    cv::Mat1b counted;                         // 255 where the pixel is opaque enough to measure
    // Counted pixels at least 3 pixels inside the opaque region: a cut-out's
    // outline is not an edge of what it shows.
    cv::Mat1b inner;
    // The whole frame counts: a photo rather than a cut-out on transparency.
    // Scene labels (sky, water, landforms) are only measured on photos.
    bool opaque = true;
    // SkyKind per pixel: smooth sky-coloured regions that reach the top edge
    // and hold less than half the bottom row, before the rules weigh them.
    cv::Mat1b sky;
    // 255 on leafy texture: green, among strong edges.
    cv::Mat1b foliage;
};

constexpr int kSceneSide = 256;

// rgb: any size (shrunk to kSceneSide on its long side); alpha: same size, or
// empty when the image is opaque.
SceneImage makeSceneImage(const cv::Mat3b& rgb, const cv::Mat1b& alpha);

// --- Measured labels -----------------------------------------------------
// Each rule answers 0...1 and rises with its evidence; classify() reports its
// label at ruleConfidence() of that number, from 0.05 up.

// The sky in the top 40 % of a photo: the share of that band each kind of
// sky covers once weighed. Blue counts as it is; white and grey count as
// cloud beside blue, or as an overcast sky when they span the top edge and
// are far brighter than the ground; warm colours count as dusk beside blue
// or across the top edge, unless they run down to the bottom of the frame
// (a blurred background behind a subject); dark blue-black counts as a night sky across the
// top edge with lights below it.
struct SkyReading {
    double day = 0, cloud = 0, dusk = 0, night = 0;
    double total() const { return day + cloud + dusk + night; }
};
SkyReading readSky(const SceneImage& s);

// "sky": the band's sky share, 0 below 10 %, 1 from 60 %.
float skyConfidence(const SkyReading& sky);
// "sunset_sunrise": the band in evening colours.
float sunsetConfidence(const SkyReading& sky);
// "night_sky": the band in a dark night sky.
float nightSkyConfidence(const SkyReading& sky);

// "water": share of the bottom half in wide runs of blue-to-teal colour not
// connected to the sky, which waves may texture.
float waterConfidence(const SceneImage& s);

// "lake" and "ocean": water below a flat horizon, a long level line across
// the frame. With sky right above the line the water is open sea; with a far
// shore between them, a lake.
struct WaterBody {
    float lake = 0, ocean = 0;
};
WaterBody waterBodyConfidence(const SceneImage& s, float water);

// "hill" and "mountain": a ridge line against the sky, the sky's lower edge
// running across the frame in smooth slopes (not the steps of roofs or the
// ragged edge of tree tops) over natural ground; building fronts in the frame
// (`building`, the building rule's answer) make their roofs the skyline. A
// low ridge is a hill, a high one a mountain.
struct Landform {
    float hill = 0, mountain = 0;
};
Landform landformConfidence(const SceneImage& s, float building);

// Vegetation from the foliage layer. "vegetation": leafy share of the counted
// pixels; "grass": foliage across the bottom of a photo; "tree": foliage
// above the ground, or a cut-out's leafy crown on a narrow trunk; "forest":
// foliage filling the frame, top included; "flower": blooms, saturated
// patches of a colour other than green, set among foliage.
struct Vegetation {
    float vegetation = 0, grass = 0, tree = 0, forest = 0, flower = 0;
};
Vegetation vegetationConfidence(const SceneImage& s);

// "building" / "structure": made structure, strong edges along the image
// axes, long straight vertical and horizontal lines (a tenth of the frame),
// and lines repeated across the frame (storeys, window columns, from 7 % of
// the frame: one storey's pillars). Only edges inside the
// opaque region count.
float buildingConfidence(const SceneImage& s);

// "crowd": many people detected; 0 up to two people, 1 from seven.
float crowdConfidence(const std::vector<Detection>& detections);

// What "outdoor" weighs: the measured scene labels.
struct SceneEvidence {
    float sky = 0, water = 0, landform = 0, grass = 0, tree = 0, forest = 0, building = 0;
};
// "outdoor": the strongest of sky, water, a landform, grass, trees or a
// forest, large building fronts, and objects only seen outdoors.
float outdoorConfidence(const SceneEvidence& evidence, const std::vector<Detection>& detections);

// "plate": a bright, low-saturation ellipse under tableware or food, larger
// than the thing it holds; on a cut-out also its own outline, of any colour,
// when that is a clean ellipse (a saucer under its cup).
float plateConfidence(const SceneImage& s, const std::vector<Detection>& detections);

// Every measured rule's own number for one image, by the label it makes ("plant" is the stronger
// of vegetation and flowers, "structure" the building rule's), before its calibration; labels
// whose rule is silent are left out.
std::vector<std::pair<std::string_view, float>> measureRules(
    const SceneImage& scene, const std::vector<Detection>& detections);

// A measured label's image-level confidence: how often, on the labelled photos, a rule's number
// of `raw` meant the label was truly in the photo (an isotonic fit, see Labels.cpp); 0 for a
// label the photos showed its rule cannot tell, and for an unknown label.
float ruleConfidence(std::string_view label, float raw);

// The classification of one image: both detectors' objects mapped through their
// label tables (a label's confidence is its best detection's imageConfidence) plus the
// measured labels, which never lower a detector label; each label once,
// sorted by confidence (highest first), then by name.
std::vector<ClassificationObservation> classify(const SceneImage& scene,
                                                const std::vector<Detection>& detections,
                                                const std::vector<EverydayObject>& everyday = {});

// The same without the measured labels: the detectors' objects alone.
std::vector<ClassificationObservation> classifyDetections(
    const std::vector<Detection>& detections, const std::vector<EverydayObject>& everyday = {});

}  // namespace qv::vision

#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/vision/Detector.h"
#include "platform/vision/Network.h"

namespace qv::vision {

constexpr int kPoseInput = 256;
constexpr int kPoseBodyLandmarks = 33;
constexpr float kPosePresenceThreshold = 0.5f;
constexpr float kLandmarkVisibilityThreshold = 0.5f;
// Pose passes cost as much as the detector; more people keep their boxes.
constexpr int kMaximumPosePasses = 6;

// A whole human body in unit coordinates of the image, origin top-left.
struct Body {
    float score = 0;
    cv::Rect2f box;
};

// The square the pose model reads for a person box, in image pixels: centred
// on the box, 1.25 times its longer side, so a standing body fills it as the
// model was trained to see it.
cv::Rect2f poseRegion(const cv::Rect2f& personBoxPixels);

// What the pose model saw in one region: its pose presence and each body
// landmark it is sure of, in image pixels (nose, eyes and ears 0...10,
// shoulders 11 and 12, hips 23 and 24, ankles and feet 27...32).
struct Pose {
    float presence = 0;
    std::array<std::optional<cv::Point2f>, kPoseBodyLandmarks> landmarks;
    int visibleCount() const;
    // The body's silhouette, person confidence 0...1 over `region` (image
    // pixels) at the model's input size; empty when not read.
    cv::Mat1f silhouette;
    cv::Rect2f region;
};

// Reads the model's outputs for one region: 39 x 5 landmark values (x, y in
// input pixels, depth, visibility and presence logits) and the presence.
Pose decodePose(const cv::Mat& landmarks, const cv::Mat& presence, const cv::Rect2f& region);

// The person box fitted to its pose. The head and the feet, where seen, set
// the top (0.6 u above the eyes and ears) and the bottom (0.3 u below the
// feet), u being the body's width: the largest of shoulder and hip width,
// half the torso's length and a fifth of the landmarks' extent. The sides
// only grow, to 0.25 u past the outermost landmark: clothes, hair and held
// things reach past the joints by no measure the landmarks give. Where the
// head or the feet are not seen, the person box's edge stays. The result never
// leaves the person box grown by 15 %, nor the image; nothing when the pose is
// absent or shows fewer than 6 landmarks.
std::optional<cv::Rect2f> tightenedBox(const Pose& pose, const cv::Rect2f& personBoxPixels,
                                       cv::Size image);

// The silhouette logits at the input's size into `pose` (as confidences).
void readSilhouette(Pose& pose, const cv::Mat& logits);

// One person the detector saw and, for the best-scoring kMaximumPosePasses
// people, the pose seen in its box (presence 0 for the others).
struct PersonPose {
    Detection person;
    Pose pose;
};
// The pose in one person's box (its region, landmarks and silhouette).
Pose poseOf(Network& net, const cv::Mat3b& rgb, const Detection& person);
std::vector<PersonPose> detectPoses(Network& net, const cv::Mat3b& rgb,
                                    const std::vector<Detection>& detections);

// The detector's people, each box tightened by its pose, best first.
std::vector<Body> bodiesOf(const std::vector<PersonPose>& poses, cv::Size image);

std::vector<Body> detectBodies(Network& pose, const cv::Mat3b& rgb,
                               const std::vector<Detection>& detections);

}  // namespace qv::vision

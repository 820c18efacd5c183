#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

#include "platform/vision/Network.h"
#include "platform/vision/Screening.h"
#include "platform/vision/SsdDecoding.h"

namespace qv::vision {

constexpr int kPalmInput = 192;
constexpr int kHandInput = 224;
constexpr float kPalmThreshold = 0.5f;
constexpr float kHandPresenceThreshold = 0.5f;
constexpr int kMaximumHands = 8;

// A palm in image pixels: its box and seven keypoints (0 the wrist, 2 the
// base of the middle finger).
struct Palm {
    float score = 0;
    cv::Rect2f box;
    std::array<cv::Point2f, 7> keypoints;
};

// The palm detector's anchors: two a cell on the 24 x 24 map, six a cell on
// the 12 x 12 map (2016).
const std::vector<Anchor>& palmAnchors();

// Decodes the palm detector's outputs (2016 x 18 regressors, 2016 logits) for
// the letterboxed region, merged where they overlap.
std::vector<Palm> decodePalms(const cv::Mat& regressors, const cv::Mat& logits,
                              const Letterbox& input, float threshold = kPalmThreshold);

// Where the palm detector looks: the whole image, then 2 x 2 tiles of 60 % of
// each side overlapping by a fifth, which show small hands larger.
std::vector<cv::Rect> palmRegions(cv::Size image);

// Palms found in any region, overlapping ones (IoU above `threshold`) merged
// into the best; best first.
std::vector<Palm> mergePalms(std::vector<Palm> palms, float threshold = 0.3f);

// The square the hand landmark model reads for a palm, in image pixels:
// turned so the fingers point up, shifted from the palm towards the fingers
// and grown to hold the whole hand.
struct HandRegion {
    cv::Point2f center;
    float side = 0;
    cv::Point2f up;  // unit vector from the wrist towards the fingers
    // The 2 x 3 map from input pixels of the landmark model to image pixels.
    cv::Matx23f toImage(int inputSize) const;
};
HandRegion handRegion(const Palm& palm);

// One hand's 21 joints in image pixels and the model's hand presence.
struct Hand {
    float presence = 0;
    std::array<cv::Point2f, kHandJointCount> joints;
};

// Runs the landmark model on one hand region.
Hand handLandmarks(Network& net, const cv::Mat3b& rgb, const HandRegion& region);

// The palms the detector finds in one region of the image.
std::vector<Palm> palmsIn(Network& net, const cv::Mat3b& rgb, const cv::Rect& region);

// The palms the detector finds in each of the regions, region by region, from
// one pass over all of them stacked (the converted detector takes a batch).
std::vector<Palm> palmsIn(Network& net, const cv::Mat3b& rgb, std::span<const cv::Rect> regions);

// The hands of merged palms: the landmarks of each palm in turn (best first,
// at most 2 kMaximumHands tries) until maxHands hands are present; a hand
// that mostly repeats one already found is dropped.
std::vector<Hand> handsOfPalms(Network& landmarks, const cv::Mat3b& rgb,
                               const std::vector<Palm>& palms, int maxHands);

// The hands of an image: palms in every palm region (one pass), merged, then
// their hands.
std::vector<Hand> detectHands(Network& palms, Network& landmarks, const cv::Mat3b& rgb,
                              int maxHands);

// The result form: each joint normalised to the image (origin bottom-left),
// clamped into it, with the hand's presence as its confidence, or 0 for a
// joint the model placed outside the image.
HandObservation handObservation(const Hand& hand, cv::Size image);

}  // namespace qv::vision

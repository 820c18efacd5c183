#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "platform/graphics/PixelBuffer.h"
#include "platform/vision/Detector.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/Network.h"
#include "platform/vision/PoseLandmarks.h"

namespace qv::vision {

// The person mask's longer side (the image's, when smaller).
constexpr int kPersonMaskSide = 512;

// The segmenter has a square model (256 x 256) and a landscape one
// (256 x 144); images at least 3:2 wide use the landscape one, which then
// stretches them less.
bool usesLandscapeModel(int width, int height);

// The person confidence 0...1 at the chosen model's resolution (the image is
// stretched to its input).
cv::Mat1f personConfidence(Network& square, Network& landscape, const cv::Mat3b& rgb);

// Where people may be, in unit coordinates (origin top-left): each person
// the detector saw, its box grown by a tenth on every side, and below each
// face the room its body may take (four face widths wide, down to the bottom
// edge). The segmenter was trained on people filling the frame and marks any
// near, large subject (a cup, a cat, a house front) as a person: only these
// regions keep its answer.
std::vector<cv::Rect2f> personRegions(const std::vector<Detection>& detections,
                                      const std::vector<Face>& faces, cv::Size rgb);

// The mask at the image's aspect, its longer side kPersonMaskSide or the
// image's: the confidence brought up to that size, its edges snapped to the
// image's own edges (a guided filter on the grey image), 0 outside `regions`,
// joined (the larger value) by the silhouettes of the poses seen, each kept
// to its person's box grown by a tenth; as bytes 0...255. The segmenter
// knows near people; far, whole bodies the pose model outlines better.
cv::Mat1b personMask(const cv::Mat1f& confidence, const cv::Mat3b& rgb, cv::Size image,
                     const std::vector<cv::Rect2f>& regions,
                     const std::vector<PersonPose>& poses = {});

// Edge-preserving smoothing of `p` guided by `guide` (both float, same size):
// a local linear fit of p on the guide in (2r+1)-square windows.
cv::Mat1f guidedFilter(const cv::Mat1f& guide, const cv::Mat1f& p, int radius, float eps);

// 'L008', packed, row 0 at the top.
gfx::PixelBuffer toPixelBuffer(const cv::Mat1b& mask);

}  // namespace qv::vision

#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/vision/Detector.h"
#include "platform/vision/Frame.h"
#include "platform/vision/Network.h"
#include "platform/vision/Vision.h"

namespace qv::vision {

// The models behind the screening requests (person segmentation, human
// rectangles, hand pose, faces, animals), for the model-backed service: it
// hands over the image's frame and the detector's objects, computed at most
// once per call and shared with its other requests.
class ScreeningModels {
public:
    using Detections = std::function<const std::vector<Detection>&()>;

    // threads: each network's threads, and on OpenCV the size of the pool the
    // passes of these small networks share; they run side by side where they
    // can.
    ScreeningModels(const std::filesystem::path& directory, Runtime runtime, int threads);

    // Whether any screening request is present.
    static bool wanted(const Requests& requests);

    // Fills the result list of each screening request present; throws Error
    // when a model is missing or fails. With ownPool the passes share a pool
    // of `threads`; without, they run in the caller's (which then must not
    // change OpenCV's thread count before this returns).
    void perform(const Requests& requests, const Frame& frame, const Detections& detected,
                 Results& results, std::map<std::string, double>& timings, bool ownPool = true);

    // Moves the screening result lists of `from` into `to`.
    static void moveResults(Results& from, Results& to);

private:
    int threads_;
    Network selfie_, selfieLandscape_;
    // One net per pass that runs side by side: calls of one are serialised.
    std::array<Network, 2> poses_;
    Network palms_, handLandmarks_, faces_;
};

}  // namespace qv::vision

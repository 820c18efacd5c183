#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/vision/Network.h"
#include "platform/vision/ScreeningModels.h"
#include "platform/vision/Segmenter.h"
#include "platform/vision/Vision.h"

namespace qv::vision {

struct ModelSettings {
    std::filesystem::path directory = defaultModelsDirectory();
    // Empty when $QUORVEL_VISION_RUNTIME names no runtime: every request then
    // fails.
    std::optional<Runtime> runtime = defaultRuntime();
    // The segmenter's square input; a multiple of 64.
    int segmentationSize = kDefaultSegmentationSize;
    // Threads per network on OpenCV: the large segmenter scales to many
    // cores, the small detector gets slower past a few. On onnxruntime every
    // network runs in the process's one pool, sized to the usable cores (at
    // most 8).
    int segmentationThreads = 0;  // 0: the usable cores, at most 8
    int detectorThreads = 4;
    // The person, pose, hand and face networks are smaller still.
    int screeningThreads = 4;
};

// The service backed by the real models: the salient-object segmenter
// (foreground instances, attention), the COCO detector (classification,
// objectness, splitting the foreground into objects) and the everyday-object
// detector (classification). Each model is loaded
// once, on first need; calls are serialised.
class ModelService : public Service {
public:
    // Throws Error when the segmentation size is not a multiple of 64.
    explicit ModelService(ModelSettings settings = {});

    Results perform(const Requests& requests, const gfx::Image& image) override;

    const ModelSettings& settings() const { return settings_; }
    // What runs the networks.
    Runtime runtime() const;
    // Milliseconds spent in each stage of the last call ("frame",
    // "segmentation", "detection", "everyday", "instances", "classification", "saliency",
    // and the screening requests by their names: "personSegmentation"...).
    std::map<std::string, double> lastTimings() const;

private:
    ModelSettings settings_;
    Network segmenter_;
    Network detector_;
    Network everyday_;
    ScreeningModels screening_;
    mutable std::mutex mutex_;
    std::map<std::string, double> timings_;
};

}  // namespace qv::vision

/*
 * Turns one image into the requested observations. Each call makes a single reduced frame, and the
 * detector's boxes and the segmenter's confidence map are computed from it at most once, then
 * handed to whichever of the instance, classification and saliency steps ask for them. When a call
 * needs both networks they run side by side; otherwise each runs on first use. Screening results
 * and times gather in separate objects and are merged at the end. One mutex covers the whole call
 * and the stage timings it leaves behind.
 */
#include "platform/vision/ModelService.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <thread>

#include "platform/cores/Cores.h"
#include "platform/vision/Detector.h"
#include "platform/vision/EverydayDetector.h"
#include "platform/vision/Frame.h"
#include "platform/vision/Instances.h"
#include "platform/vision/Labels.h"
#include "platform/vision/PassCache.h"
#include "platform/vision/Saliency.h"

namespace qv::vision {

namespace {

// The networks see a copy of at most this many pixels on its long side.
constexpr int kWorkingSide = 1024;

// Stays within 1 to 8: 16 usable cores give 8 threads, and a count of 0 would still give 1.
int defaultSegmentationThreads() {
    return std::clamp(cores::usableCores(), 1, 8);
}

// Adds the lifetime of its scope to one stage, also when an exception ends the scope. Times
// accumulate, so the two saliency blocks share one entry. The map is written without a lock, which
// is why the worker in perform() fills a map of its own.
class Stopwatch {
public:
    Stopwatch(std::map<std::string, double>& into, const char* stage)
        : into_(into), stage_(stage), start_(std::chrono::steady_clock::now()) {}
    ~Stopwatch() {
        into_[stage_] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                .count();
    }

private:
    std::map<std::string, double>& into_;
    const char* stage_;
    std::chrono::steady_clock::time_point start_;
};

// Runs while settings_ is initialised, so a bad size throws before any network member is
// constructed.
ModelSettings withDefaults(ModelSettings settings) {
    if (!isValidSegmentationSize(settings.segmentationSize))
        throw Error("segmentation size " + std::to_string(settings.segmentationSize) +
                    " is not a multiple of 64 between 64 and 2048");
    if (settings.segmentationThreads <= 0)
        settings.segmentationThreads = defaultSegmentationThreads();
    return settings;
}

}  // namespace

// settings_ has to stay the first member declared: the networks' initialisers read it, directly
// and through runtime().
ModelService::ModelService(ModelSettings settings)
    : settings_(withDefaults(std::move(settings))),
      segmenter_(settings_.directory / "isnet.onnx", runtime(), settings_.segmentationThreads),
      detector_(settings_.directory / "centernet.onnx", runtime(), settings_.detectorThreads),
      everyday_(settings_.directory / "object_detection_ssd_mobilenetv2_oidv4_fp16.onnx", runtime(),
                settings_.detectorThreads),
      screening_(settings_.directory, runtime(), settings_.screeningThreads) {}

// The fallback lets the service be constructed when no runtime is configured; perform() is what
// refuses such a call.
Runtime ModelService::runtime() const {
    return settings_.runtime.value_or(Runtime::onnxruntime);
}

// Returns a copy under the lock, so it waits for a running perform() to finish.
std::map<std::string, double> ModelService::lastTimings() const {
    std::lock_guard lock(mutex_);
    return timings_;
}

Results ModelService::perform(const Requests& requests, const gfx::Image& image) {
    // A call is an analysis of its own when none is alive: its passes are
    // shared within it, and the sessions released once the process is idle.
    const AnalysisScope analysis;
    // Taken after the analysis scope, so a call still waiting here already counts as alive, and
    // the scope ends only once the mutex is released.
    std::lock_guard lock(mutex_);
    timings_.clear();
    if (!settings_.runtime)
        throw Error("QUORVEL_VISION_RUNTIME names no vision runtime (onnxruntime or opencv)");
    std::optional<Frame> frame;
    {
        Stopwatch t(timings_, "frame");
        frame = makeFrame(image, kWorkingSide);
    }

    // Shared by several requests, each computed at most once per call.
    std::optional<std::vector<Detection>> detections;
    // The reference points into the optional, which is filled once and lives until perform()
    // returns.
    auto detected = [&]() -> const std::vector<Detection>& {
        if (!detections) {
            Stopwatch t(timings_, "detection");
            detections = detectObjects(detector_, *frame);
        }
        return *detections;
    };
    // The foreground confidence at the mask's resolution: the segmenter's
    // square output brought back to the image's aspect, its long side the
    // segmenter's size (or the image's, when smaller).
    std::optional<cv::Mat1f> confidence;
    // For a 1000 by 500 frame and S = 512, side is 512, scale 0.512 and the result 512 by 256; a
    // 300 by 200 frame keeps its size. The lower bound of 1 keeps a very thin frame from rounding
    // to an empty side. Callers do the timing.
    auto segment = [&] {
        const int S = settings_.segmentationSize;
        const cv::Mat1f square = foregroundConfidence(segmenter_, frame->rgb, S);
        const int side = std::min(S, std::max(frame->width, frame->height));
        const double scale = double(side) / std::max(frame->width, frame->height);
        const cv::Size size(std::max(1, int(std::lround(frame->width * scale))),
                            std::max(1, int(std::lround(frame->height * scale))));
        cv::Mat1f m;
        cv::resize(square, m, size, 0, 0, cv::INTER_AREA);
        return m;
    };
    auto foreground = [&]() -> const cv::Mat1f& {
        if (!confidence) {
            Stopwatch t(timings_, "segmentation");
            confidence = segment();
        }
        return *confidence;
    };

    // A call that needs both runs the detector beside the segmenter (on
    // OpenCV in one pool of threads): the segmenter's less parallel stretches
    // leave cores idle that the detector's small layers fill.
    // The screening requests, most of which need the detector, follow it on
    // its side.
    const bool needsForeground = requests.foregroundInstanceMask || requests.attentionSaliency;
    const bool screens = ScreeningModels::wanted(requests);
    const bool needsObjects = requests.foregroundInstanceMask || requests.classification ||
                              requests.objectnessSaliency || screens;
    Results screened;
    std::map<std::string, double> screeningTimes;
    bool screenedBeside = false;
    if (needsForeground && needsObjects) {
        Stopwatch t(timings_, "segmentation+detection");
        ScopedThreads pool(settings_.segmentationThreads);
        // The worker keeps its boxes local and passes them to the screening through `given`.
        // Calling detected() here would write `detections` and timings_ from a second thread.
        auto pending = std::async(std::launch::async, [&] {
            std::vector<Detection> objects = detectObjects(detector_, *frame);
            auto given = [&]() -> const std::vector<Detection>& { return objects; };
            screening_.perform(requests, *frame, given, screened, screeningTimes, false);
            return objects;
        });
        try {
            confidence = segment();
        } catch (...) {
            // The worker refers to the frame, `screened` and `screeningTimes`, so it must end
            // before the exception unwinds them. The segmenter's error is the one reported.
            pending.wait();
            throw;
        }
        // Rethrows a failure of the worker; after it returns, `screened` and `screeningTimes` can
        // be read on this thread.
        detections = pending.get();
        screenedBeside = true;
    }

    Results results;
    if (requests.foregroundInstanceMask) {
        // Both inputs are fetched before the stopwatch starts, so a network run they trigger is
        // not counted under "instances".
        const cv::Mat1f& conf = foreground();
        const std::vector<Detection>& objects = detected();
        Stopwatch t(timings_, "instances");
        const cv::Mat1b labels = splitInstances(conf, objects);
        // Set even when no pixel is labelled: an empty list means requested but nothing found, an
        // unset optional means not requested.
        results.foregroundInstanceMask.emplace();
        if (cv::countNonZero(labels) > 0) {
            std::vector<uint8_t> bytes(labels.begin(), labels.end());
            std::vector<float> soft(conf.begin(), conf.end());
            results.foregroundInstanceMask->emplace_back(std::move(bytes), labels.cols, labels.rows,
                                                         std::move(soft), image);
        }
    }
    if (requests.classification) {
        const std::vector<Detection>& objects = detected();
        std::vector<EverydayObject> everyday;
        {
            Stopwatch t(timings_, "everyday");
            everyday = detectEverydayObjects(everyday_, *frame);
        }
        Stopwatch t(timings_, "classification");
        // An empty alpha tells makeSceneImage() that the whole frame is opaque, which lets the
        // photo-only scene rules apply.
        const SceneImage scene =
            makeSceneImage(frame->rgb, frame->hasTransparency ? frame->alpha : cv::Mat1b());
        results.classification = classify(scene, objects, everyday);
    }
    if (requests.objectnessSaliency) {
        const std::vector<Detection>& objects = detected();
        Stopwatch t(timings_, "saliency");
        results.objectnessSaliency = std::vector<SaliencyObservation>{{objectnessObjects(objects)}};
    }
    if (requests.attentionSaliency) {
        const cv::Mat1f& conf = foreground();
        Stopwatch t(timings_, "saliency");
        results.attentionSaliency = std::vector<SaliencyObservation>{{attentionObjects(conf)}};
    }
    // Passing `detected` rather than a list leaves the detector to run only if the screening asks,
    // and reuses boxes an earlier request computed.
    if (!screenedBeside) screening_.perform(requests, *frame, detected, screened, screeningTimes);
    ScreeningModels::moveResults(screened, results);
    for (const auto& [stage, ms] : screeningTimes) timings_[stage] += ms;
    return results;
}

// Built with default settings on the first call, which the language makes thread-safe; if
// construction throws, the next call tries again.
Service& modelService() {
    static ModelService service;
    return service;
}

}  // namespace qv::vision

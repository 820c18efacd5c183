#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/vision/Vision.h"

namespace qv::vision {

// A service that answers from a script, so code that reads the vision layer is
// testable without models. A requested kind whose script entry is absent fails
// the call, as a missing model does; a kind that wasn't requested gets no list
// whatever the script holds.
class ScriptedService : public Service {
public:
    // A foreground answer; it is bound to the performed image when it is
    // returned, so scaled masks and masked images come out at that image's size.
    struct InstanceMask {
        std::vector<uint8_t> labels;
        int width = 0, height = 0;
        std::vector<float> softness;  // empty: 1 on every instance pixel
    };

    struct Script {
        std::optional<std::vector<InstanceMask>> foregroundInstanceMask;
        std::optional<std::vector<ClassificationObservation>> classification;
        std::optional<std::vector<SaliencyObservation>> objectnessSaliency;
        std::optional<std::vector<SaliencyObservation>> attentionSaliency;
        std::optional<std::vector<PixelBufferObservation>> personSegmentation;
        std::optional<std::vector<DetectedObjectObservation>> humanRectangles;
        std::optional<std::vector<HandObservation>> handPose;
        std::optional<std::vector<DetectedObjectObservation>> faceRectangles;
        std::optional<std::vector<AnimalObservation>> animalRecognition;
        // Set: the whole call throws Error with this message.
        std::optional<std::string> failure;
    };

    // One performed call, as the service saw it.
    struct Call {
        Requests requests;
        int64_t width = 0, height = 0;
    };

    using Handler = std::function<Results(const Requests&, const gfx::Image&)>;

    // Every call answers from `script`.
    explicit ScriptedService(Script script = {});
    // Every call is answered by `handler`.
    explicit ScriptedService(Handler handler);

    // Queues the answer for a later call: calls take the scripts in order and
    // the last one keeps answering once the queue is down to it.
    ScriptedService& then(Script script);

    Results perform(const Requests& requests, const gfx::Image& image) override;

    std::vector<Call> calls() const;

private:
    mutable std::mutex mutex_;
    std::deque<Script> scripts_;
    Handler handler_;
    std::vector<Call> calls_;
};

}  // namespace qv::vision

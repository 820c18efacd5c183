/*
 * Answers vision requests from prepared data. perform() records the call, then either passes it to
 * the handler or takes the next script and builds one result list per requested kind. The mutex
 * covers the call record and the script queue; answers are built outside it from copies.
 */
#include "testing/platform/ScriptedService.h"

#include <algorithm>

namespace qv::vision {

namespace {

// Keeps the service's all-or-nothing rule: a throw here leaves perform() without returning the
// lists already filled. A scripted empty list counts as an answer and is passed on as "nothing
// found".
template <class T>
std::optional<T> answer(bool requested, const std::optional<T>& scripted, const char* kind) {
    if (!requested) return std::nullopt;
    if (!scripted) throw Error(std::string("no scripted answer for ") + kind);
    return scripted;
}

}  // namespace

ScriptedService::ScriptedService(Script script) {
    scripts_.push_back(std::move(script));
}

// Leaves the queue empty, and perform() doesn't consult it while a handler is set.
ScriptedService::ScriptedService(Handler handler) : handler_(std::move(handler)) {}

ScriptedService& ScriptedService::then(Script script) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
    return *this;
}

Results ScriptedService::perform(const Requests& requests, const gfx::Image& image) {
    Script script;
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded first, so calls that go on to throw still appear in calls().
        calls_.push_back({requests, image.width(), image.height()});
        handler = handler_;
        if (!handler) {
            // Copied, not moved, since the last script stays queued for reuse. With scripts A and
            // B, the calls get A, B, B and so on.
            script = scripts_.front();
            if (scripts_.size() > 1) scripts_.pop_front();
        }
    }
    // Called without the mutex, so a handler may use calls() or then(), and may run on several
    // threads at once.
    if (handler) return handler(requests, image);
    if (script.failure) throw Error(*script.failure);

    Results results;
    if (auto masks = answer(requests.foregroundInstanceMask.has_value(),
                            script.foregroundInstanceMask, "foreground instances")) {
        // Makes the list present even if the script holds no masks; a kind not requested skips
        // this block and stays absent.
        results.foregroundInstanceMask.emplace();
        for (auto& m : *masks)
            results.foregroundInstanceMask->emplace_back(m.labels, m.width, m.height, m.softness,
                                                         image);
    }
    results.classification =
        answer(requests.classification.has_value(), script.classification, "classification");
    results.objectnessSaliency = answer(requests.objectnessSaliency.has_value(),
                                        script.objectnessSaliency, "objectness saliency");
    results.attentionSaliency = answer(requests.attentionSaliency.has_value(),
                                       script.attentionSaliency, "attention saliency");
    results.personSegmentation = answer(requests.personSegmentation.has_value(),
                                        script.personSegmentation, "person segmentation");
    results.humanRectangles =
        answer(requests.humanRectangles.has_value(), script.humanRectangles, "human rectangles");
    results.handPose = answer(requests.handPose.has_value(), script.handPose, "hand pose");
    // Applies the request's limit as a real service would: 3 scripted hands with a maximum of 2
    // keep the first 2. A negative maximum is raised to 0, since converting it to size_t would
    // give a huge size.
    if (results.handPose && int(results.handPose->size()) > requests.handPose->maximumHandCount)
        results.handPose->resize(size_t(std::max(0, requests.handPose->maximumHandCount)));
    results.faceRectangles =
        answer(requests.faceRectangles.has_value(), script.faceRectangles, "face rectangles");
    results.animalRecognition = answer(requests.animalRecognition.has_value(),
                                       script.animalRecognition, "animal recognition");
    return results;
}

std::vector<ScriptedService::Call> ScriptedService::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace qv::vision

/*
 * Answers the screening requests for one frame by running several small networks and writing a
 * result list for each request present. The detector's objects feed the poses, and objects, poses
 * and faces together feed the person mask, so those stages follow one another on the calling
 * thread, while hands run beside them and are collected last. What the stages share lives in
 * locals of a single call. Only the calling thread writes to the results and the timings.
 */
#include "platform/vision/ScreeningModels.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

#include "platform/vision/Animals.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/HandPose.h"
#include "platform/vision/PersonSegmenter.h"
#include "platform/vision/PoseLandmarks.h"
#include "platform/vision/Saliency.h"

namespace qv::vision {

namespace {

// The time is recorded by a destructor, after f has produced its value, so one form serves void
// and non-void stages and a stage that throws is still counted. Times are added, so repeated
// stages sum up in the map.
template <class F>
auto timed(std::map<std::string, double>& timings, const char* stage, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    struct Record {
        std::map<std::string, double>& into;
        const char* stage;
        std::chrono::steady_clock::time_point start;
        ~Record() {
            into[stage] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        }
    } record{timings, stage, start};
    return f();
}

// A box in unit coordinates (origin top-left) as a result rect, with the
// rounding of the float arithmetic kept from poking past the image's edges.
geo::Rect inUnitSquare(const cv::Rect2f& box) {
    return toBottomLeft(box).intersection({{0, 0}, {1, 1}});
}

}  // namespace

ScreeningModels::ScreeningModels(const std::filesystem::path& dir, Runtime runtime, int threads)
    : threads_(threads),
      selfie_(dir / "selfie_segmentation.onnx", runtime, threads),
      selfieLandscape_(dir / "selfie_segmentation_landscape.onnx", runtime, threads),
      poses_{Network(dir / "pose_landmark_lite.onnx", runtime, threads),
             Network(dir / "pose_landmark_lite.onnx", runtime, threads)},
      palms_(dir / "palm_detection_full.onnx", runtime, threads),
      handLandmarks_(dir / "hand_landmark_lite.onnx", runtime, threads),
      faces_(dir / "face_detection_full_range.onnx", runtime, threads) {}

// Lists the same five requests as moveResults and perform. A new one has to join all three, or
// perform would return early when it is asked for alone.
bool ScreeningModels::wanted(const Requests& r) {
    return r.personSegmentation || r.humanRectangles || r.handPose || r.faceRectangles ||
           r.animalRecognition;
}

// Every list is assigned, including absent ones, so a result already in `to` is replaced even
// where `from` has none.
void ScreeningModels::moveResults(Results& from, Results& to) {
    to.personSegmentation = std::move(from.personSegmentation);
    to.humanRectangles = std::move(from.humanRectangles);
    to.handPose = std::move(from.handPose);
    to.faceRectangles = std::move(from.faceRectangles);
    to.animalRecognition = std::move(from.animalRecognition);
}

void ScreeningModels::perform(const Requests& requests, const Frame& frame,
                              const Detections& detected, Results& results,
                              std::map<std::string, double>& timings, bool ownPool) {
    if (!wanted(requests)) return;
    // Hands and faces don't use the detector's objects, so requests for these alone never call
    // detected().
    const bool needsObjects =
        requests.personSegmentation || requests.humanRectangles || requests.animalRecognition;
    const cv::Size image(frame.width, frame.height);
    // The detector first: its pass may set OpenCV's thread count, which must
    // not change while the passes below run side by side in one pool.
    const std::vector<Detection> none;
    // Both choices are const lvalues of one type, so the reference binds without copying the list,
    // and `none` has to outlive it.
    const std::vector<Detection>& objects = needsObjects ? detected() : none;
    ScopedThreads pool(ownPool ? threads_ : 0);

    // Hands: the palm regions in one batched pass, then a landmark pass a
    // palm, beside everything else.
    const int most =
        requests.handPose ? std::clamp(requests.handPose->maximumHandCount, 0, kMaximumHands) : 0;
    // Written by the hand task and read only after hands.get(), which orders the two accesses. It
    // is declared before `hands` because the future's destructor waits for the task: if a later
    // stage throws, the variable still exists while the task finishes.
    double handMs = 0;
    std::future<std::vector<Hand>> hands;
    // With a limit of 0 no task starts, and the request is answered with an empty list.
    if (most > 0) {
        hands = std::async(std::launch::async, [&] {
            const auto start = std::chrono::steady_clock::now();
            auto found = detectHands(palms_, handLandmarks_, frame.rgb, most);
            handMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            return found;
        });
    }

    // The faces serve the person mask too; found at most once a call.
    std::optional<std::vector<Face>> faces;
    auto facesSeen = [&]() -> const std::vector<Face>& {
        if (!faces)
            faces =
                timed(timings, "faceRectangles", [&] { return detectFaces(faces_, frame.rgb); });
        return *faces;
    };
    // The poses serve the bodies and the person mask.
    std::vector<PersonPose> poses;
    if (requests.personSegmentation || requests.humanRectangles)
        poses = timed(timings, "pose", [&] {
            // As detectPoses, the passes shared out among the pose nets.
            std::vector<PersonPose> found;
            for (const Detection& d : objects)
                if (d.cocoClass == 0) found.push_back({d, {}});
            const size_t passes = std::min(found.size(), size_t(kMaximumPosePasses));
            std::vector<std::future<void>> parts;
            // Each net takes every poses_.size()-th person: with 2 nets and 5 passes, the first
            // handles 0, 2 and 4, the second 1 and 3. The tasks write to separate elements of a
            // vector that no longer grows, so no lock is needed. k is captured by value because
            // the loop goes on changing it.
            for (size_t k = 0; k < poses_.size(); ++k)
                parts.push_back(std::async(std::launch::async, [&, k] {
                    for (size_t i = k; i < passes; i += poses_.size())
                        found[i].pose = poseOf(poses_[k], frame.rgb, found[i].person);
                }));
            // get() rethrows a failed pass here. `parts` is destroyed before `found`, so the other
            // task has ended before its target goes away.
            for (auto& part : parts) part.get();
            return found;
        });
    if (requests.personSegmentation) {
        // Fetched ahead of the timed block, so that time spent on faces isn't counted under
        // personSegmentation as well.
        const std::vector<Face>& seen = facesSeen();
        timed(timings, "personSegmentation", [&] {
            const cv::Mat1f conf = personConfidence(selfie_, selfieLandscape_, frame.rgb);
            const cv::Mat1b mask = personMask(
                conf, frame.rgb, image, personRegions(objects, seen, frame.rgb.size()), poses);
            results.personSegmentation = std::vector<PixelBufferObservation>{{toPixelBuffer(mask)}};
        });
    }
    if (requests.humanRectangles) {
        // Created before the loop, so that an empty list means nobody was found while an absent
        // one means nobody asked.
        results.humanRectangles.emplace();
        for (const Body& b : bodiesOf(poses, frame.rgb.size()))
            results.humanRectangles->push_back({inUnitSquare(b.box), b.score});
    }
    if (requests.faceRectangles) {
        results.faceRectangles.emplace();
        // Face boxes are in pixels of frame.rgb, so its size, rather than the frame's width and
        // height, brings them to unit coordinates.
        const float W = float(frame.rgb.cols), H = float(frame.rgb.rows);
        for (const Face& f : facesSeen()) {
            const cv::Rect2f unit(f.box.x / W, f.box.y / H, f.box.width / W, f.box.height / H);
            results.faceRectangles->push_back({inUnitSquare(unit), f.score});
        }
    }
    if (requests.animalRecognition)
        timed(timings, "animalRecognition",
              [&] { results.animalRecognition = animalObservations(objects); });
    if (requests.handPose) {
        results.handPose.emplace();
        // The future is valid only if a task was started. get() waits for it and rethrows its
        // error.
        if (hands.valid()) {
            for (const Hand& h : hands.get())
                results.handPose->push_back(handObservation(h, frame.rgb.size()));
            timings["handPose"] += handMs;
        }
    }
}

}  // namespace qv::vision

#include "platform/vision/ScreeningModels.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/vision/Animals.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/HandPose.h"
#include "platform/vision/PersonSegmenter.h"
#include "platform/vision/PoseLandmarks.h"
#include "platform/vision/Saliency.h"

namespace qv::vision {

namespace {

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

ScreeningModels::ScreeningModels(const std::filesystem::path& dir, int threads)
    : threads_(threads),
      selfie_(dir / "selfie_segmentation.onnx"),
      selfieLandscape_(dir / "selfie_segmentation_landscape.onnx"),
      pose_(dir / "pose_landmark_lite.onnx"),
      palms_(dir / "palm_detection_full.onnx"),
      handLandmarks_(dir / "hand_landmark_lite.onnx"),
      faces_(dir / "face_detection_full_range.onnx") {}

void ScreeningModels::perform(const Requests& requests, const Frame& frame,
                              const Detections& detected, Results& results,
                              std::map<std::string, double>& timings) {
    const cv::Size image(frame.width, frame.height);
    // The faces serve the person mask too; found at most once a call.
    std::optional<std::vector<Face>> faces;
    auto facesSeen = [&]() -> const std::vector<Face>& {
        if (!faces)
            faces = timed(timings, "faceRectangles",
                          [&] { return detectFaces(faces_, frame.rgb, threads_); });
        return *faces;
    };
    if (requests.personSegmentation) {
        const std::vector<Detection>& objects = detected();
        const std::vector<Face>& seen = facesSeen();
        timed(timings, "personSegmentation", [&] {
            const cv::Mat1f conf = personConfidence(selfie_, selfieLandscape_, frame.rgb, threads_);
            const cv::Mat1b mask =
                personMask(conf, frame.rgb, image, personRegions(objects, seen, frame.rgb.size()));
            results.personSegmentation = std::vector<PixelBufferObservation>{{toPixelBuffer(mask)}};
        });
    }
    if (requests.humanRectangles) {
        const std::vector<Detection>& objects = detected();
        timed(timings, "humanRectangles", [&] {
            results.humanRectangles.emplace();
            for (const Body& b : detectBodies(pose_, frame.rgb, objects, threads_))
                results.humanRectangles->push_back({inUnitSquare(b.box), b.score});
        });
    }
    if (requests.handPose) {
        timed(timings, "handPose", [&] {
            const int most = std::clamp(requests.handPose->maximumHandCount, 0, kMaximumHands);
            results.handPose.emplace();
            if (most == 0) return;
            for (const Hand& h : detectHands(palms_, handLandmarks_, frame.rgb, most, threads_))
                results.handPose->push_back(handObservation(h, frame.rgb.size()));
        });
    }
    if (requests.faceRectangles) {
        results.faceRectangles.emplace();
        const float W = float(frame.rgb.cols), H = float(frame.rgb.rows);
        for (const Face& f : facesSeen()) {
            const cv::Rect2f unit(f.box.x / W, f.box.y / H, f.box.width / W, f.box.height / H);
            results.faceRectangles->push_back({inUnitSquare(unit), f.score});
        }
    }
    if (requests.animalRecognition) {
        const std::vector<Detection>& objects = detected();
        timed(timings, "animalRecognition",
              [&] { results.animalRecognition = animalObservations(objects); });
    }
}

}  // namespace qv::vision

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"
#include "platform/vision/Error.h"
#include "platform/vision/InstanceMask.h"
#include "platform/vision/Screening.h"

namespace qv::vision {

// --- Requests ----------------------------------------------------------------
// Each request is present or absent in a Requests value; requests carry the
// settings the callers set. Part of one call, they see the same image.

// Foreground instances: the subject lifted from the background, split into
// separate objects.
struct ForegroundInstanceMaskRequest {};

// Whole-image classification under the identifiers of the label vocabulary.
struct ClassificationRequest {};

// Salient-object boxes: where objects are, and where the eye goes.
struct ObjectnessSaliencyRequest {};
struct AttentionSaliencyRequest {};

struct Requests {
    std::optional<ForegroundInstanceMaskRequest> foregroundInstanceMask;
    std::optional<ClassificationRequest> classification;
    std::optional<ObjectnessSaliencyRequest> objectnessSaliency;
    std::optional<AttentionSaliencyRequest> attentionSaliency;
    std::optional<PersonSegmentationRequest> personSegmentation;
    std::optional<HumanRectanglesRequest> humanRectangles;
    std::optional<HandPoseRequest> handPose;
    std::optional<FaceRectanglesRequest> faceRectangles;
    std::optional<AnimalRecognitionRequest> animalRecognition;
};

// --- Results -----------------------------------------------------------------
// Rectangles are normalised to the image handed in, origin bottom-left, y up.

struct ClassificationObservation {
    std::string identifier;
    float confidence = 0;
    friend bool operator==(const ClassificationObservation&,
                           const ClassificationObservation&) = default;
};

struct SalientObject {
    geo::Rect boundingBox;
    float confidence = 0;
    friend bool operator==(const SalientObject&, const SalientObject&) = default;
};

struct SaliencyObservation {
    // Absent only when the service could not tell; the models always fill it.
    std::optional<std::vector<SalientObject>> salientObjects;
};

// One optional list per request: a list is present exactly when its request
// was performed, and an empty list means "performed, nothing found".
struct Results {
    std::optional<std::vector<InstanceMaskObservation>> foregroundInstanceMask;
    std::optional<std::vector<ClassificationObservation>> classification;
    std::optional<std::vector<SaliencyObservation>> objectnessSaliency;
    std::optional<std::vector<SaliencyObservation>> attentionSaliency;
    std::optional<std::vector<PixelBufferObservation>> personSegmentation;
    std::optional<std::vector<DetectedObjectObservation>> humanRectangles;
    std::optional<std::vector<HandObservation>> handPose;
    std::optional<std::vector<DetectedObjectObservation>> faceRectangles;
    std::optional<std::vector<AnimalObservation>> animalRecognition;
};

// --- Service -----------------------------------------------------------------

// Performs requests on one image, synchronously, all or nothing: either every
// requested list comes back or the call throws Error. The same image and
// requests give the same results. Implementations serialise their own calls,
// so one service may be shared by several analysis threads.
class Service {
public:
    virtual ~Service() = default;
    virtual Results perform(const Requests& requests, const gfx::Image& image) = 0;
};

// The process-wide service backed by the real models (created on first use,
// each model loaded on first need).
Service& modelService();

}  // namespace qv::vision

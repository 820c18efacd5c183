#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry/Rect.h"
#include "platform/graphics/PixelBuffer.h"

// The requests that screen a photo for people, hands, faces and animals, and
// their results. They join the other requests in Vision.h's Requests and
// Results. Rectangles and points are normalised to the image handed in,
// origin bottom-left, y up.
namespace qv::vision {

// Person segmentation at the balanced quality level: one 8-bit one-component
// mask ('L008'), row 0 at the top, 128 or more where a person is.
struct PersonSegmentationRequest {};

// Human rectangles of whole bodies (not upper bodies only).
struct HumanRectanglesRequest {};

// Hand pose: every recognised point of at most maximumHandCount hands.
struct HandPoseRequest {
    int maximumHandCount = 8;
};

struct FaceRectanglesRequest {};

// Animal recognition: boxes of the animals seen.
struct AnimalRecognitionRequest {};

struct PixelBufferObservation {
    gfx::PixelBuffer pixelBuffer;
};

// A human body or a face.
struct DetectedObjectObservation {
    geo::Rect boundingBox;
    float confidence = 0;
    friend bool operator==(const DetectedObjectObservation&,
                           const DetectedObjectObservation&) = default;
};

struct RecognizedPoint {
    geo::Point location;
    float confidence = 0;
    friend bool operator==(const RecognizedPoint&, const RecognizedPoint&) = default;
};

// The 21 hand joints in a fixed order: wrist, then thumb, index, middle, ring
// and little finger, each from its base to its tip.
constexpr int kHandJointCount = 21;

struct HandObservation {
    float confidence = 0;
    // Absent when the points can't be read; the models always fill it.
    std::optional<std::vector<RecognizedPoint>> recognizedPoints;
    friend bool operator==(const HandObservation&, const HandObservation&) = default;
};

struct AnimalObservation {
    geo::Rect boundingBox;
    float confidence = 0;
    std::string identifier;  // what the animal looks most like: "cat", "dog", "bird"...
    friend bool operator==(const AnimalObservation&, const AnimalObservation&) = default;
};

}  // namespace qv::vision

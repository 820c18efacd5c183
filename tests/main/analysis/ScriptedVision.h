#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "main/core/LabelScores.h"
#include "platform/graphics/Image.h"
#include "testing/platform/ScriptedService.h"

namespace qv::test {

using Script = vision::ScriptedService::Script;

// A one-byte person mask as the segmentation hands it over, rows from the top.
inline vision::PixelBufferObservation personMask(const std::vector<std::uint8_t>& bytes, int width,
                                                 int height) {
    auto buffer = gfx::PixelBuffer::allocate(gfx::PixelFormat::oneComponent8, width, height);
    std::memcpy(buffer->mutableBaseAddress(), bytes.data(), bytes.size());
    return {*buffer};
}

// The classification of these labels.
inline std::vector<vision::ClassificationObservation> classified(const LabelScores& scores) {
    std::vector<vision::ClassificationObservation> observations;
    for (const auto& [label, confidence] : scores) observations.push_back({label, confidence});
    return observations;
}

// The answer to the evidence's six requests for a photo without people, hands or animals, with
// these labels and an empty 4 × 2 person mask.
inline Script nothingSeen(LabelScores scores = {{"outdoor", 0.8f}}) {
    Script script;
    script.personSegmentation = {{personMask(std::vector<std::uint8_t>(8, 0), 4, 2)}};
    script.humanRectangles.emplace();
    script.handPose.emplace();
    script.faceRectangles.emplace();
    script.animalRecognition.emplace();
    script.classification = classified(scores);
    return script;
}

// Observations of the vision layer, origin at the bottom left.
inline vision::DetectedObjectObservation seen(double x, double y, double w, double h) {
    return {{{x, y}, {w, h}}, 0.9f};
}

// A hand of the given points (x, y, confidence), bottom-left origin.
inline vision::HandObservation hand(std::vector<vision::RecognizedPoint> points) {
    return {0.9f, std::move(points)};
}

// An opaque grey photo of that size.
inline gfx::Image photo(int width, int height) {
    std::vector<std::uint8_t> rgba(std::size_t(4) * width * height, 128);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return *gfx::Image::fromRGBA(rgba, width, height);
}

}  // namespace qv::test

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "main/core/Skippable.h"
#include "main/core/LabelScores.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"
#include "platform/vision/Vision.h"

// The analysis actor's own steps, shared by its files and seen by its tests.
namespace qv::detail {

// The service's answer, or nothing when the call failed.
std::optional<vision::Results> performed(vision::Service& vision, const vision::Requests& requests,
                                         const gfx::Image& image);

// Label to confidence; a label given twice keeps its larger confidence.
LabelScores labelScores(const std::vector<vision::ClassificationObservation>& observations);

// The part of an image inside a pixel rectangle grown outward to whole pixels and clipped to the
// image, with that rectangle; nothing when it is empty.
struct Crop {
    gfx::Image image;
    geo::Rect pixels;
};
std::optional<Crop> cropOutward(const gfx::Image& image, const geo::Rect& pixels);

// The picture postcard's crop of an image of width × height pixels with its horizon at
// `horizon` of the height from the top, in whole pixels, origin at the top left.
geo::Rect postcardCrop(std::int64_t width, std::int64_t height, double horizon);

// The cover test of a cut-out lifted from `cutout.bounds` of the photo: each pixel that is not
// clear, at its point in the photo, against the person mask and the people and pet rectangles.
// An opaque pixel on a person gives `people`, any pixel on a pet `living`; a translucent pixel
// on a person is cleared in `cutout.rgba` (the image is left to the caller). True when pixels
// were cleared.
Skippable<bool> clearPeople(SubjectLifter::Cutout& cutout, const Sculptor::Evidence& evidence);

}  // namespace qv::detail

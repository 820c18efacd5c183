#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "main/core/SubjectPixels.h"
#include "platform/geometry/Vector.h"

namespace qv {

// A cut-out grid prepared for measuring turned objects (bottles, cans, mugs): its bytes as they
// are and one opaque flag per pixel (alpha 128 or more).
struct Mask {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> rgba;  // premultiplied, top row first
    std::vector<bool> opaque;        // one per pixel in index order

    explicit Mask(const SubjectPixels& pixels);

    // The straight colour of pixel i on 0...1: each colour byte divided by the alpha byte (1 for
    // a transparent pixel), at most 1.
    geo::Vec3f color(std::int64_t i) const;
};

// The value at fraction q of the values sorted ascending: index min(count − 1, ⌊q·(count − 1)⌋),
// so q = 0.5 is the lower median. Nothing for no values.
std::optional<float> quantile(std::vector<float> values, float q);

}  // namespace qv

#pragma once

#include <cstdint>
#include <vector>

#include "main/core/Skippable.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelBuffer.h"

namespace qv {

// A photo drawn into an RGBA bitmap whose longer side is at most a limit,
// never enlarged.
struct Canvas {
    gfx::Image image;    // the bitmap after drawing
    int64_t width = 0;   // at least 16
    int64_t height = 0;  // at least 16
    // 4 * width * height bytes, top row first, R G B A premultiplied.
    std::vector<uint8_t> rgba;

    // Scale min(limit / longer side, 1); sides rounded half away from zero.
    // Fails with `size` when the shorter side would be under 16 pixels and
    // with `unavailable` when no bitmap can be had.
    static Skippable<Canvas> make(const gfx::Image& image, int64_t limit);

    // At least 1 % of the pixels are mostly transparent (alpha 127 or less):
    // the image brought its own transparency.
    bool isCutout() const;
};

// A 4-connected labelling: `labels` has one entry per pixel, -1 outside the
// mask, else the component number; `sizes` the pixel count per component.
// Components are numbered in the row-major order of their first pixel.
struct Labelling {
    std::vector<int64_t> labels;
    std::vector<int64_t> sizes;
};

// One-component pixel buffer values as bytes, top row first.
struct BufferBytes {
    std::vector<uint8_t> values;
    int64_t width = 0;
    int64_t height = 0;
};

}  // namespace qv

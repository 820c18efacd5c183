#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/Image.h"

namespace qv::testing {

using Rgba = std::array<uint8_t, 4>;

// An opaque or premultiplied picture drawn pixel by pixel; 96 x 96 ones copy exactly into the
// scene grid.
inline gfx::Image picture(int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
    std::vector<uint8_t> bytes;
    bytes.reserve(4 * std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
    }
    return *gfx::Image::fromRGBA(bytes, width, height);
}

}  // namespace qv::testing

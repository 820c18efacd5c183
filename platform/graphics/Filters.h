#pragma once

#include <cstdint>
#include <optional>

#include "platform/graphics/Image.h"

namespace qv::gfx {

// The image resampled to width × height with a Lanczos filter, its edges clamped. A reduction by
// more than half is first area-averaged to twice the target, since the fixed Lanczos window
// would otherwise skip source pixels. Ringing never leaves a colour above its alpha. Keeps the
// source's alpha info, colour model and colour space. Nothing for a size of 0 or less.
std::optional<Image> lanczosScaled(const Image& image, int64_t width, int64_t height);

// The image blurred by a Gaussian of `sigma` pixels, the pixels beyond its edges taken as the
// nearest edge pixel; the same size and description. A sigma of 0 or less, or not finite,
// gives the image itself.
Image gaussianBlurred(const Image& image, double sigma);

// The image with its colour saturation multiplied by `factor`: each colour moves away from (or
// towards) its grey, the Rec. 709 weighted sum of red, green and blue, by that factor, kept
// within 0 and the pixel's alpha. Alpha stays; 1 or a factor that is not finite gives the image.
Image saturated(const Image& image, double factor);

}  // namespace qv::gfx

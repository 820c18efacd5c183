#pragma once

#include <QByteArray>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/imageio/ImageSource.h"

namespace qv::imageio::jpeg {

// The frame size of a JPEG, read from its header alone.
std::optional<PixelSize> headerSize(const QByteArray& bytes);

// Decodes a JPEG whose header gave `stored` into an opaque image of `target`
// (as stored, each side at most the stored one) turned upright for EXIF
// `orientation`. The decoder's own DCT scaling does 1/2, 1/4 or 1/8 where
// that still covers the target, then one area resample applies the rest and
// the orientation on the way into the final buffer. Nothing when the data is
// damaged or its frame is not `stored`.
std::optional<gfx::Image> decode(const QByteArray& bytes, PixelSize stored, PixelSize target,
                                 int orientation);

}  // namespace qv::imageio::jpeg

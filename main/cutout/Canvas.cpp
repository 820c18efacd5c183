/*
 * Draws an image into a bounded bitmap and keeps both the result and a copy of its bytes, so later
 * steps can read pixels without the bitmap context.
 */
#include "main/cutout/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BitmapContext.h"

namespace qv {

Skippable<Canvas> Canvas::make(const gfx::Image& image, int64_t limit) {
    const double longer = double(std::max(image.width(), image.height()));
    // 4000 x 3000 with limit 1000 gives 0.25, so 1000 x 750; the cap of 1 leaves smaller images at
    // their size.
    const double scale = std::min(double(limit) / longer, 1.0);
    const double w = std::round(double(image.width()) * scale);
    const double h = std::round(double(image.height()) * scale);
    // Negated so that NaN fails too, before the casts below.
    if (!(std::min(w, h) >= 16)) return SkipReason::size;

    auto context = gfx::BitmapContext::create(int64_t(w), int64_t(h));
    if (!context) return SkipReason::unavailable;
    context->draw(image, 0, 0, w, h);
    auto drawn = context->makeImage();
    if (!drawn) return SkipReason::unavailable;
    const auto bytes = std::as_const(*context).bytes();
    return Canvas{*drawn, int64_t(w), int64_t(h), std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

bool Canvas::isCutout() const {
    int64_t clear = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) clear += rgba[i] <= 127;
    return clear * 100 >= width * height;
}

}  // namespace qv

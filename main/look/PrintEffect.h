#pragma once

#include <QPainter>
#include <optional>

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"

namespace qv {

// The paper-print look of a photo: a white paper edge with a soft shadow around the picture,
// slightly rounded picture corners and, while the photo is lifted, a curl of the paper with a
// shading across it as the picture cross-fades into a softened copy. The two bitmaps are made
// once, when the effect is; drawing a frame only composites them.
class PrintEffect {
public:
    // The thumbnail's bitmap and its size in points. `sharp` is the bitmap reduced by a Lanczos
    // scale to at most 2.5 pixels per point (the bitmap itself when it is already that small);
    // `softened` is a copy at one pixel per point at most, blurred by 3.5 points, absent for a
    // point width that is not positive or when it can't be made.
    PrintEffect(gfx::Image thumbnail, geo::Size pointSize);

    const gfx::Image& thumbnail() const { return thumbnail_; }
    geo::Size pointSize() const { return pointSize_; }
    const gfx::Image& sharp() const { return sharp_; }
    const std::optional<gfx::Image>& softened() const { return softened_; }

    // Draws the print around `rect`, the picture's rectangle in the painter's coordinates (y
    // down). `bend` and `blur` are clamped to 0 ... 1, NaN counting as 0. Bend 0 is the flat
    // print; a bend turns the print by up to -4 degrees about its centre and curls its right
    // edge up and out by up to (3, -6) points. Blur cross-fades from `sharp` to `softened`.
    void draw(QPainter& painter, const geo::Rect& rect, double bend, double blur) const;

private:
    void drawPicture(QPainter& painter, const QRectF& rect, double blur) const;

    gfx::Image thumbnail_;
    geo::Size pointSize_;
    gfx::Image sharp_;
    std::optional<gfx::Image> softened_;
};

}  // namespace qv

#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/geometry/Affine.h"
#include "platform/geometry/Point.h"
#include "platform/graphics/Image.h"

namespace qv::gfx {

// Porter-Duff modes on premultiplied colour; S is the drawn pixel, D the
// context's: sourceOver S + D(1 - Sa), copy S, clear 0, destinationIn D * Sa,
// sourceIn S * Da. Only pixels inside the drawn rectangle (and the clip) change.
enum class BlendMode { sourceOver, copy, clear, destinationIn, sourceIn };

// A zero-filled RGBA8 bitmap, colour premultiplied, alpha last, exactly
// 4 * width bytes per row; pixel (x, y) is at byte 4 * (y * width + x) and
// row 0 is the top. Coordinates are pixels with a top-left origin.
class BitmapContext {
public:
    // Nothing for a size of 0 or less, an overflowing byte count or no memory.
    static std::optional<BitmapContext> create(int64_t width, int64_t height);

    int64_t width() const { return image_.width(); }
    int64_t height() const { return image_.height(); }
    int64_t bytesPerRow() const { return 4 * width(); }

    std::span<uint8_t> bytes();
    std::span<const uint8_t> bytes() const;

    void setBlendMode(BlendMode mode) { mode_ = mode; }
    BlendMode blendMode() const { return mode_; }

    // Draws the whole image stretched into the rectangle with high-quality
    // interpolation on premultiplied data: an area filter along an axis that
    // shrinks, bilinear along one that grows or keeps its size; samples clamp
    // at the image's edges, so an opaque image drawn to fill stays opaque.
    // A pixel is drawn when its centre lies inside the rectangle. A same-size
    // draw at whole-pixel offsets is an exact copy.
    void draw(const Image& image, double x, double y, double width, double height);

    // Draws the whole image with its pixel rectangle (0, 0, w, h) mapped into
    // the bitmap by `transform`, by the same rules: a pixel is drawn when its
    // centre maps back inside the image, bilinear on premultiplied colour with
    // samples clamped at the image's edges, and a transform that shrinks
    // averages each pixel's footprint. A translation by whole pixels is an
    // exact copy. Nothing is drawn for a transform that can't be inverted.
    void draw(const Image& image, const geo::Affine& transform);

    // Limits every later draw and clear to the inside of a closed polygon
    // (non-zero winding) whose points `transform` maps into the bitmap's
    // pixels. Edges are anti-aliased: a pixel the outline crosses changes in
    // proportion to its cover. A second clip narrows the first.
    void clipToPolygon(std::span<const geo::Point> polygon,
                       const geo::Affine& transform = geo::Affine::identity());
    void resetClip() { clip_.clear(); }

    // Sets all four bytes to 0 over the rectangle made integral outward,
    // clipped to the bitmap.
    void clearRect(double x, double y, double width, double height);

    // A copy of the current pixels; later drawing does not change it.
    std::optional<Image> makeImage() const;

    // The bitmap itself (Format_RGBA8888_Premultiplied) for QPainter drawing.
    QImage& qimage() { return image_; }

private:
    explicit BitmapContext(QImage image) : image_(std::move(image)) {}

    // One pixel of a draw: the blend of the drawn premultiplied colour with
    // the bitmap's, weighted by the clip's cover.
    void put(uint8_t* dst, const float* source, int64_t pixel) const;

    QImage image_;
    BlendMode mode_ = BlendMode::sourceOver;
    // Cover 0...255 a pixel; empty without a clip.
    std::vector<uint8_t> clip_;
};

}  // namespace qv::gfx

#pragma once

#include <QColorSpace>
#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/geometry/Rect.h"

namespace qv::gfx {

// How the pixels were stored before they became RGBA.
enum class ColorModel { rgb, grey, indexed };

// An immutable 8-bit RGBA image: colour premultiplied by alpha, alpha last,
// row 0 at the top. Copies are cheap (the pixels are shared).
class Image {
public:
    // Converts any valid QImage; a null or empty one gives nothing. The
    // colour model follows the QImage's format unless the decoder knows
    // better (Qt has no grey-with-alpha format).
    static std::optional<Image> fromQImage(const QImage& image,
                                           std::optional<ColorModel> model = std::nullopt);

    // Premultiplied RGBA bytes, top row first, exactly 4 * width * height of
    // them. The size is checked before anything is allocated, and each colour
    // is clamped to its alpha so untrusted bytes can never be invalid
    // premultiplied data.
    static std::optional<Image> fromRGBA(std::span<const uint8_t> bytes, int64_t width,
                                         int64_t height);

    int64_t width() const { return image_.width(); }
    int64_t height() const { return image_.height(); }
    int64_t bytesPerRow() const { return image_.bytesPerLine(); }

    const uint8_t* constBits() const { return image_.constBits(); }
    // One row of 4 * width() bytes; y must be in [0, height()).
    std::span<const uint8_t> row(int64_t y) const;
    // R, G, B, A of pixel (x, y); both must be inside the image.
    std::array<uint8_t, 4> pixel(int64_t x, int64_t y) const;
    // All pixels packed, 4 * width * height bytes, top row first.
    std::vector<uint8_t> rgbaBytes() const;

    // What the source carried: an alpha channel at all, and its colour model
    // and colour space.
    bool hasAlpha() const { return hasAlpha_; }
    ColorModel colorModel() const { return colorModel_; }
    QColorSpace colorSpace() const { return image_.colorSpace(); }

    // The same pixels described by source's alpha info, colour model and
    // colour space, for copies made by drawing.
    Image describedAs(const Image& source) const;

    // The pixel rectangle (top-left origin) made integral outward and
    // intersected with the image; nothing when that is empty or any value is
    // not finite.
    std::optional<Image> cropped(const geo::Rect& pixels) const;
    std::optional<Image> cropped(double x, double y, double width, double height) const {
        return cropped(geo::Rect{{x, y}, {width, height}});
    }

    // The pixels as a QImage in Format_RGBA8888_Premultiplied (shared).
    const QImage& qimage() const { return image_; }

private:
    Image(QImage premultiplied, bool hasAlpha, ColorModel model);

    QImage image_;
    bool hasAlpha_ = false;
    ColorModel colorModel_ = ColorModel::rgb;
};

}  // namespace qv::gfx

/*
 * Pixels from either factory end up as premultiplied RGBA8, and the alpha flag and colour model
 * are kept beside them because that format can no longer tell what the source was. The factories
 * refuse unusable sizes and failed allocations by returning nothing. Descriptions and crops are
 * made as new images, leaving the one they are called on as it was.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv::gfx {

namespace {

ColorModel modelOf(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Indexed8:
            return ColorModel::indexed;
        case QImage::Format_Grayscale8:
        case QImage::Format_Grayscale16:
        case QImage::Format_Alpha8:
            return ColorModel::grey;
        default:
            return ColorModel::rgb;
    }
}

}  // namespace

Image::Image(QImage premultiplied, bool hasAlpha, ColorModel model)
    : image_(std::move(premultiplied)), hasAlpha_(hasAlpha), colorModel_(model) {}

std::optional<Image> Image::fromQImage(const QImage& image, std::optional<ColorModel> model) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    QImage converted = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (converted.isNull()) return std::nullopt;
    // Readers index rows as 4 * width bytes apart whenever they can.
    if (converted.bytesPerLine() != 4 * qsizetype(converted.width())) {
        converted = converted.copy();
        if (converted.isNull()) return std::nullopt;
    }
    // Alpha and model are read from the original, since the converted format has an alpha channel
    // whatever came in.
    return Image(std::move(converted), image.hasAlphaChannel(), model.value_or(modelOf(image)));
}

std::optional<Image> Image::fromRGBA(std::span<const uint8_t> bytes, int64_t width,
                                     int64_t height) {
    // QImage sizes are int, and its rows must fit an int of bytes too.
    constexpr int64_t kMaxSide = std::numeric_limits<int>::max() / 4;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    // Dividing the limit instead of multiplying the sides means the check itself can't overflow,
    // and the length below is then exact.
    if (width > std::numeric_limits<int64_t>::max() / 4 / height) return std::nullopt;
    const int64_t length = 4 * width * height;
    // The copy loop reads exactly this many bytes with no further checks.
    if (bytes.size() != uint64_t(length)) return std::nullopt;

    QImage image(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return std::nullopt;
    const uint8_t* src = bytes.data();
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* dst = image.scanLine(int(y));
        for (int64_t x = 0; x < width; ++x, src += 4, dst += 4) {
            const uint8_t a = src[3];
            // Capping colour at alpha enforces the premultiplied rule on any input: (200, 50, 10,
            // 100) is stored as (100, 50, 10, 100), and a pixel of alpha 0 becomes all zeros.
            dst[0] = std::min(src[0], a);
            dst[1] = std::min(src[1], a);
            dst[2] = std::min(src[2], a);
            dst[3] = a;
        }
    }
    return Image(std::move(image), true, ColorModel::rgb);
}

// The span points into this image's own memory, so it must not be used after the pixels are gone.
// The row must lie within 0 and height - 1.
std::span<const uint8_t> Image::row(int64_t y) const {
    return {image_.constScanLine(int(y)), size_t(4 * width())};
}

std::array<uint8_t, 4> Image::pixel(int64_t x, int64_t y) const {
    const uint8_t* p = image_.constScanLine(int(y)) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// Copying row by row leaves out any padding, so pixel (x, y) starts at byte 4 * (y * width + x) of
// the result.
std::vector<uint8_t> Image::rgbaBytes() const {
    const size_t rowBytes = size_t(4 * width());
    std::vector<uint8_t> out(rowBytes * size_t(height()));
    for (int64_t y = 0; y < height(); ++y)
        std::memcpy(out.data() + rowBytes * size_t(y), image_.constScanLine(int(y)), rowBytes);
    return out;
}

// Setting the colour space only relabels the pixels; their values are not converted.
Image Image::describedAs(const Image& source) const {
    QImage pixels = image_;
    pixels.setColorSpace(source.colorSpace());
    return Image(std::move(pixels), source.hasAlpha_, source.colorModel_);
}

std::optional<Image> Image::cropped(const geo::Rect& pixels) const {
    const auto rect = geo::clippedPixelRect(pixels, int(width()), int(height()));
    if (!rect) return std::nullopt;
    QImage part = image_.copy(QRect(rect->x, rect->y, rect->width, rect->height));
    if (part.isNull()) return std::nullopt;
    // The alpha flag is inherited from the whole image, even if the part cut out is fully opaque.
    return Image(std::move(part), hasAlpha_, colorModel_);
}

}  // namespace qv::gfx

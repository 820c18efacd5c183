/*
 * Checks, stores and reads back small RGBA grids, and turns raw bytes into images. Decoding copies
 * fields without judging them, so a decoded grid has to pass validShape() before its pixels are
 * indexed by width and height. rgbaImage() relies on rgbaByteCount() to reject bad sizes before an
 * image is built.
 */
#include "main/core/SubjectPixels.h"


#include <limits>

namespace qv {

std::string_view SubjectPixels::rawValue(Form form) {
    return json::rawValueOf(form).value_or(std::string_view());
}

std::optional<SubjectPixels::Form> SubjectPixels::formFromRawValue(std::string_view raw) {
    return json::fromRawValue<Form>(raw);
}

std::optional<std::size_t> rgbaByteCount(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // Dividing keeps the test itself from overflowing: when width is at most max / 4 / height, 4 *
    // width * height fits in 64 bits.
    if (width > max / 4 / height) return std::nullopt;
    const std::int64_t count = 4 * width * height;
    // Matters only where size_t is narrower than 64 bits.
    if (static_cast<std::uint64_t>(count) > std::numeric_limits<std::size_t>::max())
        return std::nullopt;
    return static_cast<std::size_t>(count);
}

bool SubjectPixels::validShape() const {
    // The side test comes first, so nothing below can overflow.
    if (width < 14 || width > 192 || height < 14 || height > 192) return false;
    if (rgba.size() != static_cast<std::size_t>(4 * width * height)) return false;
    // Both limits are strict: with height 14, a width of 41 passes and 42 fails; with width 14, a
    // height of 69 passes and 70 fails.
    if (!(width < 3 * height && height < 5 * width)) return false;
    if (form != Form::postcard) return true;
    if (deepBowl) return false;  // even false: a postcard is never a dish
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    // The half pixel forgives rounding of the sides. At height 52 the bound is 32.24, so width 32
    // still passes; at width 100 it is 45.45, so height 45 passes.
    if (!(w + 0.5 >= 0.62 * h && h + 0.5 >= w / 2.2)) return false;
    // Starts at the first alpha byte and steps from one pixel to the next.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

void SubjectPixels::encode(json::ObjectWriter& out) const {
    out.field("width", width);
    out.field("height", height);
    out.field("rgba", rgba);
    out.optionalField("form", form);
    out.optionalField("deepBowl", deepBowl);
}

SubjectPixels SubjectPixels::decode(const json::ObjectReader& in) {
    SubjectPixels pixels;
    pixels.width = in.field<std::int64_t>("width");
    pixels.height = in.field<std::int64_t>("height");
    pixels.rgba = in.field<json::Bytes>("rgba");
    pixels.form = in.optionalField<Form>("form");
    pixels.deepBowl = in.optionalField<bool>("deepBowl");
    return pixels;
}

std::optional<gfx::Image> rgbaImage(std::span<const std::uint8_t> bytes, std::int64_t width,
                                    std::int64_t height) {
    const auto count = rgbaByteCount(width, height);
    if (!count || bytes.size() != *count) return std::nullopt;
    return gfx::Image::fromRGBA(bytes, width, height);
}


}  // namespace qv

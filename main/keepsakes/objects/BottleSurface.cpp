/*
 * Turns a photo into the opaque image wrapped around a turned body. The surface keeps the
 * texture's bytes and the scale from grid to texture pixels, which sampling reads. Wrapping takes
 * two passes over the rows: the first finds a mean colour per row and per zone, the second lays
 * the photo over a back colour mixed from those means. The second pass can't start earlier, since
 * a zone's mean needs the whole first pass.
 */
#include "main/keepsakes/objects/BottleSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "main/modelkit/Finish.h"
#include "platform/geometry/Numeric.h"
#include "platform/graphics/BitmapContext.h"

namespace qv {

using geo::Vec2f;
using geo::Vec4f;

namespace {

// A channel on 0...255 rounded to the nearest integer, halves away from zero, and limited to a
// byte; NaN gives 0. Limiting first gives the same byte and keeps the rounding to a truncation.
std::uint8_t byte(float v) {
    const float c = geo::clampSafe(v, 0.0f, 255.0f);
    const auto whole = std::uint8_t(c);
    // 254.5 leaves 0.5 and becomes 255; at 255 nothing is left over, so adding 1 can't overflow
    // the byte.
    return c - float(whole) >= 0.5f ? std::uint8_t(whole + 1) : whole;
}

}  // namespace

float BottleSurface::Fit::bend(float t) const {
    // The bend is 0 at t = 0, so a row's origin stays put, and slant − bow at t = 1.
    return slant * t - bow * (1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)));
}

std::optional<BottleSurface> BottleSurface::make(const gfx::Image& texture, const Mask& mask) {
    // Drawing the texture unscaled into a bitmap of its own size is an exact copy of its
    // premultiplied bytes, so they are taken as they are.
    if (texture.width() <= 0 || texture.height() <= 0) return std::nullopt;
    // A texture 400 wide over a mask 100 wide gives a scale of 4; the mask's sides are divisors
    // and must not be zero.
    return BottleSurface{
        .scale = {float(texture.width()) / float(mask.width),
                  float(texture.height()) / float(mask.height)},
        .width = texture.width(),
        .height = texture.height(),
        .bytes = texture.rgbaBytes(),
    };
}

Vec4f BottleSurface::rowSum(const Row& row, Vec2f up, Fit fit) const {
    Vec4f sum{};
    // Whole steps give exactly 17 samples, which repeatedly adding 0.1 might not. Samples outside
    // the photo add nothing to colour or alpha, so they don't darken the mean.
    for (int k = -8; k <= 8; ++k) {
        const float t = float(k) * 0.1f;
        sum += sample(row.origin + row.span * t + up * (fit.bend(t) * row.radius));
    }
    return sum;
}

std::optional<gfx::Image> BottleSurface::wrap(float diameter, float length, Vec2f up, Fit fit,
                                              std::optional<std::pair<float, float>> band,
                                              float arcShare, const RowAt& rowAt) const {
    constexpr float pi = std::numbers::pi_v<float>;
    // The circumference in texture pixels: a diameter of 50 at scale 2 gives 315 columns.
    const float columns = std::ceil(diameter * pi * scale.x);
    const float rows = std::ceil(length * scale.y);
    // Also refuses NaN sizes, which no bitmap can have.
    if (!(columns >= 1) || !(rows >= 1)) return std::nullopt;
    const auto tw = std::int64_t(std::min(1024.0f, columns));
    const auto th = std::int64_t(std::min(1024.0f, rows));
    auto context = gfx::BitmapContext::create(tw, th);
    if (!context) return std::nullopt;

    // Per column: where along the row it samples, the row's bend there, and how much of the
    // photo shows (1 at the front, fading out towards the sides the photo sees edge-on).
    struct Column {
        float t, bend, weight;
    };
    auto columnTable = std::vector<Column>(std::size_t(tw));
    for (std::int64_t c = 0; c < tw; ++c) {
        const float theta = ((float(c) + 0.5f) / float(tw) - 0.5f) * 2.0f * pi;
        // With arcShare 0 this is sin θ, the view from far away; with 1 it is θ itself, held at ±1
        // beyond one radian.
        const float t =
            std::clamp(arcShare * theta + (1.0f - arcShare) * std::sin(theta), -1.0f, 1.0f);
        // The photo shows fully up to 0.86 radians and is gone at 1.51, just before the quarter
        // turn where sin θ would start to mirror it.
        const float s = std::clamp((std::abs(theta) - 0.86f) / 0.65f, 0.0f, 1.0f);
        columnTable[std::size_t(c)] = {t, fit.bend(t), 1.0f - s * s * (3.0f - 2.0f * s)};
    }

    auto rowTable = std::vector<Row>(std::size_t(th));
    auto rowColor = std::vector<Vec4f>(std::size_t(th));
    auto zone = std::vector<int>(std::size_t(th), 0);
    std::array<Vec4f, 4> zoneSum{};
    std::array<int, 4> zoneCount{};
    for (std::int64_t r = 0; r < th; ++r) {
        const float y = (1.0f - (float(r) + 0.5f) / float(th)) * length;
        const Row row = rowAt(y);
        const Vec4f sum = rowSum(row, up, fit);
        const auto i = std::size_t(r);
        rowTable[i] = row;
        // Dividing by the summed alpha undoes the premultiplication: a red sum of 1000 with alpha
        // 2000 gives 127.5. The lower limit of 1 avoids dividing by zero on a fully transparent
        // row.
        rowColor[i] = sum * 255.0f / std::max(sum.w, 1.0f);
        if (band && band->first <= y && y <= band->second) {
            const float f = (y - band->first) / (band->second - band->first);
            zone[i] = f < 0.2f ? 1 : f < 0.8f ? 2 : 3;
        }
        zoneSum[std::size_t(zone[i])] += rowColor[i];
        ++zoneCount[std::size_t(zone[i])];
    }
    std::array<Vec4f, 4> zoneColor{};
    for (std::size_t z = 0; z < 4; ++z) {
        // An empty zone stays zero, which is harmless because the second pass looks up only zones
        // that some row has.
        if (zoneCount[z] > 0) zoneColor[z] = zoneSum[z] / float(zoneCount[z]);
    }

    // Rows averaged on either side: 600 rows give 10, so 21 in total, fewer at the ends.
    const std::int64_t k = th < 60 ? 1 : th / 60;
    auto out = context->bytes();
    for (std::int64_t r = 0; r < th; ++r) {
        const auto i = std::size_t(r);
        const std::int64_t from = std::max<std::int64_t>(r - k, 0);
        const std::int64_t to = std::min(r + k, th - 1);
        Vec4f smoothed{};
        for (std::int64_t j = from; j <= to; ++j) smoothed += rowColor[std::size_t(j)];
        smoothed /= float(to - from + 1);
        const Vec4f base = smoothed * 0.35f + zoneColor[std::size_t(zone[i])] * 0.65f;
        const bool softens = band && zone[i] == 0;
        const Row& row = rowTable[i];

        std::uint8_t* pixel = &out[std::size_t(4 * r * tw)];
        for (const Column& column : columnTable) {
            Vec4f color = base;
            if (column.weight > 0) {
                Vec4f s =
                    sample(row.origin + row.span * column.t + up * (column.bend * row.radius));
                const float a = s.w / 255.0f;
                // Only practically opaque samples are softened; the original alpha is put back
                // because the blend below has already taken its share from it.
                if (softens && s.w > 254.0f) {
                    const float alpha = s.w;
                    s = Finish::soften(s, smoothed);
                    s.w = alpha;
                }
                // Premultiplied "over", faded by the weight: base 100, sample 60 at half alpha and
                // weight 1 give 100 + 60 − 50 = 110.
                color = base + (s - base * a) * column.weight;
            }
            pixel[0] = byte(color.x);
            pixel[1] = byte(color.y);
            pixel[2] = byte(color.z);
            pixel[3] = 255;
            pixel += 4;
        }
    }
    return context->makeImage();
}

std::shared_ptr<scene::Material> printedMaterial(const gfx::Image& image, Finish finish,
                                                 double diffuse, double emission) {
    auto material = scene::Material::make();
    // The finish goes first so that the image and intensities set below have the last word.
    finish.apply(*material);
    material->diffuse.set(image);
    material->diffuse.intensity = diffuse;
    material->emission.set(image);
    material->emission.intensity = emission;
    return material;
}

}  // namespace qv

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "main/keepsakes/objects/Mask.h"
#include "main/modelkit/Finish.h"
#include "platform/geometry/Vector.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Material.h"

namespace qv {

// The photo region of a cut-out, sampled bilinearly in the cut-out's grid coordinates, and the
// unrolled surface of a turned body made from it: one texture row per height of the body (row
// 0 at its top), one column per angle around it (u = 0.5 at the front). The front half comes
// from the photo; the back, which the photo can't show, from colours averaged over the rows.
struct BottleSurface {
    // One sampling row of the photo, in grid coordinates: from origin − span to origin + span.
    struct Row {
        geo::Vec2f origin;
        geo::Vec2f span;
        float radius = 0;  // the scale of the row's bend
    };

    // The bend of the sampling rows: the point at parameter t lies at
    // origin + span·t + up·(bend(t)·radius), bend(t) = slant·t − bow·(1 − √max(0, 1 − t²)).
    // `bow` follows the half ellipse a horizontal line on a cylinder shows seen from slightly
    // above or below; (0, 0) gives straight rows.
    struct Fit {
        float slant = 0;
        float bow = 0;
        float bend(float t) const;
    };

    // Body height (grid pixels, 0 at the bottom) to the row of the photo it is seen at.
    using RowAt = std::function<Row(float height)>;

    geo::Vec2f scale;  // texture pixels per grid pixel
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> bytes;  // premultiplied RGBA, top row first, 4·width per row

    // The texture drawn unscaled into a bitmap of its own size; nothing when no bitmap can be
    // made.
    static std::optional<BottleSurface> make(const gfx::Image& texture, const Mask& mask);

    // R, G, B, A on 0...255 (premultiplied) at a grid point; transparent black outside the
    // pixel centres, and for a non-finite point.
    geo::Vec4f sample(geo::Vec2f point) const;

    // The sum of the 17 samples at t = −0.8, −0.7, … 0.8 along a bent row (alpha in w), of
    // which callers take the straight mean colour.
    geo::Vec4f rowSum(const Row& row, geo::Vec2f up, Fit fit) const;

    // The unrolled surface of a body `diameter` wide and `length` long (grid pixels), its rows
    // bent along `up` by `fit`. Rows within `band` (the label) take their back colour from the
    // band's lower fifth, middle or upper fifth; other rows have their glare softened when a
    // band exists. `arcShare` mixes the arc length into the orthographic view of the columns.
    // Nothing when no bitmap of that size can be made.
    std::optional<gfx::Image> wrap(float diameter, float length, geo::Vec2f up, Fit fit,
                                   std::optional<std::pair<float, float>> band, float arcShare,
                                   const RowAt& row) const;
};

// Inline: the label wrap samples every pixel of its image through it.
[[gnu::always_inline]] inline geo::Vec4f BottleSurface::sample(geo::Vec2f point) const {
    const geo::Vec2f q = point * scale - geo::Vec2f{0.5f, 0.5f};
    // An inside test, so a NaN point falls outside too.
    if (!(q.x >= 0 && q.x < float(width - 1) && q.y >= 0 && q.y < float(height - 1))) return {};
    const auto x0 = std::int64_t(q.x), y0 = std::int64_t(q.y);
    const float fx = q.x - float(x0), fy = q.y - float(y0);
    // Two horizontally adjacent pixels of one bitmap row, blended.
    auto line = [&](std::int64_t y) {
        const std::uint8_t* p = &bytes[std::size_t(4 * (y * width + x0))];
        geo::Vec4f left{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
        geo::Vec4f right{float(p[4]), float(p[5]), float(p[6]), float(p[7])};
        return left * (1.0f - fx) + right * fx;
    };
    return line(y0) * (1.0f - fy) + line(y0 + 1) * fy;
}

// The material of a surface printed with an unrolled image: `finish`, then the image as diffuse
// and emission contents at the given intensities.
std::shared_ptr<scene::Material> printedMaterial(const gfx::Image& image, Finish finish,
                                                 double diffuse, double emission);

}  // namespace qv

#include <algorithm>
#include <cmath>
#include <limits>

#include "main/keepsakes/objects/CraftDetail.h"

// The Cup, Board and Pane fits. validShape bounds the sides to 14…192 and the bytes to the
// sides; every row index below is a fraction of h, so it stays inside the grid.

namespace qv::CraftSculpture::detail {

std::optional<Cup> Cup::fit(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return std::nullopt;
    const std::int64_t w = pixels.width, h = pixels.height;
    const float aspect = float(w) / float(h);
    if (!(aspect >= 0.65f && aspect <= 1.3f)) return std::nullopt;
    const auto r = rows(pixels);
    // The rim: the first full-width row.
    auto rim = std::find_if(r.begin(), r.end(), [&](std::int64_t n) { return n >= w - 1; });
    if (rim == r.end()) return std::nullopt;
    const std::int64_t i = rim - r.begin();
    if (!(h / 8 < i && i < h / 2)) return std::nullopt;
    // Wide in the middle, narrow at the top, and a narrower foot.
    const std::int64_t f = (4 * w) / 5;
    const std::int64_t g = r[std::size_t((9 * h) / 10)];
    if (!(r[std::size_t(h / 2)] > f && r[std::size_t(h / 16)] < f && w / 4 < g && g < f)) {
        return std::nullopt;
    }
    // Where a rim ellipse through row h/6 would put the lip, if that lies below the rim row.
    const float q = float(r[std::size_t(h / 6)]) / float(w);
    const float ellipse = float(h / 6) / std::max(0.1f, 1.0f - std::sqrt(1.0f - q * q));
    Cup cup;
    cup.lip = std::min(std::max(float(i), ellipse) / float(h), 0.41f);
    cup.radius = std::min(0.55f * aspect, 0.64f);
    cup.foot = std::clamp(float(g) / float(w), 0.52f, 0.82f) * cup.radius;
    cup.wicker = paint(pixels, 0.5f, 0.89f, Finish::maple, 1.75f);
    cup.glaze = paint(pixels, 0.5f, 0.05f, Finish::glaze, 1.18f);
    cup.trim = paint(pixels, 0.5f, std::min(2.0f * cup.lip + 0.015f, 0.9f), Finish::glaze, 0.84f);
    return cup;
}

std::optional<Board> Board::fit(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return std::nullopt;
    const std::int64_t w = pixels.width, h = pixels.height;
    if (!(w < h && h < 3 * w)) return std::nullopt;
    const auto r = rows(pixels);
    const std::int64_t m = r[std::size_t(h / 2)], t = (2 * w) / 3;
    if (!(m > t && r[std::size_t(h / 5)] > t && r[std::size_t((4 * h) / 5)] > t)) {
        return std::nullopt;
    }
    // The header: the lowest row above the middle that is clearly wider than the body.
    std::int64_t g = h / 5;
    for (std::int64_t row = h / 2 - 1; row >= 0; --row) {
        if (r[std::size_t(row)] > m + w / 20) {
            g = row;
            break;
        }
    }
    Board board;
    board.width = double(w) / double(h);
    board.inset = (1 - double(m) / double(w)) / 2;
    board.shoulder = std::clamp(double(g) / double(h) + 0.02, 0.12, 0.48);
    board.lacquer = paint(pixels, 0.2f, 0.62f, Finish::enamel, 1.0f);
    board.trim = paint(pixels, 0.5f, 0.6f, Finish::aluminum, 0.58f);
    return board;
}

std::optional<Pane> Pane::fit(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return std::nullopt;
    const std::int64_t w = pixels.width, h = pixels.height;
    // The bright opaque pixels in scan order: the first is the apex.
    std::vector<geo::Vec2f> points;
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &pixels.rgba[std::size_t(4 * (y * w + x))];
            if (p[3] >= 128 && std::max({p[0], p[1], p[2]}) >= 131) {
                points.push_back({float(x), float(y)});
            }
        }
    }
    if (!(std::int64_t(points.size()) > (w * h) / 10)) return std::nullopt;
    const geo::Vec2f p0 = points.front();
    geo::Vec2f sum{};
    for (const auto& p : points) sum += p;
    const geo::Vec2f d = geo::normalize(sum / float(points.size()) - p0);
    float length = -std::numeric_limits<float>::infinity();
    for (const auto& p : points) length = std::max(length, geo::dot(p - p0, d));
    if (!(length > 0.5f * float(h))) return std::nullopt;
    // The far edge: the spread across the axis of the points near the far end.
    const geo::Vec2f e{d.y, -d.x};
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const auto& p : points) {
        if (!(geo::dot(p - p0, d) > 0.86f * length)) continue;
        const float across = geo::dot(p - p0, e);
        lo = std::min(lo, across);
        hi = std::max(hi, across);
    }
    const float spread = hi - lo;
    if (!(spread > 0.22f * length && spread < length)) return std::nullopt;
    // Grid coordinates to unit grid coordinates.
    auto unit = [&](geo::Vec2f v) { return geo::Vec2f{v.x / float(w), v.y / float(h)}; };
    Pane pane;
    pane.tip = unit(p0);
    pane.base = unit(0.955f * length * d + ((lo + hi) / 2.0f) * e);
    pane.half = unit(0.42f * spread * e);
    pane.aspect = spread / length;
    pane.lead = paint(pixels, 0.48f, 0.5f, Finish::brass, 0.25f);
    return pane;
}

}  // namespace qv::CraftSculpture::detail

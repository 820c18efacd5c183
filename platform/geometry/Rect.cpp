/*
 * Normalises rectangles, combines them and turns them into whole-pixel boxes. The set operations
 * go through edges(), which flips negative sizes and yields min and max edges; results are worked
 * out on those and stored back as origin and size by fromEdges(). Null is tested before that
 * arithmetic, since its +∞ origin would otherwise take part as a real coordinate. The pixel
 * functions form a chain: unitToPixelRect scales and hands over to clippedPixelRect, which rounds
 * outward, clips and only then converts to int.
 */
#include "platform/geometry/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::geo {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The standardized edges. A NaN anywhere (including ∞ − ∞ from an infinite origin and size)
// shows up as a NaN edge, which is what the NaN rules below test.
struct Edges {
    double x0, y0, x1, y1;
    bool hasNaN() const {
        return std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1);
    }
};

Edges edges(const Rect& r) {
    Rect s = r.standardized();
    return {s.origin.x, s.origin.y, s.origin.x + s.size.width, s.origin.y + s.size.height};
}

// Expects x0 <= x1 and y0 <= y1. The max edge survives only as a size, so maxX() adds it back and
// may differ from x1 by a rounding step when the edges are not whole numbers.
Rect fromEdges(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace

// The zero size matters: ∞ + 0 is still ∞, so the null rect's edges are infinite rather than NaN.
Rect Rect::null() {
    return {{kInf, kInf}, {0, 0}};
}

// One coordinate is enough, and only +∞ counts; an origin at −∞ is an ordinary infinite rect.
bool Rect::isNull() const {
    return origin.x == kInf || origin.y == kInf;
}

// The negated comparisons make a NaN size empty, and abs() lets an unflipped negative size count
// as area.
bool Rect::isEmpty() const {
    return isNull() || !(std::abs(size.width) > 0) || !(std::abs(size.height) > 0);
}

bool Rect::isFinite() const {
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(size.width) &&
           std::isfinite(size.height);
}

// Origin x 10 with width −4 becomes origin x 6 with width 4. A NaN size fails both tests and
// passes through unchanged.
Rect Rect::standardized() const {
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const {
    return standardized().origin.x;
}
double Rect::midX() const {
    Rect s = standardized();
    return s.origin.x + s.size.width / 2;
}
double Rect::maxX() const {
    return edges(*this).x1;
}
double Rect::minY() const {
    return standardized().origin.y;
}
double Rect::midY() const {
    Rect s = standardized();
    return s.origin.y + s.size.height / 2;
}
double Rect::maxY() const {
    return edges(*this).y1;
}
double Rect::width() const {
    return standardized().size.width;
}
double Rect::height() const {
    return standardized().size.height;
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    Edges a = edges(*this), b = edges(other);
    // This test has to come first: std::min and std::max return their first argument when the
    // second is NaN, so a NaN in b would silently vanish.
    if (a.hasNaN() || b.hasNaN()) return {{kNaN, kNaN}, {kNaN, kNaN}};
    return fromEdges(std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                     std::max(a.y1, b.y1));
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    Edges a = edges(*this), b = edges(other);
    if (a.hasNaN() || b.hasNaN()) return null();
    // The overlap runs from the larger min to the smaller max: spans 0..10 and 4..20 give 4..10,
    // while 0..3 and 4..20 give x0 = 4 > x1 = 3, which is disjoint.
    double x0 = std::max(a.x0, b.x0), x1 = std::min(a.x1, b.x1);
    double y0 = std::max(a.y0, b.y0), y1 = std::min(a.y1, b.y1);
    // Touching edges (x1 == x0) stay a zero-area rect, not null.
    if (x1 < x0 || y1 < y0) return null();
    return fromEdges(x0, y0, x1, y1);
}

bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isNull();
}

Rect Rect::integral() const {
    if (isNull()) return null();
    Edges e = edges(*this);
    // Rounds the edges, not the width: x 1.8 with width 2.5 spans 1.8..4.3 and becomes 1..5,
    // whereas floor(x) plus ceil(width) would stop at 4 and cut it off.
    return fromEdges(std::floor(e.x0), std::floor(e.y0), std::ceil(e.x1), std::ceil(e.y1));
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return null();
    Rect s = standardized();
    s.origin.x += dx;
    s.origin.y += dy;
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    // Must be caught here, because a negative size would later be read as a flipped rect. Width 10
    // inset by 5 leaves a zero-width rect; inset by 6 gives −2 and so null.
    if (s.size.width < 0 || s.size.height < 0) return null();
    return s;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return null();
    Rect s = standardized();
    s.origin.x += dx;
    s.origin.y += dy;
    return s;
}

bool Rect::contains(Point p) const {
    if (isNull()) return false;
    Edges e = edges(*this);
    // Of two rects sharing an edge, a point on it belongs only to the one that starts there. A
    // zero-width or zero-height rect contains no point.
    return e.x0 <= p.x && p.x < e.x1 && e.y0 <= p.y && p.y < e.y1;
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    Edges a = edges(*this), b = edges(other);
    // Every comparison with NaN is false, so a NaN edge on either side answers false.
    return a.x0 <= b.x0 && b.x1 <= a.x1 && a.y0 <= b.y0 && b.y1 <= a.y1;
}

Rect Rect::applying(const Affine& t) const {
    if (isNull()) return null();
    Edges e = edges(*this);
    const Point corners[4] = {t.apply({e.x0, e.y0}), t.apply({e.x1, e.y0}), t.apply({e.x0, e.y1}),
                              t.apply({e.x1, e.y1})};
    // The min/max loop below would skip a NaN corner and return a box around the others, so the
    // whole result becomes NaN instead.
    for (const Point& p : corners)
        if (std::isnan(p.x) || std::isnan(p.y)) return {{kNaN, kNaN}, {kNaN, kNaN}};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return fromEdges(x0, y0, x1, y1);
}

bool operator==(const Rect& a, const Rect& b) {
    // Null rects are equal whatever their remaining values are.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    Rect s = a.standardized(), t = b.standardized();
    return s.origin == t.origin && s.size == t.size;
}

Rect bottomLeftToTopLeft(const Rect& unit) {
    if (unit.isNull()) return Rect::null();
    Rect s = unit.standardized();
    // With y 0.1 and height 0.2, the top edge at 0.3 from the bottom becomes y 0.7 from the top.
    return {{s.origin.x, 1 - unit.maxY()}, s.size};
}

std::optional<PixelRect> clippedPixelRect(const Rect& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.isNull()) return std::nullopt;
    Edges e = edges(pixels);
    // The edges are tested rather than isFinite(), because a finite origin plus a finite size can
    // still overflow to ∞.
    if (!std::isfinite(e.x0) || !std::isfinite(e.y0) || !std::isfinite(e.x1) ||
        !std::isfinite(e.y1))
        return std::nullopt;
    // For an image 100 wide, x −2.5 with width 10 spans −2.5..7.5, rounds to −3..8 and clips to
    // 0..8.
    Rect r = pixels.integral().intersection({{0, 0}, {double(width), double(height)}});
    // Also drops a rect that merely touches the image border, which intersection() returns as
    // zero-area but not null.
    if (r.isEmpty()) return std::nullopt;
    // Now 0 <= edges <= width/height, all whole numbers: the conversions are exact.
    int x0 = static_cast<int>(r.minX()), y0 = static_cast<int>(r.minY());
    int x1 = static_cast<int>(r.maxX()), y1 = static_cast<int>(r.maxY());
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

std::optional<PixelRect> unitToPixelRect(const Rect& unit, int width, int height) {
    if (width <= 0 || height <= 0 || unit.isNull()) return std::nullopt;
    double w = width, h = height;
    // Scaling keeps the sign of the size, so flipped rects are still handled by the callee. An
    // origin that overflows to +∞ makes the scaled rect null, which the callee also refuses.
    Rect scaled{{unit.origin.x * w, unit.origin.y * h},
                {unit.size.width * w, unit.size.height * h}};
    return clippedPixelRect(scaled, width, height);
}

}  // namespace qv::geo

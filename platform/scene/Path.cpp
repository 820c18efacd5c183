/*
 * Records drawing calls as a list of elements and turns that list into closed polygons, triangles
 * and winding numbers. The calls append to elements_ and keep the pen state (current_, start_,
 * open_) in step with it, so order matters: a segment starts where the previous one ended.
 * flatten() walks the elements, cuts curves into straight pieces and returns clean polygons, which
 * bounds() measures. fillNonZero() and windingNumber() know nothing of Path; they take such
 * polygons and agree on the same signed count of edges, so both see the same filled area.
 */
#include "platform/scene/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::scene {

using geo::Vec2d;

namespace {

bool finite(const Vec2d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Distance of p from the line through a and b (from a when they coincide).
double distanceFromLine(const Vec2d& p, const Vec2d& a, const Vec2d& b) {
    Vec2d d = b - a;
    double len = std::sqrt(geo::dot(d, d));
    Vec2d ap = p - a;
    // Written as a negated comparison so that a NaN length also takes this branch instead of
    // reaching the division.
    if (!(len > 0)) return std::sqrt(geo::dot(ap, ap));
    return std::abs(d.x * ap.y - d.y * ap.x) / len;
}

// Appends the end of each piece but not p0, which the caller must already have in its list;
// otherwise the curve's start would be missing.
void flattenCubic(const Vec2d& p0, const Vec2d& p1, const Vec2d& p2, const Vec2d& p3,
                  double flatness, int depth, std::vector<Vec2d>& out) {
    // A cubic stays inside the hull of its control points, so it strays no farther from the
    // chord's line than the farther control does. The depth limit bounds one curve to 2^16 = 65536
    // pieces even if the flatness test is never met.
    if (depth >= 16 ||
        std::max(distanceFromLine(p1, p0, p3), distanceFromLine(p2, p0, p3)) <= flatness) {
        out.push_back(p3);
        return;
    }
    // Splits at t = 0.5 by repeated midpoints. mid lies on the curve and is both the end of the
    // first half and the start of the second, so the halves join without a gap.
    Vec2d p01 = (p0 + p1) * 0.5, p12 = (p1 + p2) * 0.5, p23 = (p2 + p3) * 0.5;
    Vec2d p012 = (p01 + p12) * 0.5, p123 = (p12 + p23) * 0.5;
    Vec2d mid = (p012 + p123) * 0.5;
    flattenCubic(p0, p01, p012, mid, flatness, depth + 1, out);
    flattenCubic(mid, p123, p23, p3, flatness, depth + 1, out);
}

constexpr double kappa = 0.5522847498307936;  // cubic quarter circle

}  // namespace

void Path::moveTo(double x, double y) {
    elements_.push_back({Verb::move, {{x, y}}});
    current_ = start_ = {x, y};
    open_ = true;
}

void Path::lineTo(double x, double y) {
    // The inserted move gives flatten() the segment's first point; a line element stores only its
    // end.
    if (!open_) moveTo(current_.x, current_.y);
    elements_.push_back({Verb::line, {{x, y}}});
    current_ = {x, y};
}

void Path::quadTo(double cx, double cy, double x, double y) {
    if (!open_) moveTo(current_.x, current_.y);
    elements_.push_back({Verb::quad, {{cx, cy}, {x, y}}});
    current_ = {x, y};
}

void Path::cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    if (!open_) moveTo(current_.x, current_.y);
    elements_.push_back({Verb::cubic, {{c1x, c1y}, {c2x, c2y}, {x, y}}});
    current_ = {x, y};
}

void Path::close() {
    // A second close in a row, or a close on a fresh path, adds nothing.
    if (!open_) return;
    elements_.push_back({Verb::close, {}});
    current_ = start_;
    open_ = false;
}

void Path::addRect(double x, double y, double width, double height) {
    // The corner moves before the sign flips: x = 10, width = -4 becomes x = 6, width = 4. With
    // both sizes positive the contour below runs counter-clockwise.
    if (width < 0) x += width, width = -width;
    if (height < 0) y += height, height = -height;
    moveTo(x, y);
    lineTo(x + width, y);
    lineTo(x + width, y + height);
    lineTo(x, y + height);
    close();
}

void Path::addRoundedRect(double x, double y, double width, double height, double rx, double ry) {
    if (width < 0) x += width, width = -width;
    if (height < 0) y += height, height = -height;
    // A radius of 8 on a width of 10 becomes 5, which leaves no straight part on that side. The
    // resulting zero-length lines do no harm, because flatten() drops repeated points.
    rx = std::min(std::abs(rx), width / 2);
    ry = std::min(std::abs(ry), height / 2);
    // One zero or NaN radius is enough to make all the corners square.
    if (!(rx > 0) || !(ry > 0)) {
        addRect(x, y, width, height);
        return;
    }
    double kx = rx * kappa, ky = ry * kappa;
    double r = x + width, t = y + height;
    moveTo(x + rx, y);
    lineTo(r - rx, y);
    cubicTo(r - rx + kx, y, r, y + ry - ky, r, y + ry);
    lineTo(r, t - ry);
    cubicTo(r, t - ry + ky, r - rx + kx, t, r - rx, t);
    lineTo(x + rx, t);
    cubicTo(x + rx - kx, t, x, t - ry + ky, x, t - ry);
    lineTo(x, y + ry);
    // Ends on the starting point; flatten() removes that repeat.
    cubicTo(x, y + ry - ky, x + rx - kx, y, x + rx, y);
    close();
}

void Path::append(const Path& other) {
    // Keeps this path's pen where it is; taking over the state of an empty path would send it back
    // to the origin.
    if (other.elements_.empty()) return;
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // The pen continues from the other path's last contour, so a following lineTo() or close()
    // acts on that contour.
    current_ = other.current_;
    start_ = other.start_;
    open_ = other.open_;
}

Path Path::reversed() const {
    Path out;
    out.flatness = flatness;
    // Every contour starts with a move (the drawing calls insert one), runs through its
    // segments and may end with a close.
    std::size_t begin = 0;
    // Traced on move A, line B, quad (c) C, close: the output is move C, quad (c) B, line A,
    // close. The closing edge from C to A becomes the one from A to C.
    while (begin < elements_.size()) {
        std::size_t end = begin + 1;
        while (end < elements_.size() && elements_[end].verb != Verb::move) ++end;
        bool closed = elements_[end - 1].verb == Verb::close;
        std::size_t last = closed ? end - 1 : end;  // one past the last segment
        // The point each element ends on.
        auto endPoint = [&](std::size_t i) -> Vec2d {
            const Element& e = elements_[i];
            return e.verb == Verb::quad ? e.p[1] : e.verb == Verb::cubic ? e.p[2] : e.p[0];
        };
        out.moveTo(endPoint(last - 1).x, endPoint(last - 1).y);
        // Stops before the move, whose point is only needed as the end of the last reversed
        // segment. A contour of a single move comes out as a single move.
        for (std::size_t i = last - 1; i > begin; --i) {
            const Element& e = elements_[i];
            Vec2d to = endPoint(i - 1);
            switch (e.verb) {
                case Verb::quad:
                    out.quadTo(e.p[0].x, e.p[0].y, to.x, to.y);
                    break;
                case Verb::cubic:
                    out.cubicTo(e.p[1].x, e.p[1].y, e.p[0].x, e.p[0].y, to.x, to.y);
                    break;
                // Moves and closes lie outside the range of this loop; they are listed to cover
                // the enum.
                case Verb::move:
                case Verb::line:
                case Verb::close:
                    out.lineTo(to.x, to.y);
                    break;
            }
        }
        if (closed) out.close();
        begin = end;
    }
    return out;
}

bool Path::isFinite() const {
    for (const auto& e : elements_) {
        // Only the points that a verb uses are tested, and a close has none.
        int n = e.verb == Verb::quad    ? 2
                : e.verb == Verb::cubic ? 3
                : e.verb == Verb::close ? 0
                                        : 1;
        for (int i = 0; i < n; ++i)
            if (!finite(e.p[i])) return false;
    }
    return true;
}

std::vector<std::vector<Vec2d>> Path::flatten() const {
    return flatten(flatness);
}

std::vector<std::vector<Vec2d>> Path::flatten(double tolerance) const {
    std::vector<std::vector<Vec2d>> contours;
    if (!isFinite()) return contours;
    // A NaN tolerance would fail every flatness test and cut each curve down to the depth limit.
    if (!(tolerance > 0) || !std::isfinite(tolerance)) tolerance = defaultFlatness;
    std::vector<Vec2d> current;
    auto finish = [&] {
        // Drop repeated points, including the closing one.
        std::vector<Vec2d> clean;
        // Exact comparison: A B B C A becomes A B C, so later code meets no zero-length edge, not
        // even the implicit closing one.
        for (const auto& p : current)
            if (clean.empty() || !(clean.back() == p)) clean.push_back(p);
        while (clean.size() > 1 && clean.back() == clean.front()) clean.pop_back();
        if (clean.size() >= 3) contours.push_back(std::move(clean));
        current.clear();
    };
    for (const auto& e : elements_) {
        switch (e.verb) {
            case Verb::move:
                // Ends a contour that was left open. After a close the list is already empty and
                // nothing is added.
                finish();
                current.push_back(e.p[0]);
                break;
            case Verb::line:
                current.push_back(e.p[0]);
                break;
            case Verb::quad: {
                // A copy, not a reference: flattenCubic() appends to the same vector, which may
                // reallocate while p0 is still in use.
                Vec2d p0 = current.empty() ? Vec2d{} : current.back();
                // Raises the quad to the cubic of the same shape. From (0, 0) with control (3, 3)
                // to (6, 0) the controls become (2, 2) and (4, 2).
                Vec2d c1 = p0 + (e.p[0] - p0) * (2.0 / 3.0);
                Vec2d c2 = e.p[1] + (e.p[0] - e.p[1]) * (2.0 / 3.0);
                flattenCubic(p0, c1, c2, e.p[1], tolerance, 0, current);
                break;
            }
            case Verb::cubic: {
                Vec2d p0 = current.empty() ? Vec2d{} : current.back();
                flattenCubic(p0, e.p[0], e.p[1], e.p[2], tolerance, 0, current);
                break;
            }
            case Verb::close:
                finish();
                break;
        }
    }
    finish();
    return contours;
}

std::optional<Path::Bounds2> Path::bounds() const {
    auto contours = flatten();
    // Contours that remain have at least 3 points, so [0][0] below exists. A path with just one
    // line has no bounds.
    if (contours.empty()) return std::nullopt;
    Bounds2 b{contours[0][0], contours[0][0]};
    for (const auto& c : contours)
        for (const auto& p : c) {
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
        }
    return b;
}

// Counts the edges that a ray from p towards +x crosses, +1 for upward and -1 for downward ones.
// In the counter-clockwise square (0, 0) to (2, 2), p = (1, 1) meets only the right edge, giving
// 1.
int windingNumber(const std::vector<std::vector<Vec2d>>& contours, Vec2d p) {
    int w = 0;
    for (const auto& c : contours) {
        std::size_t n = c.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2d& a = c[i];
            const Vec2d& b = c[(i + 1) % n];
            double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            // An edge includes its lower end and excludes its upper one, so a ray through a shared
            // vertex is not counted twice. Horizontal edges never count.
            if (a.y <= p.y) {
                if (b.y > p.y && side > 0) ++w;
            } else if (b.y <= p.y && side < 0) {
                --w;
            }
        }
    }
    return w;
}

namespace {

struct Edge {
    Vec2d lo, hi;  // lo.y < hi.y
    int dir;       // +1 when the contour runs upward
    double xAt(double y) const {
        // Returns the stored ends exactly, without rounding, so the bands above and below a vertex
        // share the same corner.
        if (y <= lo.y) return lo.x;
        if (y >= hi.y) return hi.x;
        return lo.x + (y - lo.y) * (hi.x - lo.x) / (hi.y - lo.y);
    }
};

void emitTrapezoid(double xa0, double xb0, double y0, double xa1, double xb1, double y1,
                   std::vector<Vec2d>& out) {
    Vec2d bl{xa0, y0}, br{xb0, y0}, tr{xb1, y1}, tl{xa1, y1};
    auto tri = [&](Vec2d a, Vec2d b, Vec2d c) {
        // Twice the signed area. When two edges meet at the top or bottom of the band, one of the
        // two triangles is empty and is left out here.
        double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (!(area > 0)) return;
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    };
    tri(bl, br, tr);
    tri(bl, tr, tl);
}

// One horizontal band in which no two active edges cross: the filled spans between
// neighbouring edges become trapezoids.
void fillBand(const std::vector<const Edge*>& active, double y0, double y1,
              std::vector<Vec2d>& out) {
    // Edges may share an x at the band's ends, where their order is undecided; halfway up it is
    // clear.
    double ym = 0.5 * (y0 + y1);
    std::vector<const Edge*> sorted(active);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [ym](const Edge* a, const Edge* b) { return a->xAt(ym) < b->xAt(ym); });
    int w = 0;
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        // Going right across an upward edge lowers the winding number. For a counter-clockwise
        // square the left edge runs down, so w becomes 1 and the span is filled.
        w -= sorted[i]->dir;
        if (w == 0) continue;
        emitTrapezoid(sorted[i]->xAt(y0), sorted[i + 1]->xAt(y0), y0, sorted[i]->xAt(y1),
                      sorted[i + 1]->xAt(y1), y1, out);
    }
}

}  // namespace

// Sweeps upward over slabs between neighbouring vertex heights. Since both ends of an edge are
// slab borders, an active edge spans its whole slab, and only crossings need further cuts.
std::vector<Vec2d> fillNonZero(const std::vector<std::vector<Vec2d>>& contours) {
    std::vector<Vec2d> out;
    std::vector<Edge> edges;
    std::vector<double> ys;
    for (const auto& c : contours) {
        std::size_t n = c.size();
        if (n < 3) continue;
        for (const auto& p : c)
            if (!finite(p)) return {};
        for (std::size_t i = 0; i < n; ++i) {
            Vec2d a = c[i], b = c[(i + 1) % n];
            ys.push_back(a.y);
            // Horizontal edges bound no span sideways; their height is already recorded as a slab
            // border.
            if (a.y == b.y) continue;
            if (a.y < b.y)
                edges.push_back({a, b, +1});
            else
                edges.push_back({b, a, -1});
        }
    }
    if (edges.empty()) return out;
    std::sort(ys.begin(), ys.end());
    // Distinct heights give each slab a positive height.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.lo.y < b.lo.y; });

    std::vector<const Edge*> active;
    std::size_t next = 0;
    for (std::size_t s = 0; s + 1 < ys.size(); ++s) {
        double y0 = ys[s], y1 = ys[s + 1];
        // The pointers refer into edges, which must not grow or be reordered from here on.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y0](const Edge* e) { return e->hi.y <= y0; }),
                     active.end());
        while (next < edges.size() && edges[next].lo.y <= y0) {
            if (edges[next].hi.y > y0) active.push_back(&edges[next]);
            ++next;
        }
        if (active.size() < 2) continue;

        // Split the slab at every crossing of two active edges inside it.
        std::vector<double> cuts;
        for (std::size_t i = 0; i < active.size(); ++i)
            for (std::size_t j = i + 1; j < active.size(); ++j) {
                double d0 = active[i]->xAt(y0) - active[j]->xAt(y0);
                double d1 = active[i]->xAt(y1) - active[j]->xAt(y1);
                if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) {
                    // The gap between the edges changes linearly: d0 = -1 and d1 = 3 put the
                    // crossing a quarter of the way up.
                    double y = y0 + (y1 - y0) * (d0 / (d0 - d1));
                    // Rounding can land the crossing on a border, which would make a band without
                    // height.
                    if (y > y0 && y < y1) cuts.push_back(y);
                }
            }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        double lo = y0;
        for (double c : cuts) {
            fillBand(active, lo, c, out);
            lo = c;
        }
        fillBand(active, lo, y1, out);
    }
    return out;
}

}  // namespace qv::scene

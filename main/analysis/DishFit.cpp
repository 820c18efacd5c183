// The dish outline finder: region fits of the grid's connected parts, then a template search
// over the grid's colour edges.
#include "main/analysis/DishFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

#include "main/cutout/SubjectLifter.h"

namespace qv {

namespace {

using geo::Point;
using geo::Rect;

// The votes taken along the outline are measured against this count: the 32 dark samples
// separateRim asks for are two thirds of it.
constexpr int outlinePoints = 48;

// The unit outline of an ellipse (exponent 2) or a rounded rectangle (exponent 8).
const std::array<Point, outlinePoints>& outline(bool rectangular) {
    static const auto table = [] {
        std::array<std::array<Point, outlinePoints>, 2> t{};
        for (int k = 0; k < outlinePoints; ++k) {
            const double phi = k * 2 * std::numbers::pi / outlinePoints;
            const double c = std::cos(phi), s = std::sin(phi);
            const double e = std::pow(std::pow(c, 8) + std::pow(s, 8), -1.0 / 8);
            t[0][size_t(k)] = {c, s};
            t[1][size_t(k)] = {e * c, e * s};
        }
        return t;
    }();
    return table[rectangular ? 1 : 0];
}

// (x, y) turned by `angle` about the origin.
Point turned(Point p, double angle) {
    // Because y runs downwards in the grid, a positive angle turns clockwise as seen; passing
    // −angle undoes the turn.
    const double c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The box of points grown by half a pixel on every side (their pixels' box for pixel centres).
Rect pixelBox(const std::vector<Point>& points) {
    // `points` must not be empty, as the first one seeds the box. A lone pixel centre at (3.5,
    // 3.5) gives the 1 × 1 box from (3, 3).
    double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {{x0 - 0.5, y0 - 0.5}, {x1 - x0 + 1, y1 - y0 + 1}};
}

// The bounding box of a rectangle turned by `angle` about the origin.
Rect turnedBox(const Rect& r, double angle) {
    std::vector<Point> corners{
        turned({r.minX(), r.minY()}, angle), turned({r.maxX(), r.minY()}, angle),
        turned({r.minX(), r.maxY()}, angle), turned({r.maxX(), r.maxY()}, angle)};
    // Corners are exact positions, not pixel centres, so the half pixel that pixelBox adds is
    // taken off again.
    return pixelBox(corners).insetBy(0.5, 0.5);
}

// Whether a rectangle lies inside another (edges may touch).
bool inside(const Rect& r, const Rect& in) {
    return r.minX() >= in.minX() && r.minY() >= in.minY() && r.maxX() <= in.maxX() &&
           r.maxY() <= in.maxY();
}

// The grid with its brightness map: (R + G + B) / 3 of the opaque pixels, −1 elsewhere.
class Grid {
public:
    explicit Grid(const SubjectPixels& pixels)
        : w(pixels.width), h(pixels.height), rgba(pixels.rgba), bright_(size_t(w * h)) {
        for (int64_t i = 0; i < w * h; ++i) {
            const uint8_t* p = rgba.data() + 4 * i;
            // Whole-number mean: (200, 100, 65) gives 121. The −1 of transparent pixels lies under
            // every threshold, so a test for >= 0 asks for opacity.
            bright_[size_t(i)] = p[3] >= 128 ? (p[0] + p[1] + p[2]) / 3 : -1;
            opaque += p[3] >= 128;
        }
    }

    const int64_t w, h;
    // Only a reference: the SubjectPixels passed in must outlive the grid.
    const std::vector<uint8_t>& rgba;
    int64_t opaque = 0;

    bool within(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    int brightness(int64_t x, int64_t y) const {
        return within(x, y) ? bright_[size_t(y * w + x)] : -1;
    }
    // The brightness of the pixel a point falls in, −1 outside the grid.
    int brightnessAt(Point p) const {
        // Written as a negation so that NaN coordinates are turned away too, before the casts.
        if (!(p.x >= 0 && p.y >= 0 && p.x < double(w) && p.y < double(h))) return -1;
        return bright_[size_t(int64_t(p.y) * w + int64_t(p.x))];
    }
    bool solid(int64_t x, int64_t y) const { return brightness(x, y) >= 0; }
    // Unchecked: callers ask solid(x, y) first, which also rules out positions off the grid.
    const uint8_t* pixel(int64_t x, int64_t y) const { return rgba.data() + 4 * (y * w + x); }
    const std::vector<int>& brightness() const { return bright_; }

    // Whether the row segment [x0, x1) is a plain surface: 90 % of it opaque, and each colour
    // channel's 10th to 90th percentile of those pixels less than 43 apart.
    bool plain(int64_t y, int64_t x0, int64_t x1) const {
        if (y < 0 || y >= h || x1 <= x0) return false;
        std::array<std::vector<int>, 3> channels;
        // Only pixels on the grid are gathered, yet the 90 % is taken of the full segment, so a
        // part that hangs off the grid counts as transparent.
        for (int64_t x = std::max<int64_t>(x0, 0); x < std::min(x1, w); ++x) {
            if (!solid(x, y)) continue;
            for (int c = 0; c < 3; ++c) channels[size_t(c)].push_back(pixel(x, y)[c]);
        }
        const auto n = int64_t(channels[0].size());
        if (n == 0 || n * 10 < (x1 - x0) * 9) return false;
        for (auto& values : channels) {
            std::ranges::sort(values);
            // With n = 50 this compares the sorted values 45 and 5, so a few stray highlights or
            // specks don't spoil a plain row.
            if (values[size_t(n * 9 / 10)] - values[size_t(n / 10)] >= 43) return false;
        }
        return true;
    }

private:
    std::vector<int> bright_;
};

// Transparent grid pixels whose centres lie inside the fit.
int64_t holesInside(const Grid& grid, const DishFit& fit) {
    const Rect box = turnedBox(fit.rect.offsetBy(-fit.rect.midX(), -fit.rect.midY()), fit.angle)
                         .offsetBy(fit.rect.midX(), fit.rect.midY());
    int64_t holes = 0;
    const auto y0 = int64_t(std::max(0.0, std::floor(box.minY())));
    const auto y1 = int64_t(std::min(double(grid.h), std::ceil(box.maxY())));
    const auto x0 = int64_t(std::max(0.0, std::floor(box.minX())));
    const auto x1 = int64_t(std::min(double(grid.w), std::ceil(box.maxX())));
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x)
            holes += !grid.solid(x, y) && fit.contains({double(x) + 0.5, double(y) + 0.5});
    return holes;
}

// Phase 1: fits of the connected regions at one brightness threshold.
std::optional<DishFit> separateRim(const Grid& grid, int threshold, std::optional<Point> point) {
    const int64_t w = grid.w, h = grid.h;
    std::vector<bool> mask(size_t(w * h));
    // Threshold 0 takes in all opaque pixels; a higher one leaves dark pixels out, so a bright
    // dish separates from a dark surround.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = grid.brightness()[i] >= threshold;
    const Labelling parts = SubjectLifter::components(mask, w, h);
    const int64_t minimum = w * h / 13;
    std::vector<int64_t> order(parts.sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // Largest region first: the loop below can then stop at the first one that is too small, and
    // the first fit to pass is returned.
    std::ranges::stable_sort(order, std::greater{},
                             [&](int64_t c) { return parts.sizes[size_t(c)]; });
    const auto large = std::ranges::count_if(parts.sizes, [&](int64_t n) { return n > minimum; });
    const Rect whole{{0, 0}, {double(w), double(h)}};
    const auto label = [&](int64_t x, int64_t y) {
        return grid.within(x, y) ? parts.labels[size_t(y * w + x)] : -2;
    };

    for (int64_t c : order) {
        const int64_t size = parts.sizes[size_t(c)];
        if (size <= minimum) break;
        std::vector<Point> edge;
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                if (label(x, y) != c) continue;
                const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                if (border || label(x - 1, y) != c || label(x + 1, y) != c ||
                    label(x, y - 1) != c || label(x, y + 1) != c)
                    edge.push_back({double(x) + 0.5, double(y) + 0.5});
            }
        const Rect box = pixelBox(edge);
        if (std::min(box.width(), box.height()) < 24) continue;
        if (threshold > 0 && !inside(box, whole.insetBy(2, 2))) continue;

        Rect r = box;
        double theta = 0;
        std::vector<Point> turnedEdge(edge.size());
        // Finds the box of least area over whole degrees. Turning the edge by −a stands in for
        // turning the box by a, so r lives in a frame turned by theta until `centre` brings it
        // back. A tie keeps the earlier box, the unturned one first of all.
        for (int degrees = -44; degrees <= 45; ++degrees) {
            const double a = degrees * std::numbers::pi / 180;
            for (size_t i = 0; i < edge.size(); ++i) turnedEdge[i] = turned(edge[i], -a);
            const Rect candidate = pixelBox(turnedEdge);
            if (candidate.width() * candidate.height() < r.width() * r.height()) {
                r = candidate;
                theta = a;
            }
        }
        // An ellipse fills π/4 ≈ 0.785 of its box, inside the 0.69 to 0.84 taken as round below; a
        // full rectangle comes close to 1.
        const double fill = double(size) / (r.width() * r.height());

        bool rectangular = true;
        if (threshold > 0 && std::abs(theta) < 0.16 && fill >= 0.69 && fill <= 0.84 &&
            r.width() > r.height() && r.width() < 1.5 * r.height() && large >= 2) {
            rectangular = false;
            r = box;
            theta = 0;
        } else {
            // Rectangles are accepted here only when turned by more than 0.18 radians, about 10°.
            // Straighter ones are left to the template search.
            if (!(std::abs(theta) > 0.18 && fill > (threshold == 0 ? 0.81 : 0.72))) continue;
            if (threshold == 0 && !inside(turnedBox(r, theta), whole) && r.height() > r.width()) {
                // A box standing on its end runs off the grid: the dish is cut at its rim line.
                const auto X = int64_t(0.4 * r.width()), Y = int64_t(r.height() / 6);
                double rim = 0;
                double best = -1;
                // Tries each line in the middle third of the box's height and sums the brightness
                // steps across it, each capped at 90 so that a few strong ones can't decide it.
                for (int64_t dy = -Y; dy <= Y; ++dy) {
                    const double y0 = r.midY() + double(dy);
                    double score = 0;
                    for (int64_t dx = -X; dx <= X; ++dx) {
                        const double x = r.midX() + double(dx);
                        const int above = grid.brightnessAt(turned({x, y0 - 1}, theta));
                        const int below = grid.brightnessAt(turned({x, y0 + 1}, theta));
                        score += std::min(std::abs(above - below), 90);
                    }
                    if (score > best) best = score, rim = y0;
                }
                // 2X + 1 samples are summed, so the mean step must be about 34. For a width of 50,
                // X is 20 and 41 samples must total more than 1360.
                if (!(best > 68.0 * double(X))) continue;
                // The part that holds the chosen point is kept, or the upper one when no point is
                // given.
                const bool upper = !point || turned(*point, -theta).y <= rim;
                const double top = upper ? r.minY() : rim;
                const double tall = upper ? rim - r.minY() : r.maxY() - rim;
                const double m = 0.12 * tall;
                double left = r.minX(), right = r.maxX();
                const auto empty = [&](double x, double y) {
                    return grid.brightnessAt(turned({x, y}, theta)) < 0;
                };
                for (int i = 0; i <= 20; ++i) {
                    const double y = top + m + i * (tall - 2 * m) / 20;
                    while (left < right && empty(left, y)) left += 1;
                    while (right > left && empty(right, y)) right -= 1;
                }
                if (!(right - left > 0.6 * r.width())) continue;
                // The top loses m and the bottom 0.2 m: for a part 50 tall, m is 6 and the box
                // runs from 6 to 48.8.
                r = {{left, top + m}, {right - left, tall - 1.2 * m}};
            }
        }

        const Point centre = turned({r.midX(), r.midY()}, theta);
        double angle = theta, width = r.width(), height = r.height();
        // Makes the longer side the width and makes up for it by a quarter turn, its sign chosen
        // to keep the angle within ±90°: 30° becomes −60°, −30° becomes 60°.
        if (height > width) {
            angle += theta > 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
            std::swap(width, height);
        }
        const DishFit fit{
            {{centre.x - width / 2, centre.y - height / 2}, {width, height}}, rectangular, angle};
        const Rect outlineBox = turnedBox({{-width / 2, -height / 2}, {width, height}}, angle)
                                    .offsetBy(centre.x, centre.y);
        if (!inside(outlineBox, whole.insetBy(-1, -1)) || !(height > 0.34 * width) || height < 24)
            continue;
        if (point && !fit.contains(*point)) continue;

        if (threshold > 0) {
            int dark = 0;
            // Samples a ring three pixels outside the fit, in the frame of r before its sides were
            // swapped. Transparent and off-grid samples read −1 and don't count as dark.
            for (const Point& uv : outline(rectangular)) {
                const Point p = turned(
                    {r.midX() + (r.width() / 2 + 3) * uv.x, r.midY() + (r.height() / 2 + 3) * uv.y},
                    theta);
                const int b = grid.brightnessAt(p);
                dark += b >= 0 && b < 60;
            }
            if (dark < 32) continue;
        }
        // Less than 4 % of the box's area may be transparent: a 100 × 60 fit passes with at most
        // 239 holes.
        if (25 * holesInside(grid, fit) < width * height) return fit;
    }
    return std::nullopt;
}

// Phase 2: the best-scoring ellipse or rounded-rectangle template.
std::optional<DishFit> templateSearch(const Grid& grid, std::optional<Point> point, bool isolated) {
    const int64_t w = grid.w, h = grid.h;
    // A coarse step of a 23rd of the longer side, at least 3: a grid 138 pixels long moves by 6.
    const int64_t step = std::max(w, h) >= 69 ? std::max(w, h) / 23 : 3;
    const int64_t minWidth = point ? 24 : 2 * w / 5, minHeight = point ? 24 : h / 3;
    const int64_t leftLimit = point ? int64_t(point->x) : w / 2;
    const int64_t topLimit = point ? int64_t(point->y) : 3 * h / 5;
    const bool dense = grid.opaque * 5 > 4 * w * h;
    const Rect whole{{0, 0}, {double(w), double(h)}};

    const auto score = [&](const Rect& c, bool rectangular,
                           double factor) -> std::optional<double> {
        const double a = c.width() / 2, b = c.height() / 2, mx = c.midX(), my = c.midY();
        double weight = 1;
        if (point) {
            if (!c.contains(*point)) return std::nullopt;
            const double d = std::hypot((point->x - mx) / a, (point->y - my) / b);
            // The weight is 1 at the centre, 0.44 halfway out and 1/6 on the ellipse, so a
            // candidate centred on the point is favoured.
            weight = 1 / (1 + 5 * d * d);
        }
        if (!inside(c, whole) || !(0.36 * a <= b && b <= 1.12 * a) || std::min(a, b) < 12)
            return std::nullopt;
        if (!grid.solid(int64_t(mx), int64_t(my))) return std::nullopt;
        const double offset =
            rectangular && isolated && dense ? std::max(3.0, 0.04 * c.width()) : 3.0;
        int misses = 0;
        double sum = 0;
        for (const Point& uv : outline(rectangular)) {
            const double px = mx + a * uv.x, py = my + b * uv.y;
            const auto ix = int64_t(px - offset * uv.x), iy = int64_t(py - offset * uv.y);
            if (!grid.solid(ix, iy)) {
                // A transparent sample just inside is a miss, which also takes a full point off
                // the sum; the fourth ends the candidate.
                if (++misses > 3) return std::nullopt;
                continue;
            }
            const auto ox = int64_t(px + offset * uv.x), oy = int64_t(py + offset * uv.y);
            if (!grid.solid(ox, oy)) {
                // Opaque inside and transparent outside is the cut-out's own edge and scores
                // highest; a colour edge is capped at 0.88.
                sum += 1;
                continue;
            }
            const uint8_t* in = grid.pixel(ix, iy);
            const uint8_t* out = grid.pixel(ox, oy);
            const int delta =
                std::abs(in[0] - out[0]) + std::abs(in[1] - out[1]) + std::abs(in[2] - out[2]);
            sum += std::min(delta / 370.0, 0.88);
        }
        const double mean = (sum - misses) / outlinePoints;
        if (!(mean > 0.52)) return std::nullopt;
        // The root favours larger outlines: at equal means, one twice as wide and twice as tall
        // scores double.
        return weight * mean * mean * std::sqrt(a * b) * factor;
    };

    std::optional<Rect> best;
    bool bestRectangular = false;
    double bestScore = 0;
    const auto offer = [&](const Rect& c, bool rectangular, double factor) {
        const auto s = score(c, rectangular, factor);
        if (s && (!best || *s > bestScore)) best = c, bestRectangular = rectangular, bestScore = *s;
    };
    for (const bool rectangular : {false, true}) {
        const double factor = rectangular ? 1.05 : 1.0;
        for (int64_t x0 = 0; x0 <= leftLimit; x0 += step)
            for (int64_t x1 = w; x1 >= x0 + minWidth; x1 -= step)
                for (int64_t y0 = 0; y0 <= topLimit; y0 += step)
                    for (int64_t y1 = h; y1 >= y0 + std::max((x1 - x0) / 3, minHeight); y1 -= step)
                        offer({{double(x0), double(y0)}, {double(x1 - x0), double(y1 - y0)}},
                              rectangular, factor);
        // Refinement runs only for a shape that now leads. Ellipses go first and are already
        // refined, so a coarse rectangle has to beat the polished ellipse.
        if (!best || bestRectangular != rectangular) continue;
        for (const double s : {4.0, 2.0, 1.0}) {
            // Copied, because `offer` replaces `best` while the 81 neighbours of this base are
            // tried. Each offset moves one edge: dl = −2 takes the left edge 2 outwards and widens
            // by 2, leaving the right edge still.
            const Rect base = *best;
            for (const double dl : {-s, 0.0, s})
                for (const double dt : {-s, 0.0, s})
                    for (const double dr : {-s, 0.0, s})
                        for (const double db : {-s, 0.0, s})
                            offer({{base.minX() + dl, base.minY() + dt},
                                   {base.width() + dr - dl, base.height() + db - dt}},
                                  rectangular, factor);
        }
    }
    if (!best) return std::nullopt;

    Rect winner = *best;
    if (bestRectangular) {
        // A lid or rim above the tray's plain floor is trimmed off at the first run of three
        // plain rows.
        const auto xl = int64_t(winner.minX() + 0.05 * winner.width());
        const auto xr = int64_t(winner.maxX() - 0.05 * winner.width());
        const auto top = int64_t(winner.minY());
        const int64_t ya = top + int64_t(winner.height() / 5);
        const int64_t yb = top + int64_t(0.42 * winner.height());
        // A plain row a fifth of the way down means nothing is trimmed; otherwise rows down to 42
        // % of the height are searched.
        if (!grid.plain(ya, xl, xr)) {
            for (int64_t y = ya; y < yb; ++y) {
                if (!grid.plain(y, xl, xr) || !grid.plain(y + 1, xl, xr) ||
                    !grid.plain(y + 2, xl, xr))
                    continue;
                // The cut is made only if the row at 70 % is not plain and the height left is more
                // than a third of the width: at 90 × 60, y − top must stay under 30. The first run
                // ends the search either way.
                if (!grid.plain(top + int64_t(0.7 * winner.height()), xl, xr) &&
                    double(y - top) < winner.height() - winner.width() / 3)
                    winner = {{winner.minX(), double(y)},
                              {winner.width(), winner.maxY() - double(y)}};
                break;
            }
        }
    }

    const int n = bestRectangular ? 8 : 2;
    int64_t insideCount = 0, holes = 0;
    const double mx = winner.midX(), my = winner.midY();
    for (auto y = int64_t(winner.minY()); y < int64_t(winner.maxY()); ++y)
        for (auto x = int64_t(winner.minX()); x < int64_t(winner.maxX()); ++x) {
            // Half axes of 0.48 in place of 0.5 leave out the outermost 4 %, so a ragged edge
            // isn't counted as holes.
            const double u = (double(x) + 0.5 - mx) / (0.48 * winner.width());
            const double v = (double(y) + 0.5 - my) / (0.48 * winner.height());
            if (std::pow(std::abs(u), n) + std::pow(std::abs(v), n) > 1) continue;
            ++insideCount;
            holes += !grid.solid(x, y);
        }
    if (!(25 * holes < insideCount)) return std::nullopt;
    const DishFit fit{winner, bestRectangular, 0};
    // Tested again because `score` only checked the rectangle, whose corners lie outside the
    // outline, and the trim may have cut the point off.
    if (point && !fit.contains(*point)) return std::nullopt;
    return fit;
}

}  // namespace

bool DishFit::contains(Point p) const {
    // Undoes the dish's turn, then tests the outline's equation, edge included. In an unturned 100
    // × 60 fit the offset (40, 24) gives 0.8² + 0.8² = 1.28, outside an ellipse, but 0.8⁸ + 0.8⁸ ≈
    // 0.34, inside a rounded rectangle.
    const Point d = turned({p.x - rect.midX(), p.y - rect.midY()}, -angle);
    const int n = rectangular ? 8 : 2;
    return std::pow(std::abs(2 * d.x / rect.width()), n) +
               std::pow(std::abs(2 * d.y / rect.height()), n) <=
           1;
}

std::optional<DishFit> DishFit::find(const SubjectPixels& pixels, std::optional<Point> point,
                                     bool isolated) {
    if (!pixels.validShape() || std::min(pixels.width, pixels.height) < 40) return std::nullopt;
    const Grid grid(pixels);
    if (point) {
        const Rect whole{{0, 0}, {double(grid.w), double(grid.h)}};
        if (!whole.contains(*point) || !grid.solid(int64_t(point->x), int64_t(point->y)))
            return std::nullopt;
    }
    const auto dark =
        std::ranges::count_if(grid.brightness(), [](int b) { return b >= 0 && b < 48; });
    // The bright passes run only when dark opaque pixels make up over a quarter of the whole grid.
    // The order matters, as the first fit found is returned.
    const std::vector<int> thresholds =
        dark > grid.w * grid.h / 4 ? std::vector<int>{60, 110, 0} : std::vector<int>{0};
    for (const int t : thresholds)
        if (auto fit = separateRim(grid, t, point)) return fit;
    return templateSearch(grid, point, isolated);
}

DishFit DishFit::lacquerSides(const SubjectPixels& pixels) const {
    if (angle != 0 || !pixels.validShape()) return *this;
    const Rect& r = rect;
    const int64_t w = pixels.width, h = pixels.height;
    // Only the middle 68 % of the height is judged, away from the corners.
    const auto y0 = std::max<int64_t>(0, int64_t(r.minY() + 0.16 * r.height()));
    const auto y1 = std::min(h, int64_t(r.maxY() - 0.16 * r.height()));
    const int64_t n = std::max<int64_t>(0, y1 - y0);
    const auto lacquered = [&](int64_t x) {
        if (x < 0 || x >= w) return false;
        int64_t count = 0;
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* p = pixels.rgba.data() + 4 * (y * w + x);
            count += p[3] >= 128 && p[1] <= 94 && int(p[0]) - int(p[2]) >= 39;
        }
        // Strictly more, so an empty band of rows never counts as lacquered; of 30 rows it takes
        // 21.
        return count > 2 * n / 3;
    };
    std::optional<int64_t> left;
    // The left wall is the first column met coming from outside, the right one the first met going
    // outwards from the fit's edge.
    for (auto x = std::max<int64_t>(0, int64_t(r.minX() - 0.16 * r.width()));
         x < int64_t(r.minX() + 0.16 * r.width()); ++x)
        if (lacquered(x)) {
            left = x;
            break;
        }
    if (!left) return *this;
    const int64_t stop = std::min(w, int64_t(r.maxX() + 0.16 * r.width()));
    std::optional<int64_t> right;
    for (auto x = int64_t(r.maxX()); x < stop; ++x)
        if (lacquered(x)) {
            right = x;
            break;
        }
    if (!right || !(double(*right - *left) > r.width())) return *this;
    // The right wall's first column and the two after it are included, as far as `stop` allows:
    // left 10, right 100 and stop 110 give a width of 93.
    return {{{double(*left), r.minY()}, {double(std::min(*right + 3, stop) - *left), r.height()}},
            true,
            0};
}

}  // namespace qv

// The painted-gate search: every rule is on signed 64-bit integers with truncating division, so
// the same bitmap always gives the same record; doubles appear only in the record itself.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/garden/GateFit.h"

namespace qv {
namespace {

using i64 = std::int64_t;
using Point = GateFit::RedPixels::Point;

// The red points regrouped along lines of slope s / 40 through (W / 2, k): slanted row k holds
// the pixels (x, k + offset(x)). Rows are rebuilt in place for every slant; each row's columns
// are ascending because the points come in column order.
class SlantedRows {
public:
    SlantedRows(i64 width, i64 height) : offsets_(width), starts_(height + 1), next_(height) {}

    void build(i64 slant, const std::vector<Point>& points) {
        const i64 width = i64(offsets_.size()), height = i64(next_.size());
        for (i64 x = 0; x < width; ++x) offsets_[x] = ((x - width / 2) * slant) / 40;
        std::fill(starts_.begin(), starts_.end(), 0);
        for (const Point& p : points) {
            const i64 k = p.y - offsets_[p.x];
            if (k >= 0 && k < height) ++starts_[k + 1];
        }
        for (i64 k = 0; k < height; ++k) starts_[k + 1] += starts_[k];
        columns_.resize(starts_[height]);
        std::copy(starts_.begin(), starts_.end() - 1, next_.begin());
        for (const Point& p : points) {
            const i64 k = p.y - offsets_[p.x];
            if (k >= 0 && k < height) columns_[next_[k]++] = p.x;
        }
    }

    i64 offset(i64 x) const { return offsets_[x]; }
    // Rows 0 ... H - 1 only.
    i64 count(i64 k) const { return starts_[k + 1] - starts_[k]; }
    i64 column(i64 k, i64 i) const { return columns_[starts_[k] + i]; }
    // The columns of row k within lo ... hi.
    i64 countWithin(i64 k, i64 lo, i64 hi) const {
        const auto first = columns_.begin() + starts_[k], last = columns_.begin() + starts_[k + 1];
        return std::upper_bound(first, last, hi) - std::lower_bound(first, last, lo);
    }

private:
    std::vector<i64> offsets_;
    std::vector<i64> starts_;  // row k is columns_[starts_[k] ..< starts_[k + 1]]
    std::vector<i64> next_;
    std::vector<std::int32_t> columns_;
};

// A post's columns, first ..< end.
struct Post {
    i64 first, end;
    i64 width() const { return end - first; }
};

struct Candidate {
    i64 score;
    GateFit fit;
};

class PaintedGateSearch {
public:
    PaintedGateSearch(const GateFit::Bitmap& bitmap, const GateFit::RedPixels& red, bool sunlit,
                      bool occluded)
        : rgba_(bitmap.rgba.data()),
          mask_(red.mask.data()),
          points_(red.points),
          w_(bitmap.width),
          h_(bitmap.height),
          sunlit_(sunlit),
          occluded_(occluded),
          rows_(w_, h_) {}

    std::optional<GateFit> run() {
        i64 best = 0;
        std::optional<GateFit> found;
        for (i64 slant = -7; slant <= 7; ++slant) {
            rows_.build(slant, points_);
            for (i64 r = 0; r < h_; ++r) {
                auto candidate = measure(r, best);
                // Only a valid record raises the bar.
                if (candidate && candidate->fit.valid()) {
                    best = candidate->score;
                    found = std::move(candidate->fit);
                }
            }
        }
        return found;
    }

private:
    const std::uint8_t* rgba_;
    const std::uint8_t* mask_;
    const std::vector<Point>& points_;
    i64 w_, h_;
    bool sunlit_, occluded_;
    SlantedRows rows_;

    // The pixel of slanted row k at column x, or null when it lies outside the bitmap.
    const std::uint8_t* pixel(i64 k, i64 x) const {
        if (x < 0 || x >= w_) return nullptr;
        const i64 y = k + rows_.offset(x);
        return y >= 0 && y < h_ ? rgba_ + 4 * (y * w_ + x) : nullptr;
    }
    bool red(i64 k, i64 x) const {
        if (x < 0 || x >= w_) return false;
        const i64 y = k + rows_.offset(x);
        return y >= 0 && y < h_ && mask_[y * w_ + x] != 0;
    }
    bool cleared(i64 k, i64 x) const {
        const std::uint8_t* p = pixel(k, x);
        return p && p[3] == 0;
    }
    // Red pixels of slanted row k over columns begin ..< end.
    i64 redInRow(i64 k, i64 begin, i64 end) const {
        i64 n = 0;
        for (i64 x = begin; x < end; ++x) n += red(k, x);
        return n;
    }
    // Red pixels of column x over slanted rows first ... last.
    i64 redInColumn(i64 x, i64 first, i64 last) const {
        i64 n = 0;
        for (i64 k = first; k <= last; ++k) n += red(k, x);
        return n;
    }

    // Slanted row r as the middle row of a lower beam: the candidate's score and record, or
    // nothing when it fails a test or cannot beat `best`.
    std::optional<Candidate> measure(i64 r, i64 best) const {
        const SlantedRows& rows = rows_;
        // The run, leaving out 1/60 of its pixels at each end.
        const i64 n = rows.count(r);
        const i64 rowMin = std::min(w_, h_) / (occluded_ ? 5 : 4);
        if (n < rowMin || n == 0) return std::nullopt;
        const i64 t = n / 60;
        i64 left = rows.column(r, t), right = rows.column(r, n - 1 - t);

        // A run cut short by a cleared region takes its ends from a longer row not far above
        // (the top beam, as a rule), but only as far as the cleared pixels reach.
        bool extended = false;
        if (occluded_ && (cleared(r, left - 4) || cleared(r, right + 4))) {
            const i64 start = std::max<i64>(0, r - w_ / 4);
            if (start < r) {
                i64 reference = start;
                for (i64 k = start + 1; k < r; ++k)
                    if (rows.count(k) > rows.count(reference)) reference = k;
                const i64 c = rows.count(reference);
                if (n < c) {
                    const i64 d = c / 24;
                    const i64 newLeft = rows.column(reference, 0) + d;
                    const i64 newRight = rows.column(reference, c - 1) - d;
                    if (newLeft < left && cleared(r, newLeft)) {
                        left = newLeft;
                        extended = true;
                    }
                    if (newRight > right && cleared(r, newRight)) {
                        right = newRight;
                        extended = true;
                    }
                }
            }
        }

        const i64 span = right - left + 1;
        if (span < 56) return std::nullopt;
        const i64 coverage = extended ? 3 : occluded_ ? 5 : 6;
        if (10 * n < coverage * span) return std::nullopt;

        // The top beam: the fullest row between span / 4 and span / 11 above, the topmost of
        // equal ones; it must cover two fifths of the run and be more than one row thick.
        if (span / 4 > r) return std::nullopt;
        i64 u = r - span / 4;
        for (i64 k = u + 1; k <= r - span / 11; ++k)
            if (rows.count(k) > rows.count(u)) u = k;
        if (5 * rows.countWithin(u, left, right) < 2 * span) return std::nullopt;
        if (span > 3 * std::max(rows.count(std::max<i64>(u - 1, 0)), rows.count(u + 1)))
            return std::nullopt;

        const i64 gap = occluded_ && !extended ? (3 * u + r) / 4 : (u + r) / 2;
        const i64 fill = occluded_ ? (2 * n + 2) / 3 : (n + 1) / 2;
        i64 top = r;
        while (top > gap && rows.count(top - 1) >= fill) --top;
        i64 bottom = r;
        const i64 limit = std::min(r + span / 10, h_ - 1);
        while (bottom < limit && rows.count(bottom + 1) >= fill) ++bottom;
        // Each beam is judged once, at its middle row.
        if (r != (top + bottom) / 2) return std::nullopt;
        const i64 beamRows = bottom - top + 1;
        if (beamRows < 2 || 10 * beamRows >= span) return std::nullopt;
        if (3 * rows.count(gap) >= span) return std::nullopt;

        const i64 score = rows.count(u) + n;
        if (score <= best) return std::nullopt;

        // The central strut: columns red across at least half of a window around the gap row.
        const i64 w = span / 60;
        const auto connected = [&](i64 x) {
            return 2 * redInColumn(x, gap - w, gap + w) >= 2 * w + 1;
        };
        const i64 middle = (left + right) / 2;
        i64 strut = 0;
        for (i64 x = middle - span / 10; x <= middle + span / 10; ++x) strut += connected(x);
        if (strut < span / 40) return std::nullopt;

        // A post column is red across the gap and goes on below the lower beam: mostly red where
        // it is seen, or, beside a repaired beam end, hidden by the same thing that hides the end.
        const i64 below = span / 9;
        const auto isPostColumn = [&](i64 x) {
            if (!connected(x)) return false;
            i64 visible = 0, visibleRed = 0, hidden = 0;
            for (i64 i = 1; i <= below; ++i) {
                const std::uint8_t* p = pixel(bottom + i, x);
                if (!p) continue;
                if (p[3] >= 221) {
                    ++visible;
                    visibleRed += red(bottom + i, x);
                } else if (p[3] == 0) {
                    ++hidden;
                }
            }
            if (visible == 0 && extended) {
                if (hidden != below) return false;
                for (i64 k = gap; k <= bottom; ++k) {
                    const std::uint8_t* p = pixel(k, x);
                    if (!p || !(red(k, x) || p[3] == 0)) return false;
                }
                return true;
            }
            return visible >= (span >= 100 ? span / 50 : 2) && 3 * visibleRed >= 2 * visible;
        };
        const auto findPost = [&](i64 from, i64 to) -> std::optional<Post> {
            i64 first = 0, last = 0, columns = 0;
            for (i64 x = from; x <= to; ++x) {
                if (!isPostColumn(x)) continue;
                if (columns++ == 0) first = x;
                last = x;
            }
            if (columns == 0 || columns < (span < 160 ? 2 : span / 80)) return std::nullopt;
            if (last - first >= span / 8 || last - first >= 2 * columns) return std::nullopt;
            return Post{first, last + 1};
        };
        const auto leftPost = findPost(left + span / 16, left + span / 3);
        if (!leftPost) return std::nullopt;
        const auto rightPost = findPost(right - span / 3, right - span / 16);
        if (!rightPost) return std::nullopt;

        // A post's foot: the last row below the beam that is half red around the post, where a
        // red-less stretch longer than span / 40 ends the leg.
        const i64 reach = span / 40;
        const auto foot = [&](const Post& post) {
            i64 foot = bottom;
            for (i64 i = 1; i <= span; ++i) {
                const i64 k = bottom + i;
                if (2 * redInRow(k, post.first - reach, post.end + reach) >= post.width()) foot = k;
                if (k - foot > reach) break;
            }
            return foot;
        };
        const i64 legBottom = std::max(foot(*leftPost), foot(*rightPost));
        if (legBottom - bottom <= span / 5) return std::nullopt;

        return Candidate{
            score, record(r, n, t, left, right, u, top, bottom, legBottom, *leftPost, *rightPost)};
    }

    // The paint: the trimmed run's mean colour, or in sunlight the mean of the beam's strongly
    // red pixels when there are at least span of them.
    std::int64_t paint(i64 r, i64 n, i64 t, i64 left, i64 right, i64 top, i64 bottom) const {
        const auto packed = [](const std::array<i64, 3>& sum, i64 count) {
            return (sum[0] / count) << 16 | (sum[1] / count) << 8 | sum[2] / count;
        };
        if (sunlit_) {
            std::array<i64, 3> sum{};
            i64 strong = 0;
            for (i64 k = top; k <= bottom; ++k) {
                for (i64 x = left; x <= right; ++x) {
                    const std::uint8_t* p = pixel(k, x);
                    if (!p || 10 * i64(p[0]) <= 17 * i64(std::max(p[1], p[2]))) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    ++strong;
                }
            }
            if (strong >= right - left + 1) return packed(sum, strong);
        }
        std::array<i64, 3> sum{};
        for (i64 i = t; i <= n - 1 - t; ++i) {
            const std::uint8_t* p = pixel(r, rows_.column(r, i));
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
        return packed(sum, n - 2 * t);
    }

    GateFit record(i64 r, i64 n, i64 t, i64 left, i64 right, i64 u, i64 top, i64 bottom,
                   i64 legBottom, const Post& leftPost, const Post& rightPost) const {
        const i64 span = right - left + 1;
        const i64 margin = span / 12;
        const i64 x0 = std::max<i64>(0, left - margin), x1 = std::min(w_, right + margin + 1);
        // The slanted beams' highest and lowest reach at the run's two ends.
        const i64 up = std::min(rows_.offset(left), rows_.offset(right));
        const i64 down = std::max(rows_.offset(left), rows_.offset(right));
        const i64 y0 = std::max<i64>(0, up + u - margin), y1 = std::min(h_, down + legBottom + 1);
        const double w = double(w_), h = double(h_), s = double(span);
        const i64 beamRows = bottom - top + 1;
        return {
            {{double(x0) / w, double(y0) / h}, {double(x1 - x0) / w, double(y1 - y0) / h}},
            double((rightPost.first + rightPost.end) - (leftPost.first + leftPost.end)) / (2 * s),
            double(std::max({leftPost.width(), rightPost.width(), beamRows})) / s,
            double(r - u) / s,
            double(beamRows) / s,
            std::max(double(legBottom - u) / s + 0.12, 0.55),
            paint(r, n, t, left, right, top, bottom)};
    }
};

}  // namespace

bool GateFit::isRed(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, bool sunlit) {
    const int red = r, green = g, blue = b;
    if (a < 221 || red < 136 || blue >= green + 20) return false;
    return 10 * red > 17 * std::max(green, blue) ||
           (sunlit && red >= 176 && green + 23 < red && blue + 40 < red);
}

GateFit::RedPixels GateFit::redPixels(const Bitmap& bitmap, bool sunlit) {
    const i64 w = bitmap.width, h = bitmap.height;
    constexpr i64 side = std::numeric_limits<std::int32_t>::max();
    if (w <= 0 || h <= 0 || w > side || h > side || i64(bitmap.rgba.size() / 4) / w < h) return {};
    RedPixels red;
    red.mask.assign(std::size_t(w * h), 0);
    // Row by row, which the memory likes, counting each column's red pixels; then the points
    // of every column go into their place, their rows still ascending.
    std::vector<i64> next(std::size_t(w + 1), 0);
    for (i64 y = 0; y < h; ++y) {
        const std::uint8_t* p = bitmap.rgba.data() + 4 * y * w;
        std::uint8_t* m = red.mask.data() + y * w;
        for (i64 x = 0; x < w; ++x, p += 4) {
            if (!isRed(p[0], p[1], p[2], p[3], sunlit)) continue;
            m[x] = 1;
            ++next[x + 1];
        }
    }
    for (i64 x = 0; x < w; ++x) next[x + 1] += next[x];
    red.points.resize(std::size_t(next[w]));
    for (i64 y = 0; y < h; ++y) {
        const std::uint8_t* m = red.mask.data() + y * w;
        for (i64 x = 0; x < w; ++x)
            if (m[x]) red.points[next[x]++] = {std::int32_t(x), std::int32_t(y)};
    }
    return red;
}

std::optional<GateFit> GateFit::search(const Bitmap& bitmap, const RedPixels& red, bool sunlit,
                                       bool occluded) {
    const i64 w = bitmap.width, h = bitmap.height;
    if (w <= 0 || h <= 0 || i64(red.mask.size()) / w != h || i64(red.mask.size()) % w != 0 ||
        i64(bitmap.rgba.size() / 4) / w < h)
        return std::nullopt;
    return PaintedGateSearch(bitmap, red, sunlit, occluded).run();
}

}  // namespace qv

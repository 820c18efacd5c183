// Finding a torii gate in a photo: the photo drawn into a bitmap of at most 768 pixels with the
// avoided regions cleared, the painted search in ordinary and in sunlit light, then the search
// for a dark wooden gate against the sky.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "platform/graphics/BitmapContext.h"

namespace qv {
namespace {

using Section = GateFit::Section;

// A painted gate in one light: the red pixels, and the search when their number is plausible
// for a gate (at least the short side, less than a third of the bitmap), first without and then
// with the occlusion repair.
std::optional<GateFit> paintedGate(const GateFit::Bitmap& bitmap, bool sunlit) {
    const GateFit::RedPixels red = GateFit::redPixels(bitmap, sunlit);
    const auto n = std::int64_t(red.points.size());
    if (n < std::min(bitmap.width, bitmap.height) || n >= bitmap.width * bitmap.height / 3)
        return std::nullopt;
    for (const bool occluded : {false, true})
        if (auto fit = GateFit::search(bitmap, red, sunlit, occluded)) return fit;
    return std::nullopt;
}

// The bitmap as the silhouette search reads it: the green of every pixel as its brightness,
// -1 for a pixel that is not opaque, stored column by column since the search walks columns.
class Greens {
public:
    explicit Greens(const GateFit::Bitmap& bitmap)
        : height_(bitmap.height), values_(std::size_t(bitmap.width * bitmap.height)) {
        const std::uint8_t* p = bitmap.rgba.data();
        for (std::int64_t y = 0; y < bitmap.height; ++y)
            for (std::int64_t x = 0; x < bitmap.width; ++x, p += 4)
                values_[std::size_t(x * height_ + y)] = p[3] >= 221 ? std::int16_t(p[1]) : -1;
    }

    // Column x from row 0 down.
    const std::int16_t* column(std::int64_t x) const { return values_.data() + x * height_; }
    int at(std::int64_t x, std::int64_t y) const { return column(x)[y]; }
    bool dark(std::int64_t x, std::int64_t y) const { return isDark(at(x, y)); }
    bool light(std::int64_t x, std::int64_t y) const { return isLight(at(x, y)); }

    static bool isDark(int green) { return green >= 0 && green <= 125; }
    static bool isLight(int green) { return green >= 155; }
    static bool isSky(int green) { return green >= 165; }

private:
    std::int64_t height_;
    std::vector<std::int16_t> values_;
};

bool brass(const GateFit::Bitmap& bitmap, std::int64_t x, std::int64_t y) {
    const std::uint8_t* p = bitmap.rgba.data() + 4 * (y * bitmap.width + x);
    return p[3] >= 221 && p[1] >= 96 && p[0] > p[1] + 12 && p[2] + 25 < p[1];
}

// Step 1: every column's crossing of a dark top beam under the sky, a bright gap and a dark
// lower beam, filed under the middle row of its lower beam.
std::vector<std::vector<Section>> columnSections(const Greens& greens, std::int64_t w,
                                                 std::int64_t h) {
    std::vector<std::vector<Section>> rows(static_cast<std::size_t>(h));
    for (std::int64_t x = 0; x < w; ++x) {
        const std::int16_t* g = greens.column(x);
        std::int64_t y = 1;
        while (y < h) {
            if (!Greens::isSky(g[y - 1]) || !Greens::isDark(g[y])) {
                ++y;
                continue;
            }
            std::int64_t capEnd = y;
            while (capEnd < h && Greens::isDark(g[capEnd])) ++capEnd;
            std::int64_t gapEnd = capEnd;
            while (gapEnd < h && Greens::isLight(g[gapEnd])) ++gapEnd;
            const std::int64_t cap = capEnd - y, gap = gapEnd - capEnd;
            if (cap >= 3 && gap >= 3 && gapEnd < h && cap * 4 >= gap) {
                // The lower beam: dark down to a light pixel; anything else leaves no section.
                std::int64_t e = gapEnd;
                while (e < h && Greens::isDark(g[e])) ++e;
                if (e < h && Greens::isLight(g[e]) && e - gapEnd >= 3)
                    rows[std::size_t((gapEnd + e) / 2)].push_back({{y, capEnd}, {gapEnd, e}});
            }
            // The scan resumes below the cap, so a lower beam may be another section's cap.
            y = capEnd;
        }
    }
    return rows;
}

// A half-open range of post columns.
struct Run {
    std::int64_t start = 0, end = 0;
    std::int64_t width() const { return end - start; }
    std::int64_t centre() const { return (start + end) / 2; }
};

// The dark gate whose lower beam's middle row is t, if one pair of posts under it measures
// into a valid record.
class Candidate {
public:
    Candidate(const GateFit::Bitmap& bitmap, const Greens& greens, std::int64_t t, const Section& m)
        : bitmap_(bitmap),
          greens_(greens),
          w_(bitmap.width),
          h_(bitmap.height),
          t_(t),
          capLo_(m.cap.lower),
          capHi_(m.cap.upper),
          beamLo_(m.beam.lower),
          beamHi_(m.beam.upper),
          capMid_((capLo_ + capHi_) / 2),
          d_(t - capMid_),
          beamThick_(beamHi_ - beamLo_),
          gap_(beamLo_ - capHi_) {}

    std::int64_t pitch() const { return d_; }
    std::int64_t beamThick() const { return beamThick_; }
    // The lintel pitch leaves room for the posts' feet and is more than twice the beam.
    bool plausible(std::int64_t gathered) const {
        return beamHi_ + d_ < h_ && gathered >= d_ / 2 && beamThick_ * 2 < d_;
    }

    std::optional<GateFit> measure() const {
        const std::vector<Run> runs = postRuns();
        for (std::size_t i = 0; i + 1 < runs.size(); ++i)
            if (auto fit = pair(runs[i], runs[i + 1])) return fit;
        return std::nullopt;
    }

private:
    // Step 3: dark, evenly dark pixels through the inner gap and below the lower beam.
    bool postColumn(std::int64_t x) const {
        const std::int16_t* g = greens_.column(x);
        const std::int64_t inset = gap_ / 5;
        int lo = 255, hi = 0;
        const auto even = [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t y = from; y < to; ++y) {
                if (g[y] < 0) return false;
                lo = std::min(lo, int(g[y]));
                hi = std::max(hi, int(g[y]));
                if (hi > 125 || hi - lo > 62) return false;
            }
            return true;
        };
        return even(capHi_ + inset, beamLo_ - inset) && even(beamHi_ + 2, beamHi_ + d_);
    }

    // Step 4: runs of post columns at least a sixth of the pitch wide (3 for a small gate).
    std::vector<Run> postRuns() const {
        const std::int64_t least = d_ < 18 ? 3 : d_ / 6;
        std::vector<Run> runs;
        std::int64_t x = 0;
        while (x < w_) {
            if (!postColumn(x)) {
                ++x;
                continue;
            }
            std::int64_t end = x + 1;
            while (end < w_ && postColumn(end)) ++end;
            if (end - x >= least) runs.push_back({x, end});
            x = end;
        }
        return runs;
    }

    std::int64_t count(std::int64_t from, std::int64_t to, auto&& test) const {
        std::int64_t n = 0;
        for (std::int64_t i = from; i < to; ++i) n += test(i) ? 1 : 0;
        return n;
    }

    // Step 5: two neighbouring posts under one beam, with a strut, sky and lintels between.
    std::optional<GateFit> pair(const Run& a, const Run& b) const {
        const std::int64_t left = a.centre(), right = b.centre();
        const std::int64_t span = right - left;
        if (span < 3 * d_ || span > 8 * d_) return std::nullopt;
        const std::int64_t aw = a.width(), bw = b.width();
        if (3 * std::min(aw, bw) < 2 * std::max(aw, bw)) return std::nullopt;
        const std::int64_t tp =
            std::min(GateFit::tip(bitmap_, t_, left, -1), GateFit::tip(bitmap_, t_, right, +1));
        if (tp < span / 7 || tp > span * 2 / 3) return std::nullopt;
        const std::int64_t mid = (left + right) / 2;
        if (!(a.end < mid && mid < b.start)) return std::nullopt;
        const std::int64_t leftOuter = left - tp, rightOuter = right + tp;
        const std::int64_t width = rightOuter - leftOuter;

        // The central strut joins the beams: dark through four fifths of the gap.
        const auto strut = [&](std::int64_t x) {
            return 5 * count(capHi_, beamLo_, [&](std::int64_t y) { return greens_.dark(x, y); }) >=
                   4 * gap_;
        };
        if (count(mid - d_ / 2, mid + d_ / 2 + 1, strut) < d_ / 5) return std::nullopt;

        // Sky on both sides of the strut and below the beam, between the posts.
        const std::int64_t between = (capHi_ + beamLo_) / 2, below = beamHi_ + 2;
        const auto lightOn = [&](std::int64_t row) {
            return [this, row](std::int64_t x) { return greens_.light(x, row); };
        };
        if (count(a.end, mid, lightOn(between)) < span / 12 ||
            count(mid, b.start, lightOn(between)) < span / 12 ||
            count(a.end, b.start, lightOn(below)) < span / 5)
            return std::nullopt;

        // Both lintels dark along four fifths of each stretch, over and between the posts.
        const auto lintels = [&](std::int64_t x) {
            return greens_.dark(x, t_) && greens_.dark(x, capMid_);
        };
        for (const auto& [from, to] :
             {std::pair{leftOuter, left}, std::pair{left, right}, std::pair{right, rightOuter}})
            if (5 * count(from, to, lintels) < 4 * (to - from)) return std::nullopt;

        // Brass on the top beam over both posts and the strut; its absence rejects nothing.
        const std::int64_t threshold =
            beamThick_ * beamThick_ < 72 ? 3 : beamThick_ * beamThick_ / 24;
        const auto medallion = [&](std::int64_t c) {
            std::int64_t n = 0;
            for (std::int64_t y = capLo_; y < capHi_; ++y)
                for (std::int64_t x = c - d_ / 4; x <= c + d_ / 4; ++x)
                    n += brass(bitmap_, x, y) ? 1 : 0;
            return n >= threshold;
        };
        const bool medallions = medallion(left) && medallion(mid) && medallion(right);

        // The posts stand on their feet well below the beam.
        const std::int64_t limit = std::min(capMid_ + width, h_);
        std::int64_t foot = beamHi_ + d_;
        while (foot < limit && greens_.dark(left, foot) && greens_.dark(right, foot)) ++foot;
        if (foot - beamHi_ <= width / 5) return std::nullopt;

        const std::int64_t side = width / 12, end = width / 24;
        const geo::Rect pixels{{double(leftOuter - side), double(capLo_ - end)},
                               {double(width + 2 * side), double(foot - capLo_ + 2 * end)}};
        const double sx = 1.0 / double(w_), sy = 1.0 / double(h_);
        const geo::Rect bounds = geo::Rect{{pixels.origin.x * sx, pixels.origin.y * sy},
                                           {pixels.size.width * sx, pixels.size.height * sy}}
                                     .intersection({{0, 0}, {1, 1}});
        const double length = double(width);
        GateFit fit(bounds, double(span) / length, double(aw + bw) / (2 * length),
                    double(d_) / length, double(beamThick_) / length,
                    std::max(double(foot - capMid_) / length, 0.55), 0x805E46, true, medallions);
        if (!fit.valid()) return std::nullopt;
        return fit;
    }

    const GateFit::Bitmap& bitmap_;
    const Greens& greens_;
    std::int64_t w_, h_, t_;
    std::int64_t capLo_, capHi_, beamLo_, beamHi_;
    std::int64_t capMid_, d_, beamThick_, gap_;
};

// A dark wooden gate against a bright sky: the rows carrying the most column sections first,
// each measured around the median of its own and its neighbours' sections.
std::optional<GateFit> darkGate(const GateFit::Bitmap& bitmap) {
    const std::int64_t w = bitmap.width, h = bitmap.height;
    const Greens greens(bitmap);
    const auto rows = columnSections(greens, w, h);
    std::vector<std::int64_t> order(static_cast<std::size_t>(h));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
        return rows[std::size_t(a)].size() > rows[std::size_t(b)].size();
    });

    const std::int64_t shortSide = std::min(w, h);
    std::vector<Section> gathered;
    for (const std::int64_t t : order) {
        const auto c = std::int64_t(rows[std::size_t(t)].size());
        // Counts only fall from here on.
        if (shortSide < 160 ? c <= 3 : c < shortSide / 40) break;
        gathered.clear();
        for (std::int64_t r = std::max<std::int64_t>(t - 1, 0); r <= std::min(t + 1, h - 1); ++r)
            gathered.insert(gathered.end(), rows[std::size_t(r)].begin(),
                            rows[std::size_t(r)].end());
        const Candidate candidate(bitmap, greens, t, GateFit::medianSection(gathered));
        if (!candidate.plausible(std::int64_t(gathered.size()))) continue;
        if (auto fit = candidate.measure()) return fit;
    }
    return std::nullopt;
}

}  // namespace

std::optional<GateFit> GateFit::detect(const gfx::Image& photo, std::span<const geo::Rect> avoiding,
                                       bool silhouette) {
    // The long side at most 768 pixels, never enlarged, each side truncated.
    const double scale = std::min(768.0 / double(std::max(photo.width(), photo.height())), 1.0);
    const auto w = std::int64_t(std::trunc(double(photo.width()) * scale));
    const auto h = std::int64_t(std::trunc(double(photo.height()) * scale));
    if (std::min(w, h) < 80) return std::nullopt;
    auto context = gfx::BitmapContext::create(w, h);
    if (!context) return std::nullopt;
    context->draw(photo, 0, 0, double(w), double(h));
    // Top-left unit rectangles cleared outward to whole pixels: rows floor(minY H) up to
    // ceil(maxY H), the same pixels as the rectangle flipped into a bottom-up context.
    for (const geo::Rect& r : avoiding)
        context->clearRect(r.origin.x * double(w), r.origin.y * double(h), r.size.width * double(w),
                           r.size.height * double(h));

    const Bitmap bitmap{context->bytes(), w, h};
    for (const bool sunlit : {false, true})
        if (auto fit = paintedGate(bitmap, sunlit)) return fit;
    if (!silhouette) return std::nullopt;
    return darkGate(bitmap);
}

}  // namespace qv

/*
 * Finds an ice-cream cone or a sundae in a photo by colour alone, and checks, stores and reloads
 * the measured record. Detection draws the photo into a small bitmap, marks its tan pixels and
 * cuts them into connected regions, which are tried in scan order. A wide, low region is measured
 * as a sundae band, another as a scoop over a wafer, and the first record that passes the range
 * check is returned. Region growing erases the labels it visits, so a region is tried once, and
 * the grid of topping labels must be clear again before the next band uses it.
 */
#include "main/keepsakes/dioramas/food/DessertFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/food/DessertDetail.h"
#include "platform/graphics/BitmapContext.h"

namespace qv {

DessertFit::DessertFit(geo::Rect bounds, std::vector<float> profile, float height,
                       std::int64_t cream, std::int64_t wafer, std::vector<Topping> toppings)
    : bounds_(bounds),
      profile_(std::move(profile)),
      height_(height),
      cream_(cream),
      wafer_(wafer),
      toppings_(std::move(toppings)) {}

std::string DessertFit::title() const {
    return toppings_.empty() ? "Ice cream cone" : "Sundae";
}

bool DessertFit::valid() const {
    // The slack absorbs rounding: a cone that reaches the bitmap's last row has top/h + (h −
    // top)/h as its lower edge, which can land just above 1.
    constexpr double edge = 1.000001;
    if (!(bounds_.width() > 0 && bounds_.height() > 0 && bounds_.minX() >= 0 &&
          bounds_.minY() >= 0 && bounds_.maxX() <= edge && bounds_.maxY() <= edge))
        return false;
    if (!fits::isColor(cream_) || !fits::isColor(wafer_)) return false;
    // Toppings alone decide which rules apply, so a record with even one topping is held to the
    // sundae's rules and never to the cone's.
    if (!toppings_.empty()) {
        return profile_.empty() && toppings_.size() >= 3 && toppings_.size() <= 12 &&
               height_ == 0.0f &&
               std::all_of(toppings_.begin(), toppings_.end(), [](const Topping& t) {
                   return std::abs(t.x) <= 0.5f && t.y >= 0.0f && t.y <= 1.0f &&
                          t.radius >= 0.04f && t.radius <= 0.25f && fits::isColor(t.color);
               });
    }
    return height_ >= 0.48f && height_ <= 2.0f && profile_.size() == 12 &&
           std::all_of(profile_.begin(), profile_.end(),
                       [](float width) { return width > 0.0f && width <= 1.0f; });
}

void DessertFit::Topping::encode(json::ObjectWriter& out) const {
    out.field("x", x);
    out.field("y", y);
    out.field("radius", radius);
    out.field("color", color);
}

DessertFit::Topping DessertFit::Topping::decode(const json::ObjectReader& in) {
    Topping t;
    t.x = in.field<float>("x");
    t.y = in.field<float>("y");
    t.radius = in.field<float>("radius");
    t.color = in.field<std::int64_t>("color");
    return t;
}

// The key names must stay equal to those decode() reads, or stored records no longer load.
void DessertFit::encode(json::ObjectWriter& out) const {
    out.field("bounds", bounds_);
    out.field("profile", profile_);
    out.field("height", height_);
    out.field("cream", cream_);
    out.field("wafer", wafer_);
    out.field("toppings", toppings_);
}

DessertFit DessertFit::decode(const json::ObjectReader& in) {
    const auto bounds = in.field<geo::Rect>("bounds");
    auto profile = in.field<std::vector<float>>("profile");
    const auto height = in.field<float>("height");
    const auto cream = in.field<std::int64_t>("cream");
    const auto wafer = in.field<std::int64_t>("wafer");
    auto toppings = in.field<std::vector<Topping>>("toppings");
    return {bounds, std::move(profile), height, cream, wafer, std::move(toppings)};
}

// --- Detection ---

namespace food::detail {

std::vector<int> component(int start, std::span<std::uint8_t> labels, int width) {
    const std::uint8_t label = labels[start];
    if (label == 0) return {};
    const int size = int(labels.size());
    std::vector<int> region{start};
    labels[start] = 0;
    // The list is also the queue: head walks it while new neighbours are appended behind, until
    // nothing is left to visit.
    for (std::size_t head = 0; head < region.size(); ++head) {
        const int p = region[head];
        const int column = p % width;
        // The column test stops wrapping. At width 10, pixel 19 (column 9) has 20 as its right
        // neighbour, but 20 lies in column 0, so the difference of 9 rules it out.
        for (const int q : {p - width, p + width, p - 1, p + 1}) {
            if (q < 0 || q >= size || labels[q] != label || std::abs(q % width - column) > 1)
                continue;
            labels[q] = 0;
            region.push_back(q);
        }
    }
    return region;
}

std::int64_t color(std::span<const int> pixels, std::span<const std::uint8_t> rgba) {
    // Counting instead of sorting: the same order statistic in one pass.
    std::array<std::array<std::size_t, 256>, 3> counts{};
    for (const int p : pixels) {
        for (int c = 0; c < 3; ++c) ++counts[c][rgba[4 * std::size_t(p) + c]];
    }
    // The loop below stops at the first value whose running count exceeds this rank. Six sorted
    // values 10, 20, 30, 40, 50, 60 give rank 4 and so 50. Channels are ranked separately, so the
    // mixed colour need not occur in any pixel.
    const std::size_t rank = 2 * pixels.size() / 3;
    std::int64_t result = 0;
    for (int c = 0; c < 3; ++c) {
        std::size_t seen = 0;
        int value = 0;
        while (value < 255 && (seen += counts[c][value]) <= rank) ++value;
        result = result << 8 | value;
    }
    return result;
}

}  // namespace food::detail

namespace {

using food::detail::color;
using food::detail::component;

// A region of one label and where it lies.
struct Region {
    std::vector<int> pixels;
    // All four are inclusive, hence the + 1 in span() and rows().
    int minX, maxX, top, bottom;
    int span() const { return maxX - minX + 1; }
    int rows() const { return bottom - top + 1; }
    int mid() const { return (minX + maxX) / 2; }
};

// One search over one bitmap. The pixels are only viewed, four bytes each with no padding between
// rows, so the bitmap must outlive the scan.
class Scan {
public:
    Scan(std::span<const std::uint8_t> rgba, int width, int height)
        : rgba_(rgba), w_(width), h_(height), m_(std::min(width, height)) {}

    std::optional<DessertFit> run() {
        std::vector<std::uint8_t> classes = tanClasses();
        toppingLabels_.assign(classes.size(), 0);
        // Sizes scale with the shorter side: at 384 x 288 a region needs more than 829 pixels and
        // a span of at least 72.
        const int least = m_ * m_ / 100;
        for (int u = 0; u < int(classes.size()); ++u) {
            if (classes[u] == 0) continue;
            Region r = region(u, classes);
            if (!(int(r.pixels.size()) > least)) continue;
            const int span = r.span();
            if (span < m_ / 4) continue;
            // A region touching the left or right edge may be cut off, so its width can't be
            // trusted.
            if (r.minX < 1 || r.maxX > w_ - 2) continue;
            if (!(std::abs(r.mid() - w_ / 2) < w_ / 4)) continue;
            const int rows = r.rows();
            // With a span of 100 a band has 13 to 49 rows. The two tests on r.bottom keep sundae()
            // inside the bitmap: the square above the band needs span rows, and the bounds reach
            // span / 2 below it.
            const bool band = rows < span / 2 && rows > span / 8 && r.bottom > span &&
                              r.bottom + span / 2 < h_ && 4 * int(r.pixels.size()) > rows * span;
            // A band whose toppings don't stand is never read as a cone.
            auto fit = band ? sundae(r) : cone(r);
            if (fit) return fit;
        }
        return std::nullopt;
    }

private:
    std::span<const std::uint8_t> rgba_;
    int w_, h_, m_;
    std::vector<std::uint8_t> toppingLabels_;

    int red(int i) const { return rgba_[4 * std::size_t(i)]; }
    int green(int i) const { return rgba_[4 * std::size_t(i) + 1]; }
    int blue(int i) const { return rgba_[4 * std::size_t(i) + 2]; }

    // 0 for no tan, 1 for a darker tan, 2 for a lighter one.
    std::vector<std::uint8_t> tanClasses() const {
        std::vector<std::uint8_t> classes(std::size_t(w_) * h_);
        for (int i = 0; i < int(classes.size()); ++i) {
            const int r = red(i), g = green(i), b = blue(i);
            const int lo = std::min(r, g), hi = std::max(r, g);
            // Blue must stay under three quarters of the lesser of red and green. Then (200, 170,
            // 110) is a lighter tan, since 2000 < 2040, while (200, 160, 110) is too orange. The
            // two tans are separate labels, so they never join in one region.
            if (lo < 13 || 4 * b >= 3 * lo || 4 * g >= 5 * r)
                classes[i] = 0;
            else if (hi <= 109)
                classes[i] = 10 * r < 14 * g ? 1 : 0;
            else
                classes[i] = 10 * r < 12 * g ? 2 : 0;
        }
        return classes;
    }

    // The region of `start`, its first pixel in scan order.
    Region region(int start, std::span<std::uint8_t> labels) const {
        Region r{component(start, labels, w_), w_, -1, start / w_, 0};
        int last = start;
        for (const int p : r.pixels) {
            r.minX = std::min(r.minX, p % w_);
            r.maxX = std::max(r.maxX, p % w_);
            // Rows follow each other in the grid, so the highest index lies in the lowest row.
            last = std::max(last, p);
        }
        r.bottom = last / w_;
        return r;
    }

    // 0 none, 1 cream, 2 pale fruit, 3 red fruit, 4 chocolate.
    int toppingLabel(int i) const {
        const int r = red(i), g = green(i), b = blue(i);
        // The order matters: bright pixels are settled here and never reach the red test. Red
        // values from 145 to 170 fall between the later ranges and give 0.
        if (r >= 221 && g >= 181) return b < 136 ? 2 : 1;
        if (r >= 171) return r <= 245 && g >= 51 && 2 * b < g && (3 * g) / 2 < r ? 3 : 0;
        if (r >= 36 && r <= 144) return g < 85 && 3 * g < 2 * r ? 4 : 0;
        return 0;
    }

    // Toppings in the span x span square standing on the band's bottom row.
    std::optional<DessertFit> sundae(const Region& band) {
        const int span = band.span(), mid = band.mid(), bottom = band.bottom;
        const int y0 = bottom - span;
        for (int y = y0; y < bottom; ++y) {
            for (int x = band.minX; x <= band.maxX; ++x)
                toppingLabels_[y * w_ + x] = std::uint8_t(toppingLabel(y * w_ + x));
        }
        const int least = span * span / 160;
        // With a span of 100, a topping's centre must lie at least 10 rows above the band's bottom
        // row.
        const int limit = bottom - span / 5 + span / 10;
        int sundaeTop = bottom - span / 5;
        std::vector<DessertFit::Topping> toppings;
        for (int y = y0; y < bottom; ++y) {
            for (int x = band.minX; x <= band.maxX; ++x) {
                const int v = y * w_ + x;
                if (toppingLabels_[v] == 0) continue;
                const Region d = region(v, toppingLabels_);
                if (!(int(d.pixels.size()) > least)) continue;
                const int w2 = d.span(), h2 = d.rows();
                const int big = std::max(w2, h2), small = std::min(w2, h2);
                // No side over half the span also keeps the radius below within the 0.25 that
                // valid() allows.
                if (!(2 * big <= span && big <= 2 * small && 4 * int(d.pixels.size()) > w2 * h2))
                    continue;
                const int cy = (d.top + d.bottom) / 2;
                if (cy > limit) continue;
                // Half the mean of the two sides, over the span: a 20 x 16 topping on a span of
                // 100 gives 36 / 400 = 0.09. One that is too small is dropped here, as it would
                // otherwise make valid() refuse the whole record.
                const float radius = float(w2 + h2) / float(4 * span);
                if (!(radius >= 0.04f)) continue;
                // Doubled terms keep the half pixel: columns 20 to 39 over a band from 10 to 109
                // (mid 59) give (59 − 118) / 200 = −0.295.
                toppings.push_back({.x = float(d.minX + d.maxX - 2 * mid) / float(2 * span),
                                    .y = float(bottom - cy) / float(span),
                                    .radius = radius,
                                    .color = color(d.pixels, rgba_)});
                sundaeTop = std::min(sundaeTop, d.top);
            }
        }
        // Only the square was labelled; leave the grid clear for the next band.
        for (int y = y0; y < bottom; ++y)
            std::fill_n(toppingLabels_.begin() + y * w_ + band.minX, span, 0);

        const auto any = [&](auto test) {
            return std::any_of(toppings.begin(), toppings.end(), test);
        };
        // Toppings must lie on both sides and one must stand high. Two could meet all three tests;
        // the count of 3 to 12 is left to valid().
        if (!any([](const auto& t) { return t.x < -0.1f; }) ||
            !any([](const auto& t) { return t.x > 0.1f; }) ||
            !any([](const auto& t) { return t.y > 0.4f; }))
            return std::nullopt;
        DessertFit fit({{double(band.minX) / w_, double(sundaeTop) / h_},
                        {double(span) / w_, double(bottom + span / 2 - sundaeTop) / h_}},
                       {}, 0, color(band.pixels, rgba_), 0, std::move(toppings));
        if (!fit.valid()) return std::nullopt;
        return fit;
    }

    // A scoop: twelve widths top to bottom, a rounded top, over a wafer-coloured cone.
    std::optional<DessertFit> cone(const Region& scoop) const {
        const int span = scoop.span(), rows = scoop.rows(), top = scoop.top;
        const int bottom = scoop.bottom, count = int(scoop.pixels.size());
        // Rounding down span / 2 lets the ratio sink to 12 / 25 = 0.48 at worst, just the lower
        // limit in valid(). The last test keeps the wafer window inside the bitmap.
        if (!(top >= 1 && rows >= 12 && rows >= span / 2 && rows <= 2 * span &&
              5 * count > 2 * rows * span && bottom + span / 6 < h_))
            return std::nullopt;

        // Each band holds a row, since rows ≥ 12 and the region is connected.
        std::array<std::vector<int>, 12> columns;
        // Of 30 rows, 0 to 2 go to band 0, row 3 to band 1 and row 29 to band 11.
        for (const int p : scoop.pixels) columns[((p / w_ - top) * 12) / rows].push_back(p % w_);
        std::vector<float> profile;
        for (std::vector<int>& band : columns) {
            std::sort(band.begin(), band.end());
            // Drops a thirtieth of the pixels at each end, so a few stray ones don't widen the
            // band: 300 pixels lose 10 a side, fewer than 30 lose none.
            const std::size_t n = band.size(), q = n / 30;
            profile.push_back(float(band[n - 1 - q] - band[q] + 1) / float(span));
        }
        const float widest = *std::max_element(profile.begin(), profile.end());
        // The top band must be clearly narrower than the widest and the tenth still over half of
        // it. With a widest of 0.95 the limits are 0.646 and 0.475.
        if (!(widest > 0.72f && profile[0] < 0.68f * widest && profile[9] > 0.5f * widest))
            return std::nullopt;

        const int s6 = span / 6, mid = scoop.mid();
        std::vector<int> wafer;
        for (int y = bottom + 1; y <= bottom + s6; ++y) {
            for (int x = mid - s6; x <= mid + s6; ++x) {
                const int i = y * w_ + x;
                const int r = red(i), g = green(i), b = blue(i);
                // Red above 1.2 times green is just what the lighter tan excludes, so no such
                // scoop pixel passes as wafer.
                if (6 * g < 5 * r && r <= 3 * g && 4 * b + 12 < 3 * g) wafer.push_back(i);
            }
        }
        // More than half of the window must match: a span of 90 gives 15 rows of 31 columns, so at
        // least 233 of 465 pixels. This also ensures that color() gets a list that isn't empty.
        if (!(2 * int(wafer.size()) > s6 * (2 * s6 + 1))) return std::nullopt;

        // The cone itself isn't traced; the bounds simply reach one span below the scoop, or to
        // the bitmap's end.
        DessertFit fit({{double(scoop.minX) / w_, double(top) / h_},
                        {double(span) / w_, double(std::min(bottom + span, h_) - top) / h_}},
                       std::move(profile), float(rows) / float(span), color(scoop.pixels, rgba_),
                       color(wafer, rgba_), {});
        if (!fit.valid()) return std::nullopt;
        return fit;
    }
};

}  // namespace

std::optional<DessertFit> DessertFit::detect(const gfx::Image& photo) {
    const std::int64_t w0 = photo.width(), h0 = photo.height();
    if (w0 <= 0 || h0 <= 0) return std::nullopt;
    // Never enlarges: 1536 x 1024 becomes 384 x 256, and a smaller photo keeps its size. The
    // bounds are fractions, so they hold for the full photo too.
    const double scale = std::min(384.0 / double(std::max(w0, h0)), 1.0);
    const int width = int(std::trunc(double(w0) * scale));
    const int height = int(std::trunc(double(h0) * scale));
    // Long strips drop out here as well: 3072 x 400 shrinks to 384 x 50.
    if (std::min(width, height) < 60) return std::nullopt;
    auto bitmap = gfx::BitmapContext::create(width, height);
    if (!bitmap) return std::nullopt;
    bitmap->draw(photo, 0, 0, width, height);
    return Scan(bitmap->bytes(), width, height).run();
}

}  // namespace qv

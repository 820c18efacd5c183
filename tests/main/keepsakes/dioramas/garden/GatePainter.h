#pragma once

// Painted gates drawn into RGBA bitmaps for the gate search's tests.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/garden/GateFit.h"

namespace qv::test {

using Rgba = std::array<std::uint8_t, 4>;

constexpr Rgba ground{128, 128, 128, 255};
// Red in any light, and the light orange of sunlit paint that only the sunlit test passes.
constexpr Rgba shadedPaint{190, 50, 40, 255};
constexpr Rgba sunlitPaint{230, 150, 110, 255};

// Half-open ranges of columns or rows.
struct Span {
    std::int64_t begin, end;
};

// A gate as rectangles of the picture before it is slanted. The strut fills the gap between
// the two beams; the posts run from the top beam down to `footEnd`, through the lower beam.
struct GateLayout {
    Span topBeam, topRows;
    Span lowerBeam, lowerRows;
    Span strut;
    Span leftPost, rightPost;
    std::int64_t footEnd;

    // The same gate `rows` lower down.
    GateLayout moved(std::int64_t rows) const {
        const auto down = [rows](Span s) { return Span{s.begin + rows, s.end + rows}; };
        return {topBeam, down(topRows), lowerBeam, down(lowerRows),
                strut,   leftPost,      rightPost, footEnd + rows};
    }

    // 640 x 480. The lower beam's 412 columns give the run 120 ... 519 (span 400) after its
    // 6-pixel ends are left out; top beam row 194 and lower beam middle row 254 make pitch
    // 60 / 400, the posts' column sums 400 and 880 spacing 480 / 800.
    static GateLayout large() {
        return {.topBeam = {80, 560},
                .topRows = {194, 204},
                .lowerBeam = {114, 526},
                .lowerRows = {250, 260},
                .strut = {308, 332},
                .leftPost = {188, 212},
                .rightPost = {428, 452},
                .footEnd = 460};
    }
    // 320 x 240 with span 160 (164 columns less 2 at each end) and 4-row beams.
    static GateLayout medium() {
        return {.topBeam = {60, 260},
                .topRows = {97, 101},
                .lowerBeam = {78, 242},
                .lowerRows = {120, 124},
                .strut = {155, 165},
                .leftPost = {110, 112},
                .rightPost = {206, 208},
                .footEnd = 220};
    }
    // 160 x 120 with span 56 (nothing left out below 60 pixels) and 2-row beams.
    static GateLayout small() {
        return {.topBeam = {44, 116},
                .topRows = {62, 64},
                .lowerBeam = {52, 108},
                .lowerRows = {70, 72},
                .strut = {78, 82},
                .leftPost = {60, 64},
                .rightPost = {96, 100},
                .footEnd = 110};
    }
};

// A grey picture to draw gates on. Drawing may be slanted like the search's rows: the point
// (x, y) of the upright drawing lands on (x, y + ((x - W / 2) slant) / 40).
class GatePicture {
public:
    GatePicture(std::int64_t width, std::int64_t height)
        : width_(width), height_(height), bytes_(std::size_t(4 * width * height)) {
        for (std::size_t i = 0; i < bytes_.size(); i += 4)
            std::copy(ground.begin(), ground.end(), bytes_.begin() + std::ptrdiff_t(i));
    }

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }

    void set(std::int64_t x, std::int64_t y, const Rgba& color) {
        if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
        std::copy(color.begin(), color.end(),
                  bytes_.begin() + std::ptrdiff_t(4 * (y * width_ + x)));
    }
    Rgba at(std::int64_t x, std::int64_t y) const {
        const auto* p = bytes_.data() + 4 * (y * width_ + x);
        return {p[0], p[1], p[2], p[3]};
    }

    void fill(Span columns, Span rows, const Rgba& color, std::int64_t slant = 0) {
        for (std::int64_t x = columns.begin; x < columns.end; ++x) {
            const std::int64_t offset = ((x - width_ / 2) * slant) / 40;
            for (std::int64_t y = rows.begin; y < rows.end; ++y) set(x, y + offset, color);
        }
    }
    // An upright rectangle cleared to transparent, as the detector clears what it avoids.
    void clear(Span columns, Span rows) {
        for (std::int64_t x = columns.begin; x < columns.end; ++x)
            for (std::int64_t y = rows.begin; y < rows.end; ++y) set(x, y, {0, 0, 0, 0});
    }

    void drawGate(const GateLayout& g, const Rgba& paint = shadedPaint, std::int64_t slant = 0) {
        fill(g.topBeam, g.topRows, paint, slant);
        fill(g.lowerBeam, g.lowerRows, paint, slant);
        fill(g.strut, {g.topRows.end, g.lowerRows.begin}, paint, slant);
        for (const Span& post : {g.leftPost, g.rightPost})
            fill(post, {g.topRows.end, g.footEnd}, paint, slant);
    }

    GateFit::Bitmap bitmap() const { return {bytes_, width_, height_}; }

    // The search as the detector runs it on one pass: the red pixels, then the search.
    std::optional<GateFit> search(bool occluded, bool sunlit = false) const {
        const GateFit::Bitmap b = bitmap();
        return GateFit::search(b, GateFit::redPixels(b, sunlit), sunlit, occluded);
    }

private:
    std::int64_t width_, height_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qv::test

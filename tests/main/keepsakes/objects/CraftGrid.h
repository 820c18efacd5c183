#pragma once

// Drawn cut-out grids for the craft and statue tests: opaque runs of plain colours on a clear
// ground, shaped to sit on either side of a fit's thresholds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "main/keepsakes/objects/CraftDetail.h"
#include "main/core/SubjectPixels.h"

namespace qv::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

class DrawnGrid {
public:
    DrawnGrid(std::int64_t width, std::int64_t height)
        : width_(width), height_(height), rgba_(std::size_t(4 * width * height), 0) {}

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }

    void set(std::int64_t x, std::int64_t y, Rgb c) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        std::uint8_t* p = &rgba_[std::size_t(4 * (y * width_ + x))];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
    // Columns x0 … x1 − 1 of row y.
    void run(std::int64_t y, std::int64_t x0, std::int64_t x1, Rgb c) {
        for (std::int64_t x = x0; x < x1; ++x) set(x, y, c);
    }
    // Columns x0 … x1 − 1 of row y made clear (all four bytes 0).
    void clear(std::int64_t y, std::int64_t x0, std::int64_t x1) {
        for (std::int64_t x = std::max<std::int64_t>(x0, 0); x < std::min(x1, width_); ++x) {
            std::fill_n(&rgba_[std::size_t(4 * (y * width_ + x))], 4, std::uint8_t(0));
        }
    }
    // `count` pixels centred in row y (the odd pixel to the right).
    void centred(std::int64_t y, std::int64_t count, Rgb c) {
        run(y, (width_ - count) / 2, (width_ - count) / 2 + count, c);
    }

    SubjectPixels pixels(std::optional<SubjectPixels::Form> form = std::nullopt) const {
        return SubjectPixels{width_, height_, rgba_, form, std::nullopt};
    }

private:
    std::int64_t width_, height_;
    std::vector<std::uint8_t> rgba_;
};

inline constexpr Rgb glazeWhite{236, 234, 228};
inline constexpr Rgb wickerBrown{150, 108, 58};
inline constexpr Rgb basketWood{193, 138, 86};  // a steamer's rim colour
inline constexpr Rgb dumpling{240, 230, 200};   // a steamer's food colour
inline constexpr Rgb ironGrey{70, 70, 72};      // a griddle's rim colour, also dark
inline constexpr Rgb seared{200, 120, 60};      // a griddle's food colour
inline constexpr Rgb charred{40, 35, 30};       // dark, not food

// A cup seen from the side: a narrower top above the first full-width row `rim`, full width
// down past the middle, then a sleeve tapering to a foot 3/5 as wide.
inline DrawnGrid cupGrid(std::int64_t w, std::int64_t h, std::int64_t rim) {
    DrawnGrid grid(w, h);
    const std::int64_t narrow = (3 * w) / 5, waist = h / 2 + 1;
    for (std::int64_t y = 0; y < h; ++y) {
        if (y < rim) {
            grid.centred(y, narrow, glazeWhite);
        } else if (y <= waist) {
            grid.centred(y, w, glazeWhite);
        } else {
            const double t = double(y - waist) / double(h - 1 - waist);
            grid.centred(y, std::int64_t(std::lround(w - t * (w - narrow))), wickerBrown);
        }
    }
    return grid;
}

// An A-frame board: `header` full-width rows above a body 3/4 as wide.
inline DrawnGrid boardGrid(std::int64_t w, std::int64_t h, std::int64_t header) {
    DrawnGrid grid(w, h);
    for (std::int64_t y = 0; y < h; ++y) {
        grid.centred(y, y < header ? w : (3 * w) / 4, y < header ? Rgb{200, 40, 40} : glazeWhite);
    }
    return grid;
}

// A bright triangle with its apex in the middle of row 0, widening to 2·halfBase + 1 pixels in
// the last row. Symmetric, so its axis is exactly vertical.
inline DrawnGrid paneGrid(std::int64_t w, std::int64_t h, std::int64_t halfBase) {
    DrawnGrid grid(w, h);
    for (std::int64_t y = 0; y < h; ++y) {
        const auto half = std::int64_t(std::lround(double(halfBase) * double(y) / double(h - 1)));
        grid.run(y, w / 2 - half, w / 2 + half + 1, Rgb{210, 150, 60});
    }
    return grid;
}

// A tray seen from the front and above. Rows 0 and 1 are full width; row 2 (the back row the
// fit reads) holds `backRun` pixels, widening evenly to `frontRun` at the front row the fit
// reads, and staying that wide below. The whole tray is rim-coloured; then the inside samples
// of the colour census are painted: the first `dark` of them dark, the rest food.
struct TraySpec {
    std::int64_t w, h;
    bool wood;
    std::int64_t backRun = -1, frontRun = -1;  // −1: full width
    int dark = 0;
};

inline DrawnGrid trayGrid(const TraySpec& spec) {
    const std::int64_t w = spec.w, h = spec.h;
    const std::int64_t backRun = spec.backRun < 0 ? w : spec.backRun;
    const std::int64_t frontRun = spec.frontRun < 0 ? w : spec.frontRun;
    // The fit's band runs over every row; a basket's opening is its upper two thirds.
    const std::int64_t bottom = spec.wood ? (2 * (h - 1)) / 3 : h - 1;
    const std::int64_t backRow = 2, frontRow = bottom - 2;
    const Rgb rim = spec.wood ? basketWood : ironGrey;
    DrawnGrid grid(w, h);
    for (std::int64_t y = 0; y < h; ++y) {
        std::int64_t run = frontRun;
        if (y < backRow) run = w;
        if (y >= backRow && y < frontRow) {
            const double t = double(y - backRow) / double(frontRow - backRow);
            run = std::lround(double(backRun) + t * double(frontRun - backRun));
        }
        grid.centred(y, run, rim);
    }
    CraftSculpture::detail::Tray tray;
    tray.pixels = grid.pixels();
    tray.back = geo::Rect{{double((w - backRun) / 2), double(backRow)}, {double(backRun), 1}};
    tray.front = geo::Rect{{double((w - frontRun) / 2), double(frontRow)}, {double(frontRun), 1}};
    int painted = 0;
    for (int i = 3; i <= 17; ++i) {
        for (int j = 3; j <= 17; ++j) {
            const geo::Vec2f p = tray.project(float(j) / 20, float(i) / 20);
            const Rgb food = spec.wood ? dumpling : seared;
            grid.set(std::int64_t(p.x * float(w)), std::int64_t(p.y * float(h)),
                     painted++ < spec.dark ? charred : food);
        }
    }
    return grid;
}

}  // namespace qv::test

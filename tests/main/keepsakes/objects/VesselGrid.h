#pragma once

// Drawn cut-out grids for the bottle, can, dish and food tests: plain shapes on a clear ground,
// with bottles drawn by their sections along a (possibly leaning) axis.

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"

namespace qv::test::vessel {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

inline constexpr Rgb white{235, 235, 235};
inline constexpr Rgb glass{60, 66, 58};  // dark and nearly grey: neither bright nor colourful
inline constexpr Rgb labelRed{200, 40, 40};
inline constexpr Rgb labelYellow{230, 200, 40};

class Grid {
public:
    Grid(std::int64_t width, std::int64_t height)
        : width(width), height(height), rgba(std::size_t(4 * width * height), 0) {}

    // Stores the colour premultiplied by `alpha`; outside the grid nothing happens.
    void set(std::int64_t x, std::int64_t y, Rgb c, std::uint8_t alpha = 255) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgba[std::size_t(4 * (y * width + x))];
        auto pre = [alpha](std::uint8_t v) { return std::uint8_t(v * alpha / 255); };
        p[0] = pre(c.r), p[1] = pre(c.g), p[2] = pre(c.b), p[3] = alpha;
    }
    // The half-open box x0 … x1 − 1, y0 … y1 − 1.
    void fill(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Rgb c,
              std::uint8_t alpha = 255) {
        for (std::int64_t y = y0; y < y1; ++y) {
            for (std::int64_t x = x0; x < x1; ++x) set(x, y, c, alpha);
        }
    }
    void clear(std::int64_t x, std::int64_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            for (int k = 0; k < 4; ++k) rgba[std::size_t(4 * (y * width + x) + k)] = 0;
        }
    }

    SubjectPixels pixels(std::optional<SubjectPixels::Form> form = std::nullopt,
                         std::optional<bool> deepBowl = std::nullopt) const {
        return SubjectPixels{width, height, rgba, form, deepBowl};
    }
    gfx::Image image() const { return *gfx::Image::fromRGBA(rgba, width, height); }

    std::int64_t width, height;
    std::vector<std::uint8_t> rgba;
};

// A bottle photographed standing on its cap: from its bottom (the cap's lower edge) up, a cap,
// a narrower neck, a shoulder widening to the body, and the body up to `length`. Sections are
// measured along the bottle's axis, which leans `angle` radians to the right of straight up.
struct Bottle {
    double x = 25;   // middle of the cap's lower edge
    double y = 145;  // grid row of that edge
    double angle = 0;
    double capWidth = 10, capHeight = 12;
    double neckWidth = 8, neckHeight = 14, shoulderHeight = 16;
    double bodyWidth = 34, length = 140;
    // Bands of rows from the bottom, first … last − 1, printed with red and yellow stripes 3
    // rows high.
    std::vector<std::pair<double, double>> labels{{70.0, 110.0}};
    Rgb cap = white;

    double halfWidth(double a) const {
        if (a < capHeight) return capWidth / 2;
        if (a < capHeight + neckHeight) return neckWidth / 2;
        if (a < capHeight + neckHeight + shoulderHeight) {
            const double t = (a - capHeight - neckHeight) / shoulderHeight;
            return (neckWidth + (bodyWidth - neckWidth) * t) / 2;
        }
        return bodyWidth / 2;
    }
    Rgb color(double a) const {
        if (a < capHeight) return cap;
        for (const auto& [first, last] : labels) {
            if (a >= first && a < last) return int((a - first) / 3) % 2 ? labelYellow : labelRed;
        }
        return glass;
    }

    void draw(Grid& grid) const {
        const double ux = std::sin(angle), uy = -std::cos(angle);
        for (std::int64_t py = 0; py < grid.height; ++py) {
            for (std::int64_t px = 0; px < grid.width; ++px) {
                const double dx = double(px) + 0.5 - x, dy = double(py) + 0.5 - y;
                const double a = dx * ux + dy * uy, c = dx * uy - dy * ux;
                if (a >= 0 && a < length && std::abs(c) < halfWidth(a)) {
                    grid.set(px, py, color(a));
                }
            }
        }
    }
};

}  // namespace qv::test::vessel

#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"

namespace qv::test {

using Rgba = std::array<std::uint8_t, 4>;
inline constexpr Rgba clear{0, 0, 0, 0};

// A w × h grid painted pixel by pixel from the pixel's centre.
inline SubjectPixels drawnGrid(std::int64_t w, std::int64_t h,
                               const std::function<Rgba(double x, double y)>& paint) {
    SubjectPixels grid{w, h, {}, std::nullopt, std::nullopt};
    grid.rgba.reserve(std::size_t(4 * w * h));
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            const Rgba px = paint(double(x) + 0.5, double(y) + 0.5);
            grid.rgba.insert(grid.rgba.end(), px.begin(), px.end());
        }
    return grid;
}

inline gfx::Image imageOf(const SubjectPixels& grid) {
    return *gfx::Image::fromRGBA(grid.rgba, grid.width, grid.height);
}

// Whether (x, y) lies inside the superellipse of exponent n with centre (cx, cy), full axes
// (w, h), turned by `degrees` (the turn of a DishFit, in the top-left frame).
inline bool inOutline(double x, double y, double cx, double cy, double w, double h, int n,
                      double degrees = 0) {
    const double a = -degrees * std::numbers::pi / 180;
    const double dx = x - cx, dy = y - cy;
    const double u = dx * std::cos(a) - dy * std::sin(a), v = dx * std::sin(a) + dy * std::cos(a);
    return std::pow(std::abs(2 * u / w), n) + std::pow(std::abs(2 * v / h), n) <= 1;
}

// A tray w × h turned by `degrees` in the grid of its turned box, `margin` pixels wider on
// every side: a plain beige floor with a brown rim 4 pixels wide and square corners. Two crumbs
// (3 × 3 pixels) lie in the grid's top left and bottom right corners, so the cut-out's box
// reaches as far as the fitted outline's turned box (which may stand out of the grid by 1 pixel
// at most) without touching the tray.
inline SubjectPixels turnedTray(double w, double h, double degrees, double margin = 0) {
    const double a = degrees * std::numbers::pi / 180;
    const auto gw =
        std::int64_t(std::ceil(std::abs(w * std::cos(a)) + std::abs(h * std::sin(a)) + 2 * margin));
    const auto gh =
        std::int64_t(std::ceil(std::abs(w * std::sin(a)) + std::abs(h * std::cos(a)) + 2 * margin));
    return drawnGrid(gw, gh, [&](double x, double y) -> Rgba {
        const double cx = double(gw) / 2, cy = double(gh) / 2;
        if ((x < 3 && y < 3) || (x > double(gw) - 3 && y > double(gh) - 3))
            return {90, 80, 70, 255};
        if (!inOutline(x, y, cx, cy, w, h, 1000, degrees)) return clear;
        if (!inOutline(x, y, cx, cy, w - 8, h - 8, 1000, degrees)) return {120, 70, 40, 255};
        return {220, 200, 160, 255};
    });
}

// A white plate with a grey well, square to the camera, filling its w × h grid.
inline SubjectPixels plate(std::int64_t w, std::int64_t h) {
    return drawnGrid(w, h, [&](double x, double y) -> Rgba {
        const double cx = double(w) / 2, cy = double(h) / 2;
        if (!inOutline(x, y, cx, cy, double(w), double(h), 2)) return clear;
        if (inOutline(x, y, cx, cy, 0.6 * double(w), 0.6 * double(h), 2))
            return {170, 170, 160, 255};
        return {240, 240, 235, 255};
    });
}

}  // namespace qv::test

#pragma once

// Drawn cut-out grids of towers and crane barges for the tower, barge and dispatch tests (and
// the snapshot fixtures of the same shapes): plain colours, every pixel clear or opaque.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/main/keepsakes/objects/VesselGrid.h"

namespace qv::test::landmark {

using vessel::Grid;
using vessel::Rgb;

inline constexpr Rgb glass{40, 70, 110};
inline constexpr Rgb frame{140, 160, 180};
inline constexpr Rgb bronze{70, 60, 50};

// A glass tower front: `crown` rows of a dark crown band on top, then a grid of windows
// `window` columns wide every `bay` columns and `glassRows` rows high every `floor` rows. The
// window columns drift sideways by (y − cy)·lean/30 pixels in row y (integer division, as the
// fit's shears), cy being the middle of the rows the fit samples. `notch` clears that many
// columns on each side of the top H/10 rows, so the tower is no longer a solid block.
struct TowerSpec {
    std::int64_t W = 100, H = 192;
    std::int64_t bay = 10, window = 7;
    std::int64_t floor = 8, glassRows = 5;
    std::int64_t crown = 24;
    std::int64_t lean = 0;
    std::int64_t notch = 0;
    Rgb frameColor = frame;
};

inline Grid towerGrid(const TowerSpec& s) {
    Grid grid(s.W, s.H);
    const std::int64_t cy = ((3 * s.H) / 5 + s.H / 5) / 2;
    for (std::int64_t y = 0; y < s.H; ++y) {
        for (std::int64_t x = 0; x < s.W; ++x) {
            if (y < s.H / 10 && (x < s.notch || x >= s.W - s.notch)) continue;
            if (y < s.crown) {
                grid.set(x, y, bronze);
                continue;
            }
            const std::int64_t column = x - (y - cy) * s.lean / 30;
            const bool pane = ((column % s.bay) + s.bay) % s.bay < s.window &&
                              (y - s.crown) % s.floor < s.glassRows;
            grid.set(x, y, pane ? glass : s.frameColor);
        }
    }
    return grid;
}

inline constexpr Rgb hullRed{150, 50, 40};
inline constexpr Rgb craneYellow{230, 180, 40};
inline constexpr Rgb cabinWhite{240, 235, 220};

// A crane barge seen from the side, 192 × 100 unless changed: a hull from column 0 to
// `hullEnd` in rows `hullTop` and below (narrowing under its top 13 rows), a cabin and a crane
// house on deck, a lower boom rising to a knuckle at `elbowX`, an upper boom up to the top row
// at `topX`, and a thin lattice jib reaching left to (`jibX`, `jibY`) with a hoist line and a
// hook below it.
struct BargeSpec {
    std::int64_t W = 192, H = 100;
    std::int64_t hullTop = 78, hullEnd = 150;
    double elbowX = 187, topX = 120, topY = 2;
    double jibX = 30, jibY = 18;
    bool jib = true;
};

// Whether the pixel centre of (x, y) lies within width/2 of the segment a–b.
inline bool onSegment(std::int64_t x, std::int64_t y, double ax, double ay, double bx, double by,
                      double width) {
    const double px = double(x) + 0.5, py = double(y) + 0.5;
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy)) <= width / 2;
}

inline Grid bargeGrid(const BargeSpec& s) {
    Grid grid(s.W, s.H);
    for (std::int64_t y = s.hullTop; y < s.H; ++y) {
        const std::int64_t below = std::max<std::int64_t>(0, y - (s.hullTop + 12));
        grid.fill(2 * below, y, s.hullEnd + 1 - below, y + 1, hullRed);
    }
    grid.fill(15, 68, 51, s.hullTop, cabinWhite);
    grid.fill(98, 55, 117, s.hullTop, craneYellow);
    grid.fill(std::int64_t(s.elbowX) - 5, 33, std::int64_t(s.elbowX) + 5, 44, craneYellow);
    for (std::int64_t y = 0; y < s.hullTop; ++y) {
        for (std::int64_t x = 0; x < s.W; ++x) {
            const bool boom = onSegment(x, y, 107, 55, s.elbowX - 4, 38, 6) ||
                              onSegment(x, y, s.elbowX - 4, 37, s.topX, s.topY, 5);
            const bool jib = s.jib && (onSegment(x, y, 100, 57, s.jibX, s.jibY, 3) ||
                                       onSegment(x, y, s.jibX, s.jibY, s.jibX, 41, 1.2));
            if (boom || jib) grid.set(x, y, craneYellow);
        }
    }
    if (s.jib) grid.fill(std::int64_t(s.jibX) - 2, 40, std::int64_t(s.jibX) + 3, 45, hullRed);
    return grid;
}

inline constexpr Rgb lacquer{180, 40, 30};
inline constexpr Rgb slate{60, 65, 80};
inline constexpr Rgb gilt{220, 170, 60};

// A pagoda seen from the front, W wide: a spire `spire` rows high and `spireWidth` wide, then
// the storeys from the top, each a roof widening over `roofRows` rows to its eave (the last roof
// row) and a body half the eave's width. The bottom eave spans the width; each storey up is
// `shrink` columns narrower on each side. `heights` (top storey first) overrides the storeys'
// heights; the grid is as high as its parts.
struct PagodaSpec {
    std::int64_t W = 100;
    std::int64_t tiers = 5;
    std::int64_t spire = 30, spireWidth = 4;
    std::int64_t roofRows = 10, storey = 26;
    std::int64_t shrink = 3;
    std::vector<std::int64_t> heights = {};
    Rgb body = lacquer;
};

inline Grid pagodaGrid(const PagodaSpec& s) {
    std::vector<std::int64_t> heights = s.heights;
    if (heights.empty()) heights.assign(std::size_t(s.tiers), s.storey);
    std::int64_t H = s.spire;
    for (const std::int64_t h : heights) H += h;
    Grid grid(s.W, H);
    auto centred = [&](std::int64_t y, std::int64_t width, Rgb c) {
        grid.fill((s.W - width) / 2, y, (s.W - width) / 2 + width, y + 1, c);
    };
    for (std::int64_t y = 0; y < s.spire; ++y) centred(y, s.spireWidth, gilt);
    std::int64_t top = s.spire;
    const auto n = std::int64_t(heights.size());
    for (std::int64_t t = 0; t < n; ++t) {
        const std::int64_t eave = s.W - 2 * s.shrink * (n - 1 - t), body = eave / 2;
        for (std::int64_t r = 0; r < heights[std::size_t(t)]; ++r) {
            if (r < s.roofRows) {
                centred(top + r, body + (eave - body) * (r + 1) / s.roofRows, slate);
            } else {
                centred(top + r, body, s.body);
            }
        }
        top += heights[std::size_t(t)];
    }
    return grid;
}

}  // namespace qv::test::landmark

#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry/Rect.h"

// The range tests and the cell-to-photo step that the fit records of several families share.
namespace qv::fits {

// A 0xRRGGBB colour, compared as unsigned so that a negative value is none.
constexpr bool isColor(std::int64_t color) {
    return static_cast<std::uint64_t>(color) <= 0xFFFFFF;
}

// lo <= value <= hi; NaN fails.
constexpr bool within(double value, double lo, double hi) {
    return value >= lo && value <= hi;
}

// Absent, or within lo...hi.
constexpr bool absentOrWithin(const std::optional<double>& value, double lo, double hi) {
    return !value || within(*value, lo, hi);
}

// Positive width and height, inside the unit square with its edges (NaN fails).
inline bool isUnitRegion(const geo::Rect& bounds) {
    return bounds.width() > 0 && bounds.height() > 0 && geo::Rect{{0, 0}, {1, 1}}.contains(bounds);
}

// A rectangle of survey cells in the photo's unit square: every coordinate multiplied by 1/96.
inline geo::Rect unitFromCells(const geo::Rect& cells) {
    constexpr double scale = 1.0 / 96;
    return {{cells.origin.x * scale, cells.origin.y * scale},
            {cells.size.width * scale, cells.size.height * scale}};
}

}  // namespace qv::fits

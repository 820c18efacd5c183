#pragma once

#include <cstdint>

#include "main/scene/SceneSurvey.h"
#include "platform/geometry/Rect.h"

// Range checks and the cell-to-photo step the food records share.
namespace qv::food {

// A 0xRRGGBB colour; negative values are none.
constexpr bool isColor(std::int64_t color) {
    return color >= 0 && color <= 0xFFFFFF;
}

// Positive width and height, inside the unit square with its edges (NaN fails).
inline bool isUnitRegion(const geo::Rect& bounds) {
    return bounds.width() > 0 && bounds.height() > 0 && geo::Rect{{0, 0}, {1, 1}}.contains(bounds);
}

// A rectangle of survey cells clipped to the grid, in the photo's unit square.
inline geo::Rect surveyToUnit(const geo::Rect& cells) {
    constexpr double n = SceneSurvey::side;
    const geo::Rect r = cells.intersection({{0, 0}, {n, n}});
    return {{r.minX() / n, r.minY() / n}, {r.width() / n, r.height() / n}};
}

}  // namespace qv::food

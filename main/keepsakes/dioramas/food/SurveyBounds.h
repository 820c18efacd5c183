#pragma once

#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Rect.h"

namespace qv::food {

// The survey grid in cells.
inline const geo::Rect surveyGrid{{0, 0}, {SceneSurvey::side, SceneSurvey::side}};

// A rectangle of survey cells clipped to the grid, each coordinate divided by 96: where the
// meal and the platter lie in the photo's unit square.
inline geo::Rect clippedToUnit(const geo::Rect& cells) {
    constexpr double n = SceneSurvey::side;
    const geo::Rect r = cells.intersection(surveyGrid);
    return {{r.minX() / n, r.minY() / n}, {r.width() / n, r.height() / n}};
}

}  // namespace qv::food

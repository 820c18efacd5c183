#pragma once

// What the street readings' tests share besides the survey painter: records printed as their
// JSON, cell rectangles as record bounds, and the slanting lines of the hillside search.
#include <cassert>
#include <ostream>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/SurveyPainter.h"

namespace qv {

// A record in test failures: its JSON.
inline void PrintTo(const StreetscapeFit& fit, std::ostream* os) {
    *os << json::encode(fit);
}

}  // namespace qv

namespace qv::test {

// Cells x, y, width, height of the grid as a rectangle of the unit square.
inline geo::Rect cells(int x, int y, int width, int height) {
    return {{x / 96.0, y / 96.0}, {width / 96.0, height / 96.0}};
}

// One cell on each row from y0 down to y1 (> y0), at x0 + (x1 - x0) (y - y0) / (y1 - y0)
// truncated, as the hillside search draws its lines.
inline SurveyPainter& line(SurveyPainter& p, int x0, int y0, int x1, int y1, Rgb c) {
    assert(y1 > y0);
    for (int y = y0; y <= y1; ++y) p.cell(x0 + (x1 - x0) * (y - y0) / (y1 - y0), y, c);
    return p;
}

}  // namespace qv::test

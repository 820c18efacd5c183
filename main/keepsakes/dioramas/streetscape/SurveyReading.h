#pragma once

// What the street detectors share when they read a survey: cells as plain triples, counts and
// colour lists over a row or a column, and cell rectangles turned into record bounds.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Numeric.h"
#include "platform/geometry/Rect.h"

namespace qv::street {

constexpr int N = SceneSurvey::side;

struct Rgb {
    int r, g, b;
    int max() const { return std::max({r, g, b}); }
    int min() const { return std::min({r, g, b}); }
};

using CellTest = bool (*)(Rgb);

// The cell (x, y); callers keep to the grid, so no range check on this hot path.
inline Rgb at(const SceneSurvey& survey, int x, int y) {
    const std::uint8_t* p = survey.data.data() + 4 * (N * y + x);
    return {p[0], p[1], p[2]};
}
inline int green(const SceneSurvey& survey, int x, int y) {
    return survey.data[4 * (N * y + x) + 1];
}

// The cells of row y in columns x0...x1 that pass.
inline int countInRow(const SceneSurvey& survey, int y, int x0, int x1, CellTest test) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += test(at(survey, x, y));
    return n;
}

// A list of cell colours, as the mean-colour step takes it.
using Samples = std::vector<StreetscapeFit::Sample>;

inline void add(Samples& samples, Rgb c) {
    samples.push_back({c.r, c.g, c.b});
}
// Appends the passing cells of row y in columns x0...x1; returns how many passed.
inline int collectRow(const SceneSurvey& survey, int y, int x0, int x1, CellTest test,
                      Samples& samples) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) {
        const Rgb c = at(survey, x, y);
        if (test(c)) {
            add(samples, c);
            ++n;
        }
    }
    return n;
}

// Cells x, y, width, height as a rectangle of the photo's unit square.
inline geo::Rect cellBounds(int x, int y, int width, int height) {
    return {{x / 96.0, y / 96.0}, {width / 96.0, height / 96.0}};
}

// The bounds' height over their width in the photo's proportions, held to 0.04...4 (NaN from a
// zero aspect ratio falls to the lower end, infinity to the upper).
inline double rise(const geo::Rect& bounds, double aspectRatio) {
    return geo::clampSafe(bounds.size.height / (bounds.size.width * aspectRatio), 0.04, 4.0);
}

}  // namespace qv::street

#pragma once

// Hand-painted surveys for the street detectors: a 96 x 96 grid in one colour with rectangles,
// lines and stripes painted over it, a score table, a theme, an aspect ratio and excluded cells
// (none by default, as a survey made with an empty avoid list).
#include <cassert>
#include <optional>
#include <ostream>
#include <string>

#include "main/fits/streetscape/StreetscapeFit.h"
#include "main/fits/streetscape/SurveyReading.h"
#include "main/scene/SceneSurvey.h"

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

using street::Rgb;

class StreetPainter {
public:
    explicit StreetPainter(Rgb background) {
        survey_.aspectRatio = 1;
        rect(0, 0, street::N, street::N, background);
    }

    // Columns x...x + width - 1 of rows y...y + height - 1.
    StreetPainter& rect(int x, int y, int width, int height, Rgb c) {
        for (int row = y; row < y + height; ++row) {
            for (int col = x; col < x + width; ++col) cell(col, row, c);
        }
        return *this;
    }
    // Row y, columns x0...x1.
    StreetPainter& row(int y, int x0, int x1, Rgb c) { return rect(x0, y, x1 - x0 + 1, 1, c); }
    // Column x, rows y0...y1.
    StreetPainter& column(int x, int y0, int y1, Rgb c) { return rect(x, y0, 1, y1 - y0 + 1, c); }
    // One cell on each row from y0 down to y1 (> y0), at x0 + (x1 - x0) (y - y0) / (y1 - y0)
    // truncated, as the hillside search draws its lines.
    StreetPainter& line(int x0, int y0, int x1, int y1, Rgb c) {
        assert(y1 > y0);
        for (int y = y0; y <= y1; ++y) cell(x0 + (x1 - x0) * (y - y0) / (y1 - y0), y, c);
        return *this;
    }
    // Every `period`th row of the rectangle, from its top row.
    StreetPainter& stripes(int x, int y, int width, int height, int period, Rgb c) {
        for (int row = y; row < y + height; row += period) rect(x, row, width, 1, c);
        return *this;
    }
    StreetPainter& cell(int x, int y, Rgb c) {
        assert(x >= 0 && x < street::N && y >= 0 && y < street::N);
        std::uint8_t* p = survey_.data.data() + 4 * (street::N * y + x);
        p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
        return *this;
    }

    StreetPainter& exclude(int x, int y, int width, int height) {
        for (int row = y; row < y + height; ++row) {
            for (int col = x; col < x + width; ++col)
                survey_.excluded[street::N * row + col] = true;
        }
        return *this;
    }
    StreetPainter& score(const std::string& label, float confidence) {
        survey_.scores[label] = confidence;
        return *this;
    }
    StreetPainter& scores(LabelScores scores) {
        survey_.scores = std::move(scores);
        return *this;
    }
    StreetPainter& theme(std::optional<SceneCharm::Kind> kind) {
        survey_.kind = kind;
        return *this;
    }
    StreetPainter& aspect(double ratio) {
        survey_.aspectRatio = ratio;
        return *this;
    }

    const SceneSurvey& survey() const { return survey_; }

private:
    SceneSurvey survey_;
};

}  // namespace qv::test

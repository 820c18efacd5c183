#pragma once

// Hand-painted surveys for the fit detectors' tests: a 96 x 96 grid filled with one colour, then
// rectangles, rows, columns and single cells painted over it, with scores, a theme, an aspect
// ratio and excluded cells.
#include <gtest/gtest.h>

#include <cassert>
#include <optional>
#include <string>

#include "main/survey/SceneSurvey.h"

namespace qv::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class SurveyPainter {
public:
    explicit SurveyPainter(Rgb background = {}) {
        survey_.aspectRatio = 1;
        fill(0, 0, SceneSurvey::side, SceneSurvey::side, background);
    }

    // Columns x...x + width - 1 of rows y...y + height - 1.
    SurveyPainter& fill(int x, int y, int width, int height, Rgb c) {
        forCells(x, y, width, height, [&](int i) {
            survey_.data[4 * i] = std::uint8_t(c.r);
            survey_.data[4 * i + 1] = std::uint8_t(c.g);
            survey_.data[4 * i + 2] = std::uint8_t(c.b);
            survey_.data[4 * i + 3] = 255;
        });
        return *this;
    }
    // Row y, columns x0...x1.
    SurveyPainter& row(int y, int x0, int x1, Rgb c) { return fill(x0, y, x1 - x0 + 1, 1, c); }
    // Column x, rows y0...y1.
    SurveyPainter& column(int x, int y0, int y1, Rgb c) { return fill(x, y0, 1, y1 - y0 + 1, c); }
    SurveyPainter& cell(int x, int y, Rgb c) { return fill(x, y, 1, 1, c); }

    SurveyPainter& exclude(int x, int y, int width, int height) {
        forCells(x, y, width, height, [&](int i) { survey_.excluded[i] = true; });
        return *this;
    }
    SurveyPainter& score(const std::string& label, float confidence) {
        survey_.scores[label] = confidence;
        return *this;
    }
    SurveyPainter& scores(LabelScores scores) {
        survey_.scores = std::move(scores);
        return *this;
    }
    SurveyPainter& theme(std::optional<charm::Kind> kind) {
        survey_.kind = kind;
        return *this;
    }
    SurveyPainter& aspect(double ratio) {
        survey_.aspectRatio = ratio;
        return *this;
    }

    const SceneSurvey& survey() const { return survey_; }

private:
    template <class F>
    void forCells(int x, int y, int width, int height, F&& f) {
        assert(x >= 0 && y >= 0 && x + width <= SceneSurvey::side &&
               y + height <= SceneSurvey::side);
        for (int row = y; row < y + height; ++row) {
            for (int col = x; col < x + width; ++col) f(SceneSurvey::side * row + col);
        }
    }

    SceneSurvey survey_;
};

// The record's bounds are the cell rectangle (x, y, width, height) in the photo's unit square.
inline void expectCells(const geo::Rect& bounds, double x, double y, double width, double height) {
    EXPECT_DOUBLE_EQ(bounds.origin.x, x / 96);
    EXPECT_DOUBLE_EQ(bounds.origin.y, y / 96);
    EXPECT_DOUBLE_EQ(bounds.size.width, width / 96);
    EXPECT_DOUBLE_EQ(bounds.size.height, height / 96);
}

}  // namespace qv::test

#pragma once

// Painted photos without a theme for the street landscape: a stairway, a railway and a night
// shop front, each with the labels that lead the landscape to it.
#include <vector>

#include "tests/main/keepsakes/dioramas/streetscape/StreetReadingSupport.h"

namespace qv::test {

inline const LabelScores kStairsLabels{{"outdoor", 0.7f}, {"stairs", 0.6f}, {"structure", 0.6f}};
inline const LabelScores kRailwayLabels{
    {"outdoor", 0.7f}, {"railroad", 0.6f}, {"track_rail", 0.6f}};
inline const LabelScores kShopLabels{{"outdoor", 0.45f},
                                     {"street", 0.4f},
                                     {"window", 0.5f},
                                     {"storefront", 0.3f},
                                     {"building", 0.3f}};

// Two red lines from row j down to row j + 10, leaning toward each other going up, over dark
// steps whose bright treads rise at the rows j + stepRows (across the whole width).
struct Stairs {
    int j = 40;
    int aFar = 30, aNear = 20, bFar = 60, bNear = 70;
    std::vector<int> stepRows = {3, 6, 9, 12, 15};
    std::vector<int> halfStepRows = {};  // half as bright, so that a tread rises over two rows
    int treadX0 = 0, treadX1 = 95;
    Rgb edge{200, 60, 60};
    Rgb tread{110, 110, 110};

    static constexpr Rgb dark{40, 40, 40};

    SurveyPainter paint() const {
        SurveyPainter p(dark);
        return paintOn(p);
    }
    SurveyPainter& paintOn(SurveyPainter& p) const {
        for (int m : halfStepRows) p.row(j + m, treadX0, treadX1, {75, 75, 75});
        for (int m : stepRows) p.row(j + m, treadX0, treadX1, tread);
        return lines(p);
    }
    SurveyPainter& lines(SurveyPainter& p) const {
        line(p, aFar, j, aNear, j + 10, edge);
        return line(p, bFar, j, bNear, j + 10, edge);
    }
};

// Two dark rails from row j down to row j + 16 on grey ballast, brown sleepers between them on
// the rows j + sleeperRows.
struct Track {
    int j = 30;
    int aFar = 40, aNear = 20, bFar = 56, bNear = 76;
    std::vector<int> sleeperRows = {2, 3, 5, 9};
    Rgb ground{130, 130, 130};

    static constexpr Rgb rail{30, 30, 30};
    static constexpr Rgb wood{150, 100, 60};

    // The rail's column on row j + m, as the lines are drawn.
    int a(int m) const { return aFar + (aNear - aFar) * m / 16; }
    int b(int m) const { return bFar + (bNear - bFar) * m / 16; }

    SurveyPainter paint() const {
        SurveyPainter p(ground);
        for (int m : sleeperRows) p.row(j + m, a(m) + 1, b(m) - 1, wood);
        line(p, aFar, j, aNear, j + 16, rail);
        line(p, bFar, j, bNear, j + 16, rail);
        return p;
    }
};

// A lit shop window (x, y, w, h) on a dark street: a bright level band in the band rows, a
// busy stripe at the top, grey rows with dark details under the window.
struct Shop {
    int x = 20, y = 40, w = 24, h = 10;
    std::vector<int> bandRows = {80};
    int bandCells = 96;
    int stripeRow = 3, stripeCells = 96;
    int greyRows = 3;
    std::vector<int> greyCells = {50, 50, 50};  // per grey row, from column 1

    static constexpr Rgb night{20, 20, 20};
    static constexpr Rgb lamp{230, 220, 180};
    static constexpr Rgb band{200, 200, 200};
    static constexpr Rgb pavement{100, 100, 100};

    SurveyPainter paint() const {
        SurveyPainter p(night);
        p.row(stripeRow, 0, stripeCells - 1, {60, 100, 60});
        for (int i : bandRows) p.row(i, 0, bandCells - 1, band);
        p.fill(x, y, w, h, lamp);
        for (int k = 0; k < greyRows; ++k) p.row(y + h + 2 + k, 1, greyCells[k], pavement);
        return p;
    }
};

}  // namespace qv::test

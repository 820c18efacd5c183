// The park-trail detector on painted surveys: the labels, then the longest line of rail cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "main/survey/SceneSurvey.h"
#include "tests/main/keepsakes/dioramas/SurveyPainter.h"
#include "tests/main/keepsakes/dioramas/garden/RecordPrinters.h"

namespace qv {
namespace {

using test::expectCells;
using test::Rgb;
using test::SurveyPainter;

constexpr Rgb grass{60, 140, 50};  // greener than any rail two rows away; no rail itself
constexpr Rgb rail{70, 80, 90};

const LabelScores parkLabels{{"park", 0.36f}, {"outdoor", 0.41f}, {"fence", 0.41f}};

// A line of rail cells from (x, y) over `length` columns, `slope` twelfths of a row down per
// column, rounded as the detector walks; the columns in `gaps` (counted from x) left out.
SurveyPainter& line(SurveyPainter& p, int x, int y, int length, int slope = 0,
                    std::vector<int> gaps = {}) {
    for (int i = 0; i < length; ++i)
        if (std::find(gaps.begin(), gaps.end(), i) == gaps.end())
            p.cell(x + i, y + int(std::round(slope * i / 12.0)), rail);
    return p;
}

SurveyPainter fence(int x, int y, int length, int slope = 0, std::vector<int> gaps = {}) {
    SurveyPainter p(grass);
    line(p, x, y, length, slope, std::move(gaps));
    return p.scores(parkLabels);
}

TEST(TrailLabels, AllThreeAboveTheirThresholds) {
    EXPECT_TRUE(TrailFit::detect(fence(10, 40, 30).survey()));
    for (const auto& [label, threshold] :
         {std::pair{"park", 0.35f}, {"outdoor", 0.4f}, {"fence", 0.4f}}) {
        SurveyPainter p = fence(10, 40, 30);
        EXPECT_FALSE(TrailFit::detect(p.score(label, threshold).survey())) << label;
        LabelScores without = parkLabels;
        without.erase(label);
        EXPECT_FALSE(TrailFit::detect(p.scores(without).survey())) << label;
    }
    EXPECT_FALSE(TrailFit::detect(fence(10, 40, 30).scores({}).survey()));
}

struct LineCase {
    const char* name;
    SurveyPainter survey;
    std::optional<std::array<double, 4>> cells;  // the bounds, none for no trail
};

class TrailLine : public testing::TestWithParam<LineCase> {};

TEST_P(TrailLine, TwentyRailCellsAlongOneLine) {
    const auto fit = TrailFit::detect(GetParam().survey.survey());
    if (!GetParam().cells) {
        EXPECT_FALSE(fit) << testing::PrintToString(*fit);
        return;
    }
    ASSERT_TRUE(fit);
    const auto& [x, y, w, h] = *GetParam().cells;
    expectCells(fit->bounds(), x, y, w, h);
    EXPECT_EQ(fit->incline(), 0);
}

// The seed cell itself is not counted: a line of 21 cells has 20 beyond its seed. The bounds
// reach 12 rows below the line.
INSTANTIATE_TEST_SUITE_P(
    Lines, TrailLine,
    testing::Values(
        LineCase{"cells20", fence(10, 40, 21), std::array{10.0, 40.0, 21.0, 12.0}},
        LineCase{"cells19", fence(10, 40, 20), std::nullopt},
        // Longer lines keep growing the record with every further cell.
        LineCase{"cells40", fence(10, 40, 41), std::array{10.0, 40.0, 41.0, 12.0}},
        // Misses count against the columns walked: 20 cells over 26 columns, not over 27.
        LineCase{"sixMisses", fence(10, 40, 27, 0, {1, 2, 3, 4, 5, 6}),
                 std::array{10.0, 40.0, 27.0, 12.0}},
        LineCase{"sevenMisses", fence(10, 40, 28, 0, {1, 2, 3, 4, 5, 6, 7}), std::nullopt},
        // Eight misses in a row are walked over, a ninth ends the walk: the line is then found
        // only from the seed after the gap.
        LineCase{"eightMissesInARow", fence(10, 40, 50, 0, {10, 11, 12, 13, 14, 15, 16, 17}),
                 std::array{10.0, 40.0, 50.0, 12.0}},
        LineCase{"nineMissesInARow", fence(10, 40, 50, 0, {10, 11, 12, 13, 14, 15, 16, 17, 18}),
                 std::array{29.0, 40.0, 31.0, 12.0}},
        LineCase{"seedColumn71", fence(71, 40, 25), std::array{71.0, 40.0, 25.0, 12.0}},
        LineCase{"seedColumn72", fence(72, 40, 24), std::nullopt},
        // The bounds are clipped to the grid.
        LineCase{"nearTheBottom", fence(10, 90, 25), std::array{10.0, 90.0, 25.0, 6.0}},
        // The rows two above and below must exist: a line on row 94 has none below.
        LineCase{"row94", fence(10, 94, 25), std::nullopt},
        // Equal counts: the first line in row order, then column order, wins.
        LineCase{"tieByRow",
                 [] {
                     SurveyPainter p = fence(40, 60, 21);
                     line(p, 5, 30, 21);
                     return p;
                 }(),
                 std::array{5.0, 30.0, 21.0, 12.0}},
        LineCase{"tieByColumn",
                 [] {
                     SurveyPainter p = fence(50, 40, 21);
                     line(p, 5, 40, 21);
                     return p;
                 }(),
                 std::array{5.0, 40.0, 21.0, 12.0}},
        // A later line must have strictly more cells.
        LineCase{"longerLaterLine",
                 [] {
                     SurveyPainter p = fence(5, 30, 21);
                     line(p, 40, 60, 22);
                     return p;
                 }(),
                 std::array{40.0, 60.0, 22.0, 12.0}}),
    [](const auto& info) { return info.param.name; });

TEST(TrailLine, RailNeedsGreenerCellsTwoRowsAway) {
    SurveyPainter p = fence(10, 40, 30);
    p.row(42, 0, 95, {130, 80, 230});  // bluer than the rail, and too red to be rail itself
    EXPECT_FALSE(TrailFit::detect(p.survey()));
}

TEST(TrailIncline, RiseOverRunInPhotoPixelsClamped) {
    // slope (twelfths of a row down per column), photo aspect ratio, incline.
    for (const auto& [slope, aspect, incline] : {std::tuple{-8, 2.0, 1.0 / 3},
                                                 {-8, 1.0, 2.0 / 3},
                                                 {6, 1.0, -0.5},
                                                 {-8, 0.5, 1.0},
                                                 {8, 0.25, -1.0}}) {
        SurveyPainter p = fence(10, 60, 21, slope);
        const auto fit = TrailFit::detect(p.aspect(aspect).survey());
        ASSERT_TRUE(fit) << slope << " " << aspect;
        EXPECT_DOUBLE_EQ(fit->incline(), incline) << slope << " " << aspect;
        EXPECT_TRUE(fit->valid());
        // From the upper end of the line to 12 rows below its lower end.
        const int rise = int(std::round(slope * 20 / 12.0));
        expectCells(fit->bounds(), 10, std::min(60, 60 + rise), 21, std::abs(rise) + 12);
    }
}

}  // namespace
}  // namespace qv

// The hillside search through the street landscape: painted stairways and railways, the limits
// of its lines and pairs, and which pair wins.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/LandscapeScenes.h"

namespace qv {
namespace {

using test::cells;
using test::Stairs;
using test::SurveyPainter;
using test::Track;
using Structure = StreetscapeFit::Structure;

std::optional<StreetscapeFit> stairs(const SurveyPainter& p) {
    return StreetscapeFit::landscape(SurveyPainter(p).scores(test::kStairsLabels).survey(), 0);
}
std::optional<StreetscapeFit> railway(const SurveyPainter& p) {
    return StreetscapeFit::landscape(SurveyPainter(p).scores(test::kRailwayLabels).survey(), 0);
}

// --- Stairs ---

TEST(HillsideStairsTest, MeasuresTheTwoLines) {
    const auto fit = stairs(Stairs{}.paint());
    ASSERT_TRUE(fit);
    // Lines (30 -> 20) and (60 -> 70) from row 40: bounds from column 20 to 70, ten rows and
    // eight more; the risers are the lines' red.
    EXPECT_EQ(*fit, StreetscapeFit(Structure::stairs, cells(20, 40, 51, 18), 0xC83C3C,
                                   std::vector<std::int64_t>(8, 40), std::nullopt, 10 / 50.0));
    EXPECT_EQ(*stairs(Stairs{}.paint().aspect(1.25))->rise(), 10 / (50 * 1.25));
    // At the bottom the bounds stop at the photo's edge.
    EXPECT_EQ(stairs(Stairs{.j = 79}.paint())->bounds(), cells(20, 79, 51, 17));
}

struct StairsCase {
    const char* name;
    Stairs stairs;
    bool found;
};
void PrintTo(const StairsCase& c, std::ostream* os) {
    *os << c.name;
}

class StairsLimitsTest : public ::testing::TestWithParam<StairsCase> {};

TEST_P(StairsLimitsTest, ConfirmsOnlyAWideLeaningPairOverSteps) {
    EXPECT_EQ(stairs(GetParam().stairs.paint()).has_value(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, StairsLimitsTest,
    ::testing::Values(
        StairsCase{"dFar15", {.bFar = 45}, false}, StairsCase{"dFar16", {.bFar = 46}, true},
        StairsCase{"dNear33", {.aNear = 25, .bFar = 46, .bNear = 58}, false},
        StairsCase{"dNear34", {.aNear = 25, .bFar = 46, .bNear = 59}, true},
        // The left line must lean left by 4 going down, the right one right by 3.
        StairsCase{"leftLean3", {.aNear = 27}, false}, StairsCase{"leftLean4", {.aNear = 26}, true},
        StairsCase{"rightLean2", {.bNear = 62}, false},
        StairsCase{"rightLean3", {.bNear = 63}, true},
        // A line may lean at most 5 G = 50 columns.
        StairsCase{"lean50", {.aFar = 71, .aNear = 21, .bFar = 87, .bNear = 92}, true},
        StairsCase{"lean51", {.aFar = 72, .aNear = 21, .bFar = 87, .bNear = 92}, false},
        // Steps: groups of 8 columns from A.near + 3 = 23; two of them need 3 steps each.
        StairsCase{"oneStairGroup", {.treadX0 = 23, .treadX1 = 30}, false},
        StairsCase{"twoStairGroups", {.treadX0 = 23, .treadX1 = 38}, true},
        StairsCase{"twoSteps", {.stepRows = {3, 9}}, false},
        // A step edge is brighter in green by more than 13.
        StairsCase{"riseOf14", {.tread = {54, 54, 54}}, true},
        StairsCase{"riseOf13", {.tread = {53, 53, 53}}, false},
        StairsCase{"stepsTwoRowsApart", {.stepRows = {3, 5, 8}}, true},
        StairsCase{
            "edgesOnAdjacentRowsCountOnce", {.stepRows = {4, 9}, .halfStepRows = {3, 8}}, false},
        // The bottom group reads down to row j + 18.
        StairsCase{"stepsDownToRow18", {.stepRows = {12, 15, 18}}, true},
        StairsCase{"stepBelowRow18", {.stepRows = {12, 15, 19}}, false},
        // Reddish lines that are marks but no risers (r not above max(g, b) + 30).
        StairsCase{"noRisers", {.edge = {150, 120, 120}}, false},
        StairsCase{"justRisers", {.edge = {151, 120, 120}}, true}),
    ::testing::PrintToStringParamName());

TEST(HillsideStairsTest, AStepEdgeSpansSixOfTheEightColumns) {
    // Groups of 8 columns from 23; darken the last two, then three, columns of each.
    for (int dark : {2, 3}) {
        const Stairs stairway;
        auto p = stairway.paint();
        for (int x0 = 23; x0 < 59; x0 += 8) {
            for (int x = x0 + 8 - dark; x < x0 + 8; ++x) p.column(x, 41, 58, Stairs::dark);
        }
        stairway.lines(p);
        EXPECT_EQ(stairs(p).has_value(), dark == 2) << dark;
    }
}

TEST(HillsideStairsTest, NeedsSixRiserCells) {
    // Pale lines, some of whose cells on line A are riser red.
    for (int risers : {5, 6}) {
        auto p = Stairs{.edge = {150, 120, 120}}.paint();
        for (int m = 0; m < risers; ++m) p.cell(30 - m, 40 + m, {200, 60, 60});
        const auto fit = stairs(p);
        ASSERT_EQ(fit.has_value(), risers == 6);
        if (fit) {
            EXPECT_EQ(fit->paint(), 0xC83C3C);
        }
    }
}

TEST(HillsideStairsTest, PassesOverRowsWithMoreThan40Marks) {
    // 38 more marks on the top row (40 in all) still let it through; 39 (41) do not, and
    // neither do 41 on the row ten below.
    auto marks = [](int row, int extra) {
        auto p = Stairs{}.paint();
        for (int x = 33; x <= 57 && extra > 0; ++x, --extra) p.cell(x, row, {200, 60, 60});
        for (int x = 73; x <= 90 && extra > 0; ++x, --extra) p.cell(x, row, {200, 60, 60});
        return p;
    };
    EXPECT_TRUE(stairs(marks(40, 38)));
    EXPECT_FALSE(stairs(marks(40, 39)));
    EXPECT_TRUE(stairs(marks(50, 38)));
    EXPECT_FALSE(stairs(marks(50, 39)));
}

TEST(HillsideStairsTest, ALineNeedsAllButTwoOfItsRows) {
    for (const auto& [gaps, found] :
         std::vector<std::pair<std::vector<int>, bool>>{{{1, 4}, true}, {{1, 4, 7}, false}}) {
        auto p = Stairs{}.paint();
        for (int m : gaps) p.cell(60 + m, 40 + m, Stairs::dark);
        EXPECT_EQ(stairs(p).has_value(), found) << gaps.size();
    }
}

TEST(HillsideStairsTest, AnEqualScoreKeepsTheFirstPair) {
    // Two equal stairways: the upper one is found first and kept.
    auto p = Stairs{.j = 26}.paint();
    Stairs{.j = 50}.paintOn(p);
    EXPECT_EQ(stairs(p)->bounds().origin.y, 26 / 96.0);
    // A lower one that scores more (a wider foot: 58 / 8 = 7 against 50 / 8 = 6) replaces it.
    auto wider = Stairs{.j = 26}.paint();
    Stairs{.j = 50, .bNear = 78}.paintOn(wider);
    const auto fit = stairs(wider);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->bounds(), cells(20, 50, 59, 18));
    EXPECT_EQ(fit->skyline(), std::vector<std::int64_t>(8, 50));
}

// --- Railway ---

TEST(HillsideRailwayTest, MeasuresTheRailsOverTheSleepers) {
    const auto fit = railway(Track{}.paint());
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, StreetscapeFit(Structure::track, cells(20, 30, 57, 24), 0x96643C,
                                   std::vector<std::int64_t>(8, 30), std::nullopt, 16 / 56.0, 0.0));
    // Rails of stairs are no railway, and the other way round.
    EXPECT_FALSE(stairs(Track{}.paint()));
    EXPECT_FALSE(railway(Stairs{}.paint()));
}

TEST(HillsideRailwayTest, BendAndRise) {
    // A (50 -> 20) and B (70 -> 80): ((50 + 70) - (20 + 80)) / 192, in real arithmetic.
    const auto bent = railway(Track{.aFar = 50, .aNear = 20, .bFar = 70, .bNear = 80}.paint());
    ASSERT_TRUE(bent);
    EXPECT_EQ(bent->bend(), 20 / 192.0);
    EXPECT_NEAR(*bent->bend(), 0.104, 0.0005);
    EXPECT_EQ(bent->bounds(), cells(20, 30, 61, 24));
    // G = 16 over dNear = 40 on a 1.5 photo: 16 / 60.
    const Track narrow{.aFar = 40, .aNear = 30, .bFar = 50, .bNear = 70};
    EXPECT_DOUBLE_EQ(*railway(narrow.paint().aspect(1.5))->rise(), 16 / 60.0);
    EXPECT_EQ(*railway(narrow.paint().aspect(100))->rise(), 0.04);
    EXPECT_EQ(railway(narrow.paint())->bend(), -10 / 192.0);
}

struct TrackCase {
    const char* name;
    Track track;
    bool found;
};
void PrintTo(const TrackCase& c, std::ostream* os) {
    *os << c.name;
}

class RailwayLimitsTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(RailwayLimitsTest, ConfirmsRailsWithSleepersAndBallast) {
    EXPECT_EQ(railway(GetParam().track.paint()).has_value(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, RailwayLimitsTest,
    ::testing::Values(
        TrackCase{"dFar8dNear21", {.aFar = 40, .aNear = 35, .bFar = 48, .bNear = 56}, true},
        TrackCase{"dFar7", {.aFar = 40, .aNear = 35, .bFar = 47, .bNear = 56}, false},
        TrackCase{"dNear20", {.aFar = 40, .aNear = 36, .bFar = 48, .bNear = 56}, false},
        TrackCase{"dNearDFarPlus5", {.aFar = 40, .aNear = 30, .bFar = 60, .bNear = 55}, false},
        TrackCase{"dNearDFarPlus6", {.aFar = 40, .aNear = 30, .bFar = 60, .bNear = 56}, true},
        // Together the rails must lean 10 columns.
        TrackCase{"lean9", {.aFar = 40, .aNear = 36, .bFar = 56, .bNear = 61}, false},
        TrackCase{"lean10", {.aFar = 40, .aNear = 36, .bFar = 56, .bNear = 62}, true},
        // Brown rows 2-3, 5 and 9 are three sleepers; 2-5 is one, 2 and 5 two.
        TrackCase{"sleepers2to5", {.sleeperRows = {2, 3, 4, 5}}, false},
        TrackCase{"sleepers2and5", {.sleeperRows = {2, 5}}, false},
        TrackCase{"sleepersFromTheFirstRow", {.sleeperRows = {0, 5, 9}}, true}),
    ::testing::PrintToStringParamName());

TEST(HillsideRailwayTest, NeedsSixtyBallastCells) {
    // A green field is no ballast; grey cells far left of the rails are.
    for (int cells : {59, 60}) {
        auto p = Track{.ground = {40, 90, 40}}.paint();
        for (int k = 0; k < cells; ++k) p.cell(3 + k / 17, 30 + k % 17, {130, 130, 130});
        EXPECT_EQ(railway(p).has_value(), cells == 60) << cells;
    }
}

TEST(HillsideRailwayTest, BallastLiesMoreThanFourColumnsOutsideTheRails) {
    // On a green field: 43 grey cells far left, and one more on each row five columns left of
    // rail A (or right of the gap) counts; four columns away it does not.
    const Track track{.ground = {40, 90, 40}};
    for (const auto& [distance, found] : std::vector<std::pair<int, bool>>{{5, true}, {4, false}}) {
        for (bool right : {false, true}) {
            auto p = track.paint();
            for (int k = 0; k < 43; ++k) p.cell(3 + k / 17, 30 + k % 17, {130, 130, 130});
            for (int m = 0; m <= 16; ++m) {
                const int left = track.a(m), span = 16 + 40 * m / 16;
                p.cell(right ? left + span + distance : left - distance, 30 + m, {130, 130, 130});
            }
            EXPECT_EQ(railway(p).has_value(), found) << distance << (right ? " right" : " left");
        }
    }
}

TEST(HillsideRailwayTest, HalfTheMiddleMakesABrownRow) {
    // Rails 40 -> 20 and 56 -> 76, 16 apart on row 30 and 56 on row 46: on row 30 + m the
    // middle lies a quarter of the gap in from each rail. Sleepers over half of it make a brown
    // row; one cell less does not.
    const Track track{.sleeperRows = {}};
    for (const auto& [short_, found] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}}) {
        auto p = track.paint();
        for (int m : {2, 5, 9}) {
            const int left = track.a(m), span = 16 + 40 * m / 16, q = span / 4;
            const int middle = span - 2 * q;
            p.row(30 + m, left + q, left + q + (middle + 1) / 2 - 1 - short_, Track::wood);
        }
        EXPECT_EQ(railway(p).has_value(), found) << short_;
    }
}

}  // namespace
}  // namespace qv

/*
 * Tests MealFit first as a plain record, with its title, ranges and equality, and then
 * MealFit::detect, which finds portions in a survey grid of 96 by 96 cells. The record tests start
 * from a valid default and change one thing at a time. The detection tests paint blocks of cells
 * in colours that a certain pass accepts, and compare the result with centres, spans and widths
 * worked out by hand. Painted positions matter to the cell: many blocks are placed right at a
 * limit, so moving one by a column can change what a test proves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/food/MealFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodTestSupport.h"

namespace qv {
namespace {

using test::cells;
using test::Rgb;
using test::Survey;
using test::Theme;
using Portion = MealFit::Portion;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Pi / 2 to the nearest double, the largest yaw a portion may have on either side.
constexpr double quarterTurn = 1.5707963267948966;

const Portion piece{.x = -0.3, .z = 0.1, .width = 0.4, .color = 0xE07860, .yaw = 0.2};

// Defaults that make a valid pair, so a case names only the field it changes and any refusal comes
// from that field.
struct Fields {
    geo::Rect bounds{{0.1, 0.2}, {0.5, 0.4}};
    bool grill = false;
    std::vector<Portion> portions{piece, piece};

    MealFit fit() const { return {bounds, grill, portions}; }
};

// Changes a copy, so the shared piece stays intact. The plain function pointer takes only lambdas
// without captures.
Portion with(void (*change)(Portion&)) {
    Portion p = piece;
    change(p);
    return p;
}

// --- Record ---

TEST(MealTitleTest, GrillFirstThenTheNumberOfPortions) {
    // The grill flag wins even with exactly two portions, the number that otherwise makes a pair.
    EXPECT_EQ(Fields{.grill = true}.fit().title(), "Tabletop grill");
    EXPECT_EQ((Fields{.grill = true, .portions = {piece, piece, piece}}.fit().title()),
              "Tabletop grill");
    EXPECT_EQ(Fields{}.fit().title(), "Nigiri pair");
    EXPECT_EQ((Fields{.portions = {piece, piece, piece}}.fit().title()), "Sushi platter");
    // A single portion makes an invalid record, yet it still has a title; only exactly two are
    // called a pair.
    EXPECT_EQ(Fields{.portions = {piece}}.fit().title(), "Sushi platter");
}

struct ValidityCase {
    const char* name;
    Fields fields;
    bool valid;
};

class MealValidityTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(MealValidityTest, ChecksEveryRange) {
    EXPECT_EQ(GetParam().fields.fit().valid(), GetParam().valid);
}

// Ranges are inclusive: 2 to 12 portions, widths 0.08 to 1, colours 0 to 0xFFFFFF, x and z from -1
// to 1. The bounds must have a size and stay in the unit square; "leavesRight" ends at 0.6 + 0.5 =
// 1.1. Each comparison with a NaN is false, so a check written as "refuse if below or above" would
// let one through; the NaN cases guard against that.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, MealValidityTest,
    ::testing::Values(
        ValidityCase{"defaults", {}, true},
        ValidityCase{"wholePhoto", {.bounds = {{0, 0}, {1, 1}}}, true},
        ValidityCase{"leavesRight", {.bounds = {{0.6, 0}, {0.5, 1}}}, false},
        ValidityCase{"leavesTop", {.bounds = {{0, -0.01}, {0.5, 0.5}}}, false},
        ValidityCase{"noWidth", {.bounds = {{0.2, 0.2}, {0, 0.5}}}, false},
        ValidityCase{"noHeight", {.bounds = {{0.2, 0.2}, {0.5, 0}}}, false},
        ValidityCase{"nanBounds", {.bounds = {{nan, 0.2}, {0.5, 0.5}}}, false},
        ValidityCase{"onePortion", {.portions = {piece}}, false},
        ValidityCase{"twelvePortions", {.portions = std::vector<Portion>(12, piece)}, true},
        ValidityCase{"thirteenPortions", {.portions = std::vector<Portion>(13, piece)}, false},
        ValidityCase{
            "width008", {.portions = {piece, with([](Portion& p) { p.width = 0.08; })}}, true},
        ValidityCase{
            "width007", {.portions = {piece, with([](Portion& p) { p.width = 0.07; })}}, false},
        ValidityCase{"width1", {.portions = {piece, with([](Portion& p) { p.width = 1; })}}, true},
        ValidityCase{
            "width101", {.portions = {piece, with([](Portion& p) { p.width = 1.01; })}}, false},
        ValidityCase{
            "widthNaN", {.portions = {piece, with([](Portion& p) { p.width = nan; })}}, false},
        ValidityCase{"white",
                     {.portions = {piece, with([](Portion& p) { p.color = 0xFFFFFF; })}},
                     true},
        ValidityCase{"colorTooLarge",
                     {.portions = {piece, with([](Portion& p) { p.color = 0x1000000; })}},
                     false},
        ValidityCase{
            "colorNegative", {.portions = {piece, with([](Portion& p) { p.color = -1; })}}, false},
        ValidityCase{"xMinusOne", {.portions = {piece, with([](Portion& p) { p.x = -1; })}}, true},
        ValidityCase{
            "xBeyond", {.portions = {piece, with([](Portion& p) { p.x = 1.0001; })}}, false},
        ValidityCase{"xNaN", {.portions = {piece, with([](Portion& p) { p.x = nan; })}}, false},
        ValidityCase{"zOne", {.portions = {piece, with([](Portion& p) { p.z = 1; })}}, true},
        ValidityCase{
            "zBeyond", {.portions = {piece, with([](Portion& p) { p.z = -1.0001; })}}, false},
        ValidityCase{"zNaN", {.portions = {piece, with([](Portion& p) { p.z = nan; })}}, false},
        ValidityCase{"yawQuarterTurn",
                     {.portions = {piece, with([](Portion& p) { p.yaw = -quarterTurn; })}},
                     true},
        ValidityCase{"yawBeyond",
                     {.portions = {piece, with([](Portion& p) {
                                       // The very next double above the limit, so the check can
                                       // have no tolerance.
                                       p.yaw = std::nextafter(quarterTurn, 2.0);
                                   })}},
                     false},
        ValidityCase{
            "yawNaN", {.portions = {piece, with([](Portion& p) { p.yaw = nan; })}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MealEqualityTest, ComparesFieldByFieldAndNaNNeverEqual) {
    EXPECT_EQ(Fields{}.fit(), Fields{}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.grill = true}.fit());
    EXPECT_NE(Fields{}.fit(), (Fields{.bounds = {{0.1, 0.2}, {0.5, 0.41}}}.fit()));
    const Portion other = with([](Portion& p) { p.color = 0x102030; });
    // The same two portions in another order make a different record.
    EXPECT_NE((Fields{.portions = {piece, other}}.fit()),
              (Fields{.portions = {other, piece}}.fit()));
    EXPECT_NE(Fields{}.fit(), (Fields{.portions = {piece, piece, piece}}.fit()));
    const MealFit withNaN{Fields{.portions = {piece, with([](Portion& p) { p.yaw = nan; })}}.fit()};
    // Comparing an object with itself rules out a shortcut by address.
    EXPECT_NE(withNaN, withNaN);
    const MealFit nanBounds = Fields{.bounds = {{nan, 0}, {1, 1}}}.fit();
    EXPECT_NE(nanBounds, nanBounds);
}

// --- Detection ---

constexpr Rgb black{0, 0, 0}, white{255, 255, 255};
// Each colour is meant for one pass, so changing a channel can move a block into another pass or
// out of all of them.
constexpr Rgb tuna{230, 120, 100};      // the first sushi pass
constexpr Rgb rice{240, 200, 180};      // the second, pale pass
constexpr Rgb roe{230, 150, 100};       // roe
constexpr Rgb grilled{200, 120, 100};   // the grill, next to dark cells
constexpr Rgb warmGrey{100, 100, 100};  // not dark: largest channel 65 or more

// Two 11 x 5 blocks in rows 40–44 at columns 20–30 and 50–60.
Survey nigiri(Rgb background = black, double aspect = 1) {
    Survey s(Theme::sushi, {}, background, aspect);
    // The centres are columns 25 and 55 in row 42, on which the expected values in the tests below
    // are based.
    s.fill(20, 40, 30, 44, tuna).fill(50, 40, 60, 44, tuna);
    return s;
}

TEST(MealDetectTest, NigiriPairOnBlack) {
    const auto fit = MealFit::detect(nigiri());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->title(), "Nigiri pair");
    EXPECT_FALSE(fit->grill());
    ASSERT_EQ(fit->portions().size(), 2u);
    // The left block comes first.
    const Portion &a = fit->portions()[0], &b = fit->portions()[1];
    // Centres 25 and 55 around the middle 40, over a span of the union's width 31.
    EXPECT_DOUBLE_EQ(a.x, -15.0 / 31);
    EXPECT_DOUBLE_EQ(b.x, 15.0 / 31);
    EXPECT_EQ(a.z, 0);
    EXPECT_EQ(b.z, 0);
    EXPECT_EQ(a.color, 0xE67864);
    // Level rows give no tilt. For 11 columns by 5 rows, Sxx = 5 * 110 = 550 and Syy = 11 * 10 =
    // 110; with no mixed term h is their difference, 440, so the sum is 1100 and 1100 * 6 / 55 =
    // 120.
    EXPECT_EQ(a.yaw, 0);
    // Long across: sqrt((Sxx + Syy + h) * 6 / 55) * 1.25 = sqrt(120) * 1.25.
    EXPECT_NEAR(a.width, std::sqrt(120.0) * 1.25 / 31, 1e-12);
    // The union (24.5, 41.5, 31, 1) grown by 10 columns and 4 rows.
    EXPECT_EQ(fit->bounds(), cells(14.5, 37.5, 51, 9));
}

TEST(MealDetectTest, OnWhiteThePalePassMarksTheLaneBetweenTheBlocks) {
    const auto fit = MealFit::detect(nigiri(white));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->title(), "Sushi platter");
    ASSERT_GT(fit->portions().size(), 2u);
    // The first pale window is the lane's: white, between the two blocks.
    const auto& portions = fit->portions();
    // Portions of the second pass follow those of the first, so index 2 is the first pale one.
    EXPECT_EQ(portions[2].color, 0xFFFFFF);
    EXPECT_GT(portions[2].x, portions[0].x);
    EXPECT_LT(portions[2].x, portions[1].x);
}

TEST(MealDetectTest, ReadsNeitherTheExcludedCellsNorOtherThemes) {
    Survey excluded = nigiri();
    // Marks the whole grid as excluded; the result must be the same as with none.
    excluded.survey.excluded.fill(true);
    EXPECT_EQ(MealFit::detect(excluded), MealFit::detect(nigiri()));
    // The cells are right but the kind is missing or another one, so the kind alone has to stop
    // detection.
    for (const auto kind :
         {std::optional<Theme>{}, std::optional{Theme::cone}, std::optional{Theme::skyline}}) {
        Survey other = nigiri();
        other.survey.kind = kind;
        EXPECT_FALSE(MealFit::detect(other));
    }
}

TEST(MealDetectTest, AspectIsClampedAndNaNCountsAsItsLowerBound) {
    // The blocks' depth spread enters the lengths, so the clamp shows in the widths.
    const auto low = MealFit::detect(nigiri(black, 0.4));
    ASSERT_TRUE(low);
    // Equality also shows that the NaN doesn't reach the record, since a record with a NaN equals
    // nothing.
    EXPECT_EQ(MealFit::detect(nigiri(black, nan)), low);
    EXPECT_EQ(MealFit::detect(nigiri(black, 0.1)), low);
    // Without this check the equalities would also hold if the aspect were ignored.
    EXPECT_NE(MealFit::detect(nigiri(black, 1)), low);
    EXPECT_EQ(MealFit::detect(nigiri(black, 2)), MealFit::detect(nigiri(black, 5)));
}

TEST(MealDetectTest, CellsOutsideTheMarkedBandNeverCount) {
    // A frame of sushi-coloured cells over every row and column that can't be marked: alone
    // it is a quarter of the grid, yet nothing changes.
    Survey framed = nigiri();
    // With the side strips this adds 4,904 cells, far more than the 2,304 that would end detection
    // if they counted. What remains is columns 4 to 91 and rows 24 to 72.
    framed.fill(0, 0, 95, 23, tuna).fill(0, 73, 95, 95, tuna);
    framed.fill(0, 24, 3, 72, tuna).fill(92, 24, 95, 72, tuna);
    EXPECT_EQ(MealFit::detect(framed), MealFit::detect(nigiri()));

    Survey above(Theme::sushi);
    // The blocks end at row 23, one row before the band; those below start at row 73, one row
    // after it.
    above.fill(20, 19, 30, 23, tuna).fill(50, 19, 60, 23, tuna);
    EXPECT_FALSE(MealFit::detect(above));
    Survey below(Theme::sushi);
    below.fill(20, 73, 30, 77, tuna).fill(50, 73, 60, 77, tuna);
    EXPECT_FALSE(MealFit::detect(below));
}

TEST(MealDetectTest, AQuarterOfTheGridMarkedEndsDetection) {
    // 48 x 48 = 2,304 marked cells, then one fewer.
    Survey quarter(Theme::sushi);
    quarter.fill(4, 24, 51, 71, tuna);
    EXPECT_FALSE(MealFit::detect(quarter));
    // Clears a corner cell, leaving 2,303 marked.
    quarter.cell(51, 71, black);
    const auto fit = MealFit::detect(quarter);
    ASSERT_TRUE(fit);
    // A solid block offers more seeds than there is room for, so the count stops at the twelve
    // that valid() allows.
    EXPECT_EQ(fit->portions().size(), 12u);
}

TEST(MealDetectTest, SecondPassSeedsOutsideTheFirstPortionsButCountsEveryPaleCell) {
    // Pale cells at columns 33–43 reach into the first portion's zone (columns 16–34). Seeds
    // at 33 and 34 are skipped, but the window seeded at 38 counts them: its centre is 38.
    Survey s = nigiri();
    s.fill(33, 40, 43, 44, rice);
    const auto fit = MealFit::detect(s);
    ASSERT_TRUE(fit);
    ASSERT_EQ(fit->portions().size(), 3u);
    // Had the skipped columns 33 and 34 been left out of the count, the centre would be 39. The
    // span stays 31, because the new centre lies between the other two.
    EXPECT_DOUBLE_EQ(fit->portions()[2].x, (38.0 - 40) / 31);
    EXPECT_EQ(fit->portions()[2].color, 0xF0C8B4);
}

TEST(MealDetectTest, SecondPassOnlyAfterTwoPortions) {
    // One tuna block and a rice block: the pale pass would make it a pair, but doesn't run.
    Survey s(Theme::sushi);
    s.fill(20, 40, 30, 44, tuna).fill(50, 40, 60, 44, rice);
    // One portion is not enough for a meal, so the result is empty.
    EXPECT_FALSE(MealFit::detect(s));
}

Survey roeRow(LabelScores scores, int firstWidth = 17) {
    Survey s(Theme::roe, std::move(scores));
    // Both blocks are 15 rows high. At the default 17 columns a block has 17 * 15 = 255 cells, a
    // full roe window; firstWidth narrows only the left one.
    s.fill(4, 30, 4 + firstWidth - 1, 44, roe).fill(50, 30, 66, 44, roe);
    return s;
}

TEST(MealDetectTest, RoeNeedsSalmonAbove015) {
    EXPECT_FALSE(MealFit::detect(roeRow({})));
    // The limit itself is refused. The float 0.15f is slightly above the double 0.15, so the
    // comparison has to be made in float.
    EXPECT_FALSE(MealFit::detect(roeRow({{"salmon", 0.15f}})));
    const auto fit = MealFit::detect(roeRow({{"salmon", 0.16f}}));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->title(), "Nigiri pair");
}

TEST(MealDetectTest, WindowClippedAtColumnZeroDividesByTheFullWindow) {
    // Seeded at column 4, the roe window loses columns -4…-1. Nine columns of 15 rows fill
    // 135 / 255 > 0.5 of it, eight columns 120 / 255 don't (though 120 / 195 would).
    EXPECT_EQ(MealFit::detect(roeRow({{"salmon", 0.5f}}, 9))->portions().size(), 2u);
    // The left block fails the half, 120 / 255 = 0.47, and the right one alone is too few.
    EXPECT_FALSE(MealFit::detect(roeRow({{"salmon", 0.5f}}, 8)));
}

// Grill pieces 7 x 3 on black in rows 40–42, starting at these columns.
Survey grill(std::vector<int> columns, Rgb background = black) {
    Survey s(Theme::grill, {}, background);
    // Starts ten columns apart leave three dark columns between the pieces.
    for (const int c : columns) s.fill(c, 40, c + 6, 42, grilled);
    return s;
}

TEST(MealDetectTest, GrillNeedsThreePiecesNearTheFirstAndDarkCellsBesideThem) {
    EXPECT_FALSE(MealFit::detect(grill({20, 30})));
    const auto three = MealFit::detect(grill({20, 30, 40}));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->title(), "Tabletop grill");
    EXPECT_TRUE(three->grill());
    // The centres are 23, 33 and 43, at most 20 columns from the first. A fourth piece starting at
    // 50 has its centre at 53, exactly 30 away, which is already too far.
    EXPECT_EQ(three->portions().size(), 3u);
    // A piece centred 30 columns from the first is never a seed.
    EXPECT_EQ(MealFit::detect(grill({20, 30, 40, 50})), three);
    // Without a dark cell three rows above or below, nothing is marked.
    EXPECT_FALSE(MealFit::detect(grill({20, 30, 40}, warmGrey)));
}

TEST(MealDetectTest, PortionsStayWithinHalfTheSpan) {
    // One survey for each way of finding portions: the first sushi pass, both sushi passes, the
    // grill and the roe.
    for (const Survey& s :
         {nigiri(), nigiri(white), grill({20, 30, 40}), roeRow({{"salmon", 0.5f}})}) {
        const auto fit = MealFit::detect(s);
        ASSERT_TRUE(fit);
        EXPECT_TRUE(fit->valid());
        for (const Portion& p : fit->portions()) {
            EXPECT_GE(p.width, 0.08);
            // Stricter than valid(), which lets x and z reach 1: positions are measured from the
            // middle of the span, as in 15 / 31 = 0.48 for the pair.
            EXPECT_LE(std::abs(p.x), 0.5);
            EXPECT_LE(std::abs(p.z), 0.5);
        }
    }
}

}  // namespace
}  // namespace qv

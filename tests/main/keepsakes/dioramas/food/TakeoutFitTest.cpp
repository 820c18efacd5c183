/*
 * Checks TakeoutFit in two parts: the record's title, validity and equality, and then detect(),
 * which reads a pair of items from a survey of coloured cells and label scores. Helper functions
 * paint blocks of cells into a Survey, and each detection case pairs such a survey with the exact
 * record expected, or with none. Many cases come in twos on either side of a limit, differing by a
 * cell, a row or a score, so a shifted threshold fails a named case. Expected boxes are given in
 * cells and converted by scaledCells.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodTestSupport.h"

namespace qv {
namespace {

using test::Rgb;
using test::scaledCells;
using test::Survey;
using Kind = TakeoutFit::Kind;

// Fails every ordered comparison and is unequal to itself; the validity and equality tests both
// use this.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The defaults form a valid record, so a case that names one field changes just that one and its
// result can be put down to it.
struct Fields {
    Kind kind = Kind::coffee;
    geo::Rect bounds{{0.1, 0.2}, {0.5, 0.4}};
    double split = 0.5;
    std::int64_t accent = 0x283C64;

    TakeoutFit fit() const { return {kind, bounds, split, accent}; }
};

// --- Record ---

TEST(TakeoutTitleTest, OnePerKind) {
    EXPECT_EQ(Fields{.kind = Kind::coffee}.fit().title(), "Coffee for two");
    EXPECT_EQ(Fields{.kind = Kind::roe}.fit().title(), "Salmon roe and uni");
    EXPECT_EQ(Fields{.kind = Kind::fries}.fit().title(), "Fries and croquette");
}

// The name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
struct ValidityCase {
    const char* name;
    Fields fields;
    bool valid;
};

class TakeoutValidityTest : public ::testing::TestWithParam<ValidityCase> {};

// Both split limits, 0.25 and 0.75, belong to the range. NaN must fail too: a check written as
// "below 0.25 or above 0.75" would be false for it and let it through.
TEST_P(TakeoutValidityTest, ChecksEveryRange) {
    EXPECT_EQ(GetParam().fields.fit().valid(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, TakeoutValidityTest,
    ::testing::Values(ValidityCase{"defaults", {}, true},
                      ValidityCase{"wholePhoto", {.bounds = {{0, 0}, {1, 1}}}, true},
                      ValidityCase{"leavesLeft", {.bounds = {{-0.1, 0}, {0.5, 0.5}}}, false},
                      ValidityCase{"noHeight", {.bounds = {{0.1, 0.1}, {0.5, 0}}}, false},
                      ValidityCase{"split025", {.split = 0.25}, true},
                      ValidityCase{"split075", {.split = 0.75}, true},
                      ValidityCase{"splitBelow", {.split = 0.2499}, false},
                      ValidityCase{"splitAbove", {.split = 0.7501}, false},
                      ValidityCase{"splitNaN", {.split = nan}, false},
                      ValidityCase{"accentWhite", {.accent = 0xFFFFFF}, true},
                      ValidityCase{"accentNegative", {.accent = -1}, false},
                      ValidityCase{"accentTooLarge", {.accent = 0x1000000}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TakeoutEqualityTest, ComparesEveryFieldAndNaNNeverEqual) {
    EXPECT_EQ(Fields{}.fit(), Fields{}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.kind = Kind::roe}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.split = 0.6}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.accent = 1}.fit());
    // The extra parentheses are needed because braces do not shield commas from the macro, which
    // would take the two bounds pairs as separate arguments.
    EXPECT_NE(Fields{}.fit(), (Fields{.bounds = {{0.1, 0.2}, {0.5, 0.5}}}.fit()));
    // One object is compared with itself, so a shortcut that treats the same address as equal
    // would fail here.
    const TakeoutFit nanSplit = Fields{.split = nan}.fit();
    EXPECT_NE(nanSplit, nanSplit);
}

// --- Detection ---

// No colour passes another pair's test, so the surveys can hold several pairs at once.
constexpr Rgb cup{40, 60, 100};
// The expected accents are these colours in hexadecimal: 230, 60, 40 is 0xE63C28, and in the same
// way cup is 0x283C64 and fries 0xDC8C45. For this pair the accent comes from the roe, not the
// uni.
constexpr Rgb roe{230, 60, 40};
constexpr Rgb uni{220, 170, 70};
constexpr Rgb fries{220, 140, 69};
constexpr Rgb ketchup{200, 100, 80};  // the fries' check

// The cup and food scores sit just above limits that are exclusive: later cases show that exactly
// 0.6 for cup and exactly 0.5 for food are not enough.
const LabelScores coffeeScores{{"coffee", 0.31f}, {"cup", 0.61f}};
const LabelScores roeScores{{"roe", 0.51f}, {"food", 0.51f}};
const LabelScores friesScores{{"fries", 0.66f}, {"container", 0.51f}};

// Columns c0…c1 by rows r0…r1, inclusive.
struct Block {
    // As both ends count, a width is c1 - c0 + 1: columns 20 to 29 are ten cells.
    int c0, r0, c1, r1;
};

// Paints both blocks in one colour, so the detector has to tell the two items apart by position.
// The aspect changes the photo's shape but not the cells painted.
Survey pair(LabelScores scores, Rgb color, Block a, Block b, double aspect = 1) {
    Survey s({}, std::move(scores), {}, aspect);
    s.fill(a.c0, a.r0, a.c1, a.r1, color).fill(b.c0, b.r0, b.c1, b.r1, color);
    return s;
}

// Two 10 x 10 cups in rows 40–49, 2.5 widths apart.
Survey cups(LabelScores scores = coffeeScores) {
    return pair(std::move(scores), cup, {20, 40, 29, 49}, {45, 40, 54, 49});
}

// Uni then roe, 61 cells each (a 10 x 6 block and one cell below).
Survey roeAndUni(LabelScores scores = roeScores, int cellsEach = 61) {
    Survey s({}, std::move(scores));
    s.fill(20, 40, 29, 45, uni).fill(40, 40, 49, 45, roe);
    // The 61st cell hangs below each block, which also makes the pair seven rows tall instead of
    // six and so shows up in the expected box.
    if (cellsEach > 60) s.cell(20, 46, uni).cell(40, 46, roe);
    return s;
}

// Fries (12 x 12), a croquette of the same colour (10 x 10 and one cell) and a 4 x 6 check
// starting at `checkColumn`, its centre half a width further.
Survey friesAndCroquette(LabelScores scores = friesScores, int checkColumn = 37,
                         int croquetteCells = 101) {
    Survey s({}, std::move(scores));
    s.fill(20, 40, 31, 51, fries).fill(55, 40, 64, 49, fries);
    if (croquetteCells > 100) s.cell(55, 50, fries);
    // The check is four columns wide, so starting at 37 puts its centre at 39 and starting at 38
    // puts it at 40.
    s.fill(checkColumn, 43, checkColumn + 3, 48, ketchup);
    return s;
}

Survey combined(LabelScores scores) {
    // Puts all three pairs in one survey, in separate bands of rows so that their blocks never
    // touch. Only the scores can then decide which pair is read.
    Survey s = friesAndCroquette(std::move(scores));
    s.fill(20, 10, 29, 19, cup).fill(45, 10, 54, 19, cup);
    s.fill(20, 70, 29, 75, uni).fill(40, 70, 49, 75, roe).cell(20, 76, uni).cell(40, 76, roe);
    return s;
}

struct DetectCase {
    const char* name;
    // A function, so the survey is built when its case runs and not when the parameter list is set
    // up.
    std::function<Survey()> survey;
    std::optional<TakeoutFit> expected;
};

class TakeoutDetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(TakeoutDetectTest, MeasuresThePairTheScoresName) {
    const auto fit = TakeoutFit::detect(GetParam().survey());
    // Two empty optionals compare equal, so an expected nullopt passes only if nothing was
    // detected.
    EXPECT_EQ(fit, GetParam().expected);
    if (fit) {
        // A detected record must pass its own range checks, so a pair whose split or box would
        // fall outside them has to be refused or clipped first.
        EXPECT_TRUE(fit->valid());
    }
}

// The cups span columns 20 to 54 and rows 40 to 49. Ten cells more on each side give a box from
// column 10, 55 wide, and from row 30, 30 high.
const TakeoutFit coffee{Kind::coffee, scaledCells(10, 30, 55, 30), 0.5, 0x283C64};

INSTANTIATE_TEST_SUITE_P(
    Pairs, TakeoutDetectTest,
    ::testing::Values(
        // The box reaches one cup height beyond both cups.
        DetectCase{"coffee", [] { return cups(); }, coffee},
        DetectCase{"coffeeAtTheEdge",
                   [] {
                       // A full reach would start at column -8. The box is cut at 0 and ends after
                       // column 46, hence the width of 47.
                       return pair(coffeeScores, cup, {2, 40, 11, 49}, {27, 40, 36, 49});
                   },
                   TakeoutFit{Kind::coffee, scaledCells(0, 30, 47, 30), 0.5, 0x283C64}},
        DetectCase{"cupsApart16",
                   [] {
                       // The centres are 16 cells apart, 1.6 cup widths, which is too close. The
                       // next case shows that 1.7 widths is enough.
                       return pair(coffeeScores, cup, {20, 40, 29, 49}, {36, 40, 45, 49});
                   },
                   std::nullopt},
        DetectCase{"cupsApart17",
                   [] {
                       return pair(coffeeScores, cup, {20, 40, 29, 49}, {37, 40, 46, 49});
                   },
                   TakeoutFit{Kind::coffee, scaledCells(10, 30, 47, 30), 0.5, 0x283C64}},
        DetectCase{"cupsApart40",
                   [] {
                       // Four cup widths between centres is still accepted; one cell more, in the
                       // next case, is not.
                       return pair(coffeeScores, cup, {20, 40, 29, 49}, {60, 40, 69, 49});
                   },
                   TakeoutFit{Kind::coffee, scaledCells(10, 30, 70, 30), 0.5, 0x283C64}},
        DetectCase{"cupsApart41",
                   [] {
                       return pair(coffeeScores, cup, {20, 40, 29, 49}, {61, 40, 70, 49});
                   },
                   std::nullopt},
        // Square cups in a 2:1 photo are too flat.
        DetectCase{"flatCups",
                   [] {
                       // The cups cover as many columns as rows, but a cell is twice as wide as it
                       // is high here, so they are only half as tall as they are wide.
                       return pair(coffeeScores, cup, {20, 40, 29, 49}, {45, 40, 54, 49}, 2);
                   },
                   std::nullopt},
        DetectCase{"cup24Cells",
                   [] {
                       // The second cup is 4 by 6, exactly 24 cells. The split is the first width
                       // over both, 10 / 14, and the reach stays ten cells on the right too,
                       // although this cup is only six high.
                       return pair(coffeeScores, cup, {20, 40, 29, 49}, {42, 42, 45, 47});
                   },
                   TakeoutFit{Kind::coffee, scaledCells(10, 30, 46, 30), 10.0 / 14, 0x283C64}},
        DetectCase{
            "cup23Cells",
            [] {
                // Clearing a corner cell lowers the count to 23 and leaves the cup's outer box
                // unchanged, so the count alone causes the refusal.
                return pair(coffeeScores, cup, {20, 40, 29, 49}, {42, 42, 45, 47}).cell(45, 47, {});
            },
            std::nullopt},
        // Box centres on rows 12 and 84 are out; 13 and 83 are in.
        DetectCase{"cupsCentredOnRow12",
                   [] {
                       return pair(coffeeScores, cup, {20, 7, 29, 16}, {45, 7, 54, 16});
                   },
                   std::nullopt},
        DetectCase{"cupsCentredOnRow13",
                   [] {
                       // Rows 8 to 17 run from edge 8 to edge 18, so the centre is 13. The reach
                       // would start at row -2 and is cut at 0, which leaves 28 rows.
                       return pair(coffeeScores, cup, {20, 8, 29, 17}, {45, 8, 54, 17});
                   },
                   TakeoutFit{Kind::coffee, scaledCells(10, 0, 55, 28), 0.5, 0x283C64}},
        DetectCase{"cupsCentredOnRow84",
                   [] {
                       return pair(coffeeScores, cup, {20, 79, 29, 88}, {45, 79, 54, 88});
                   },
                   std::nullopt},
        DetectCase{"cupsCentredOnRow83",
                   [] {
                       // The centre is (78 + 88) / 2 = 83. A full reach would end at row 98, but
                       // the box stops at 68 + 28 = 96, cut at the photo's bottom edge.
                       return pair(coffeeScores, cup, {20, 78, 29, 87}, {45, 78, 54, 87});
                   },
                   TakeoutFit{Kind::coffee, scaledCells(10, 68, 55, 28), 0.5, 0x283C64}},
        // The chosen reading is final, and a cup score of exactly 0.6 doesn't choose coffee.
        DetectCase{"coffeeScoresWithoutCups",
                   [] {
                       // Fries and a croquette are there and score high, yet nothing is found:
                       // once the scores choose coffee, a failed search for cups does not fall
                       // back to another pair.
                       return friesAndCroquette(
                           {{"coffee", 0.9f}, {"cup", 0.9f}, {"fries", 0.9f}, {"container", 0.9f}});
                   },
                   std::nullopt},
        DetectCase{
            "cup06ReadsRoe",
            [] {
                // The cups are in the survey as well, so the roe result shows that the scores pick
                // the pair, not what happens to be visible.
                return combined({{"coffee", 0.9f}, {"cup", 0.6f}, {"roe", 0.51f}, {"food", 0.51f}});
            },
            TakeoutFit{Kind::roe, scaledCells(18, 68, 34, 11), 0.5, 0xE63C28}},
        DetectCase{"roe", [] { return roeAndUni(); },
                   TakeoutFit{Kind::roe, scaledCells(18, 38, 34, 11), 0.5, 0xE63C28}},
        DetectCase{"roe60Cells", [] { return roeAndUni(roeScores, 60); }, std::nullopt},
        DetectCase{"roeFood05",
                   [] {
                       return roeAndUni({{"roe", 0.9f}, {"food", 0.5f}});
                   },
                   std::nullopt},
        // Split exactly 0.75, then a first half more than three times as wide.
        DetectCase{"split075",
                   [] {
                       Survey s({}, roeScores);
                       // The widths are 30 and 10, so the split is 30 / 40 = 0.75. Both blocks, 90
                       // and 70 cells, are well over the 61 needed.
                       return s.fill(10, 40, 39, 42, uni).fill(50, 40, 59, 46, roe);
                   },
                   TakeoutFit{Kind::roe, scaledCells(8, 38, 54, 11), 0.75, 0xE63C28}},
        DetectCase{"splitAbove075",
                   [] {
                       Survey s({}, roeScores);
                       // The widths 31 and 10 give a split of about 0.756. The uni still has 62
                       // cells, enough to count, so only the split can rule the pair out.
                       return s.fill(10, 40, 40, 41, uni).fill(50, 40, 59, 46, roe);
                   },
                   std::nullopt},
        DetectCase{"fries", [] { return friesAndCroquette(); },
                   TakeoutFit{Kind::fries, scaledCells(18, 38, 49, 16), 12.0 / 22, 0xDC8C45}},
        DetectCase{"croquette100Cells", [] { return friesAndCroquette(friesScores, 37, 100); },
                   std::nullopt},
        // The check's centre (column 40) on the right edge of the fries' reach is outside.
        DetectCase{"checkOnTheReachEdge", [] { return friesAndCroquette(friesScores, 38); },
                   std::nullopt},
        DetectCase{"noScores", [] { return combined({}); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv

/*
 * Checks what a PlatterFit record accepts and how PlatterFit::detect finds one in a photo reduced
 * to a 96 by 96 grid of coloured cells with label scores. Fields builds records that differ from a
 * valid default in the named members. For detection, Table, takoyaki, bowls and Pan paint
 * synthetic surveys, and each test moves one edge, count or score across a limit. Fills include
 * both end cells and later fills cover earlier ones, so the order of painting matters. Detection
 * tries its readings in sequence, and the tests also fix which reading ends it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodTestSupport.h"

namespace qv {
namespace {

using test::cells;
using test::Rgb;
using test::Survey;
using Kind = PlatterFit::Kind;
using Colors = std::vector<std::int64_t>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Six colours is the one accepted count, and 0xFFFFFF is the largest accepted value, so the valid
// case also covers the upper limit.
const Colors sixBuns{1, 2, 3, 4, 5, 0xFFFFFF};

// The defaults make a valid pastry, so each case names only the members it changes. Designated
// initialisers must follow the order of declaration, which matters when a member is added.
struct Fields {
    Kind kind = Kind::pastry;
    geo::Rect bounds{{0.1, 0.2}, {0.5, 0.4}};
    std::int64_t accent = 0xDCA03C;
    double depth = 0.75;
    std::optional<Colors> bunColors = std::nullopt;

    PlatterFit fit() const { return {kind, bounds, accent, depth, bunColors}; }
};

// --- Record ---

TEST(PlatterTitleTest, OnePerKind) {
    const std::pair<Kind, const char*> titles[] = {{Kind::pastry, "Sugar-dusted pastry"},
                                                   {Kind::tasting, "Tasting plate"},
                                                   {Kind::takoyaki, "Takoyaki"},
                                                   {Kind::bowls, "Noodle sets for two"},
                                                   {Kind::buns, "Pan-fried buns"}};
    for (const auto& [kind, title] : titles) EXPECT_EQ(Fields{.kind = kind}.fit().title(), title);
}

struct ValidityCase {
    const char* name;
    Fields fields;
    bool valid;
};

class PlatterValidityTest : public ::testing::TestWithParam<ValidityCase> {};

// Bun colours are required for buns and forbidden for every other kind, where even an empty list
// counts as present. Bounds are an origin and a size: 0.7 + 0.31 passes 1 and fails, while the
// whole photo fits exactly. NaN compares false with every limit, so the depth has to be tested for
// being inside its range, not for being outside it.
TEST_P(PlatterValidityTest, ChecksEveryRange) {
    EXPECT_EQ(GetParam().fields.fit().valid(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, PlatterValidityTest,
    ::testing::Values(
        ValidityCase{"defaults", {}, true},
        ValidityCase{"buns", {.kind = Kind::buns, .bunColors = sixBuns}, true},
        ValidityCase{"bunsWithoutColors", {.kind = Kind::buns}, false},
        ValidityCase{"fiveBuns", {.kind = Kind::buns, .bunColors = Colors{1, 2, 3, 4, 5}}, false},
        ValidityCase{
            "sevenBuns", {.kind = Kind::buns, .bunColors = Colors{1, 2, 3, 4, 5, 6, 7}}, false},
        ValidityCase{
            "bunNegative", {.kind = Kind::buns, .bunColors = Colors{1, 2, 3, -1, 5, 6}}, false},
        ValidityCase{"bunTooLarge",
                     {.kind = Kind::buns, .bunColors = Colors{1, 2, 3, 4, 5, 0x1000000}},
                     false},
        ValidityCase{"tastingWithBuns", {.kind = Kind::tasting, .bunColors = sixBuns}, false},
        ValidityCase{"pastryWithNoBuns", {.bunColors = Colors{}}, false},
        ValidityCase{"wholePhoto", {.bounds = {{0, 0}, {1, 1}}}, true},
        ValidityCase{"leavesBottom", {.bounds = {{0, 0.7}, {0.5, 0.31}}}, false},
        ValidityCase{"noWidth", {.bounds = {{0.1, 0.1}, {0, 0.5}}}, false},
        ValidityCase{"accentNegative", {.accent = -1}, false},
        ValidityCase{"accentTooLarge", {.accent = 0x1000000}, false},
        ValidityCase{"depthHalf", {.depth = 0.5}, true},
        ValidityCase{"depthOne", {.depth = 1}, true},
        ValidityCase{"depthBelow", {.depth = 0.4999}, false},
        ValidityCase{"depthAbove", {.depth = 1.0001}, false},
        ValidityCase{"depthNaN", {.depth = nan}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatterEqualityTest, ComparesEveryFieldAndNaNNeverEqual) {
    EXPECT_EQ(Fields{}.fit(), Fields{}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.kind = Kind::tasting}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.accent = 0}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.depth = 0.7500001}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.bunColors = Colors{}}.fit());
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. The lists hold the same colours in another order and must differ, since each
    // position belongs to one bun.
    EXPECT_NE((Fields{.bunColors = Colors{1, 2}}.fit()), (Fields{.bunColors = Colors{2, 1}}.fit()));
    const PlatterFit nanDepth = Fields{.depth = nan}.fit();
    // Compares the object with itself: equality has to go through the members, as a shortcut on
    // the address would call it equal.
    EXPECT_NE(nanDepth, nanDepth);
}

// --- Detection ---

constexpr Rgb black{0, 0, 0}, white{255, 255, 255};
constexpr Rgb sugar{240, 230, 200};   // pale
constexpr Rgb crust{220, 160, 60};    // golden
constexpr Rgb plate{60, 80, 200};     // blue
constexpr Rgb board{80, 60, 40};      // dark
constexpr Rgb tomato{200, 40, 40};    // red
constexpr Rgb cheese{240, 220, 180};  // pale
constexpr Rgb nori{60, 120, 40};      // green
constexpr Rgb pan{230, 210, 150};     // bright
// Differs from the pan only in blue, 90 against 150, which is enough to end a bright run.
constexpr Rgb seam{230, 210, 90};     // not bright

// On white: a tasting board in rows 30–49 with a red item flush on its left edge and a pale
// one; below it a pastry: sugar over a crust, a plate touching the sugar's reach.
struct Table {
    int sugarCells = 192;
    int redColumn = 20;  // the red item's first column; the board starts at 20
    int plateEnd = 31;   // the plate's last column; the sugar's reach starts at 32

    Survey survey(LabelScores scores) const {
        Survey s({}, std::move(scores), white);
        s.fill(20, 30, 59, 49, board)
            .fill(redColumn, 35, redColumn + 5, 40, tomato)
            .fill(45, 38, 48, 40, cheese);
        s.fill(40, 55, 55, 66, sugar).fill(38, 67, 57, 84, crust);
        s.fill(plateEnd - 7, 55, plateEnd, 65, plate);
        // Takes out the two bottom corners one at a time. The rest of their row and columns stays,
        // so the count drops to 191 or 190 while the sugar's box keeps its size.
        if (sugarCells <= 191) s.cell(55, 66, white);
        if (sugarCells <= 190) s.cell(40, 66, white);
        return s;
    }
};

const LabelScores pastryScores{{"bread", 0.08f}, {"food", 0.08f}};
const LabelScores tastingScores{{"cheese", 0.08f}, {"plate", 0.13f}};

// The two score sets merged here share no label, so no score is lost to a duplicate key.
LabelScores merged(LabelScores a, const LabelScores& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST(PlatterDetectTest, Pastry) {
    const auto fit = PlatterFit::detect(Table{.sugarCells = 191}.survey(pastryScores));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::pastry);
    // Sugar and crust together; 30 rows over 20 columns clamps the depth to 1.
    EXPECT_EQ(fit->bounds(), cells(38, 55, 20, 30));
    EXPECT_EQ(fit->accent(), 0xDCA03C);
    EXPECT_EQ(fit->depth(), 1);
    EXPECT_FALSE(fit->bunColors());
}

TEST(PlatterDetectTest, AFailedPastryEndsDetection) {
    // Every reading below the pastry would find the tasting board.
    const LabelScores both = merged(pastryScores, tastingScores);
    // The sugar is one cell short here, and in the next line the plate ends one column before the
    // reach. Either failure has to return nothing, not fall through to the tasting board that the
    // merged scores would allow.
    EXPECT_FALSE(PlatterFit::detect(Table{.sugarCells = 190}.survey(both)));
    EXPECT_FALSE(PlatterFit::detect(Table{.plateEnd = 30}.survey(both)));
    // Food at exactly 0.07 doesn't take the pastry path; the tasting comes next.
    LabelScores weakFood = both;
    weakFood["food"] = 0.07f;
    // The default table also holds a complete pastry, so finding the tasting board proves that the
    // pastry reading was not entered.
    const auto tasting = PlatterFit::detect(Table{}.survey(weakFood));
    ASSERT_TRUE(tasting);
    EXPECT_EQ(tasting->kind(), Kind::tasting);
}

TEST(PlatterDetectTest, TastingBoardHoldsItsItemsEdgesIncluded) {
    const auto fit = PlatterFit::detect(Table{}.survey(tastingScores));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::tasting);
    EXPECT_EQ(fit->bounds(), cells(20, 30, 40, 20));
    EXPECT_EQ(fit->accent(), 0xC82828);
    EXPECT_EQ(fit->depth(), 0.5);
    // A red item reaching past the board's edge is not on it.
    EXPECT_FALSE(PlatterFit::detect(Table{.redColumn = 19}.survey(tastingScores)));
}

// Two pale balls beside a green topping: the first touches the topping's reach only at its
// right edge (column 24).
Survey takoyaki(int firstBall = 17) {
    Survey s({}, {{"carton", 0.21f}, {"vegetable", 0.21f}, {"food", 0.21f}});
    s.fill(40, 40, 45, 44, nori)
        .fill(firstBall, 40, firstBall + 6, 46, sugar)
        .fill(50, 45, 56, 51, sugar);
    return s;
}

TEST(PlatterDetectTest, TakoyakiBallsTouchingTheReachCount) {
    const auto fit = PlatterFit::detect(takoyaki());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::takoyaki);
    // The balls together span columns 17 to 56 and rows 40 to 51. The expected box lies 9 columns
    // and 4 rows outside that on each side: 40 + 18 = 58 and 12 + 8 = 20.
    EXPECT_EQ(fit->bounds(), cells(8, 36, 58, 20));
    EXPECT_EQ(fit->accent(), 0x3C7828);
    // 20 rows over 58 columns is clamped up.
    EXPECT_EQ(fit->depth(), 0.5);
    // One column further left, the first ball's right edge is at 23 and misses the reach. The
    // second ball alone isn't enough.
    EXPECT_FALSE(PlatterFit::detect(takoyaki(16)));
}

// Two blue bowls set apart by (40, 30) cells by default, red contents between them.
Survey bowls(int secondColumn = 50, LabelScores scores = {{"bowl", 0.61f}, {"soup", 0.41f}}) {
    Survey s({}, std::move(scores));
    s.fill(10, 20, 17, 27, plate)
        .fill(secondColumn, 50, secondColumn + 7, 57, plate)
        .fill(30, 35, 39, 43, tomato);
    return s;
}

TEST(PlatterDetectTest, Bowls) {
    const auto fit = PlatterFit::detect(bowls());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::bowls);
    // The bowls together span columns 10 to 57 and rows 20 to 57, and the box lies 8 columns and 3
    // rows outside that: 48 + 16 = 64 and 38 + 6 = 44.
    EXPECT_EQ(fit->bounds(), cells(2, 17, 64, 44));
    EXPECT_EQ(fit->accent(), 0xC82828);
    EXPECT_EQ(fit->depth(), 44.0 / 64);
    // Centres exactly 28 columns apart are too close.
    EXPECT_TRUE(PlatterFit::detect(bowls(39)));
    EXPECT_FALSE(PlatterFit::detect(bowls(38)));
}

// A bright pan whose top row is one run of `length` cells from x0 at row y; seams below the
// top row keep every later row's runs short, so it is the only candidate. Six buns fill the
// inner ellipses of the spots the scan samples, bun k coloured (200, 150, 60 + k).
struct Pan {
    int x0 = 16, length = 64, y = 20;
    double aspect = 1;

    // Three quarters of the length, corrected for the photo's aspect and cut off at the grid's
    // last row. The default gives 0.75 · 64 = 48 rows; a length of 40 starting at row 71 would
    // give 30 but has only 25 left.
    int height() const { return int(std::min(96.0 - y, std::trunc(0.75 * aspect * length))); }
    // Spots 0 to 2 form the upper row and 3 to 5 the lower one, at 0.2, 0.5 and 0.8 of the length.
    // In the default pan the upper centres are at columns 28.8, 48 and 67.2.
    double cx(int k) const { return x0 + (0.2 + 0.3 * (k % 3)) * length; }
    double cy(int k) const { return y + (k < 3 ? 0.3 : 0.7) * height(); }
    // Distance scaled by the spot's half-axes, so 1 lies on its ellipse. Below 0.75 is the inner
    // part that holds the bun, and above 1.05 is the surround in the corners of the box.
    double d(int k, int i, int j) const {
        return std::hypot((i - cx(k)) / (0.15 * length), (j - cy(k)) / (0.2 * height()));
    }
    // The cells of spot k's box.
    template <class F>
    void spot(int k, F&& visit) const {
        const double rx = 0.15 * length, ry = 0.2 * height();
        for (int j = int(std::trunc(cy(k) - ry)); j <= int(std::trunc(cy(k) + ry)); ++j)
            for (int i = int(std::trunc(cx(k) - rx)); i <= int(std::trunc(cx(k) + rx)); ++i)
                visit(i, j, d(k, i, j));
    }

    Survey survey(LabelScores scores = {{"food", 0.36f}}) const {
        Survey s({}, std::move(scores), black, aspect);
        const int h = height();
        s.fill(x0, y, std::min(95, x0 + length - 1), y + h - 1, pan);
        // The top row stays whole because the seams start at y + 1. In the default pan they stand
        // at columns 37 and 58 and leave runs of 21, 20 and 21 cells, all under the 30 a run
        // needs.
        for (const int c : {x0 + length / 3, x0 + 2 * length / 3})
            if (c < 96) s.fill(c, y + 1, c, y + h - 1, seam);
        for (int k = 0; k < 6; ++k) {
            spot(k, [&](int i, int j, double d) {
                if (d < 0.75) s.cell(i, j, {200, 150, 60 + k});
            });
        }
        return s;
    }
    geo::Rect bounds() const { return cells(x0, y, length, height()); }
};

TEST(PlatterDetectTest, BunsFromSixSpotsInOrder) {
    const auto fit = PlatterFit::detect(Pan{}.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::buns);
    EXPECT_EQ(fit->bounds(), cells(16, 20, 64, 48));
    // The blue value 60 + k is 0x3C + k, so the colours prove both the order of the spots and that
    // each reading stays inside its own bun. The accent is the first bun's colour.
    EXPECT_EQ(fit->bunColors(),
              (Colors{0xC8963C, 0xC8963D, 0xC8963E, 0xC8963F, 0xC89640, 0xC89641}));
    EXPECT_EQ(fit->accent(), 0xC8963C);
    EXPECT_EQ(fit->depth(), 0.75);
    EXPECT_TRUE(fit->valid());
}

struct GateCase {
    const char* name;
    LabelScores scores;
    bool buns;
};

class PlatterBunGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(PlatterBunGateTest, ScanRunsOnlyForFoodWithoutPeopleOrAnimals) {
    const auto fit = PlatterFit::detect(Pan{}.survey(GetParam().scores));
    EXPECT_EQ(fit.has_value(), GetParam().buns);
    if (fit) {
        EXPECT_EQ(fit->kind(), Kind::buns);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scores, PlatterBunGateTest,
    ::testing::Values(GateCase{"noScores", {}, false}, GateCase{"food036", {{"food", 0.36f}}, true},
                      GateCase{"food035", {{"food", 0.35f}}, false},
                      GateCase{"people049", {{"food", 0.36f}, {"people", 0.49f}}, true},
                      GateCase{"people05", {{"food", 0.36f}, {"people", 0.5f}}, false},
                      GateCase{"hand05", {{"food", 0.36f}, {"hand", 0.5f}}, false},
                      GateCase{"wildlife", {{"food", 0.36f}, {"animal", 0.45f}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct RunCase {
    const char* name;
    Pan pan;
    bool buns;
};

class PlatterBunRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(PlatterBunRunTest, RunsOf30To89CellsAboveRow72) {
    const RunCase& c = GetParam();
    const auto fit = PlatterFit::detect(c.pan.survey());
    ASSERT_EQ(fit.has_value(), c.buns);
    if (fit) {
        EXPECT_EQ(fit->bounds(), c.pan.bounds());
        // The length is multiplied by the aspect to make rows and columns comparable: run30 has 33
        // rows over 1.5 · 30 = 45, or 0.733. The two checks below show that the lower clamp at 0.5
        // played no part in the result.
        EXPECT_EQ(fit->depth(), c.pan.height() / (c.pan.aspect * c.pan.length));
        EXPECT_GT(fit->depth(), 0.5);
        EXPECT_LE(fit->depth(), 0.75);
    }
}

INSTANTIATE_TEST_SUITE_P(Pans, PlatterBunRunTest,
                         ::testing::Values(
                             // A run of 30 needs a wide photo to be 24 rows tall.
                             RunCase{"run29", {.x0 = 30, .length = 29, .aspect = 1.5}, false},
                             RunCase{"run30", {.x0 = 30, .length = 30, .aspect = 1.5}, true},
                             RunCase{"run89", {.x0 = 3, .length = 89, .y = 25}, true},
                             RunCase{"run90", {.x0 = 3, .length = 90, .y = 25}, false},
                             RunCase{"row71", {.x0 = 30, .length = 40, .y = 71}, true},
                             RunCase{"row72", {.x0 = 30, .length = 40, .y = 72}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlatterDetectTest, ExcludedSpotsDropTheBuns) {
    const Pan pan;
    // Every inner cell of one spot excluded.
    Survey inner = pan.survey();
    // One spot without a usable inner cell drops the whole detection; the other five buns are not
    // returned on their own.
    pan.spot(3, [&](int i, int j, double d) {
        if (d < 0.75) inner.exclude(i, j);
    });
    EXPECT_FALSE(PlatterFit::detect(inner));

    // As many excluded as usable surround cells, then one fewer excluded.
    std::vector<std::pair<int, int>> surround;
    pan.spot(0, [&](int i, int j, double d) {
        if (d > 1.05) surround.emplace_back(i, j);
    });
    // An even count is needed so that half of the cells is exactly as many as remain. That tie
    // must fail, and giving back a single cell must make the spot usable again.
    ASSERT_EQ(surround.size() % 2, 0u);
    Survey half = pan.survey();
    for (std::size_t k = 0; k < surround.size() / 2; ++k)
        half.exclude(surround[k].first, surround[k].second);
    EXPECT_FALSE(PlatterFit::detect(half));
    // The mask is stored row by row, 96 cells to a row, and each pair holds the column first.
    half.survey.excluded[surround[0].second * 96 + surround[0].first] = false;
    EXPECT_EQ(PlatterFit::detect(half)->bounds(), pan.bounds());

    // The patch readings ignore exclusions.
    Survey covered = bowls();
    covered.survey.excluded.fill(true);
    // The Bowls test shows that this survey is detected, so the equality compares two records and
    // not two empty results.
    EXPECT_EQ(PlatterFit::detect(covered), PlatterFit::detect(bowls()));
}

}  // namespace
}  // namespace qv

// The souvenir detector on painted surveys: the label cascade, then each kind's patches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/survey/SceneSurvey.h"
#include "tests/main/keepsakes/dioramas/SurveyPainter.h"
#include "tests/main/keepsakes/dioramas/garden/RecordPrinters.h"

namespace qv {
namespace {

using Kind = MementoFit::Kind;
using test::expectCells;
using test::Rgb;
using test::SurveyPainter;

// Cells each patch test passes; the background passes none of them.
constexpr Rgb ground{60, 60, 60};        // also dark at levels 84 and 104
constexpr Rgb paperCell{230, 220, 210};  // 0xE6DCD2
constexpr Rgb pinkCell{230, 150, 200};   // 0xE696C8
constexpr Rgb yellowCell{230, 200, 60};
constexpr Rgb redCell{180, 30, 40};  // 0xB41E28
constexpr Rgb orangeCell{230, 140, 60};
constexpr Rgb goldCell{200, 180, 90};  // 0xC8B45A
constexpr Rgb silverCell{170, 175, 190};
constexpr Rgb glassCell{220, 120, 60};  // 0xDC783C
constexpr Rgb wall{200, 200, 200};      // light, no glass, no paper

const LabelScores paperLabels{{"ticket", 0.09f}, {"receipt", 0.09f}, {"tableware", 0.41f}};
const LabelScores lampLabels{{"stained_glass", 0.41f}};

void expectKind(const std::optional<MementoFit>& fit, Kind kind) {
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), kind) << testing::PrintToString(*fit);
    EXPECT_TRUE(fit->valid()) << testing::PrintToString(*fit);
}

// --- Paper ---

// A paper patch of columns 20...20 + width - 1 and rows 10...10 + height - 1, with `extra` cells
// of the row below it.
SurveyPainter paperSheet(int width, int height, int extra = 0) {
    SurveyPainter p(ground);
    p.fill(20, 10, width, height, paperCell);
    if (extra > 0) p.row(10 + height, 20, 20 + extra - 1, paperCell);
    return p;
}

// Columns 20...30 of rows 10...49 and columns 30...41 of row 50, the first cell left out
// unless `full`.
SurveyPainter paperL(bool full) {
    SurveyPainter p(ground);
    p.fill(20, 10, 11, 40, paperCell).row(50, 30, 41, paperCell);
    if (!full) p.cell(20, 10, ground);
    return p;
}

struct PaperCase {
    const char* name;
    SurveyPainter survey;
    LabelScores scores;
    std::optional<Kind> kind;
};

class MementoPaper : public testing::TestWithParam<PaperCase> {};

TEST_P(MementoPaper, TallTagOrWideMenu) {
    SurveyPainter p = GetParam().survey;
    const auto fit = MementoFit::detect(p.scores(GetParam().scores).survey());
    if (!GetParam().kind) {
        EXPECT_FALSE(fit) << testing::PrintToString(*fit);
        return;
    }
    expectKind(fit, *GetParam().kind);
}

// 22 x 20 cells and a part of a 21st row: 451 cells fill more than half of their box.
INSTANTIATE_TEST_SUITE_P(
    Sheets, MementoPaper,
    testing::Values(
        PaperCase{"cells451", paperSheet(22, 20, 11), paperLabels, Kind::menu},
        PaperCase{"cells450", paperSheet(22, 20, 10), paperLabels, std::nullopt},
        PaperCase{"tag", paperSheet(20, 30), paperLabels, Kind::tag},
        // Height over width 28 / 20 and 29 / 20: neither below 1.4 nor above 1.45.
        PaperCase{"asp1.4", paperSheet(20, 28), paperLabels, std::nullopt},
        PaperCase{"asp1.45", paperSheet(20, 29), paperLabels, std::nullopt},
        PaperCase{"asp1.35", paperSheet(20, 27), paperLabels, Kind::menu},
        // The photo's aspect ratio counts: 20 x 30 cells on a wide photo are wide paper.
        PaperCase{"tagCellsOnAWidePhoto", paperSheet(20, 30).aspect(1.5), paperLabels, Kind::menu},
        PaperCase{"tagWithoutTicket",
                  paperSheet(20, 30),
                  {{"printed_page", 0.56f}, {"tableware", 0.41f}},
                  std::nullopt},
        PaperCase{"menuWithoutTableware",
                  paperSheet(22, 21),
                  {{"ticket", 0.09f}, {"receipt", 0.09f}},
                  std::nullopt},
        PaperCase{"printedPage",
                  paperSheet(22, 21),
                  {{"printed_page", 0.56f}, {"tableware", 0.41f}},
                  Kind::menu},
        PaperCase{"ticketAtItsThreshold",
                  paperSheet(20, 30),
                  {{"ticket", 0.08f}, {"receipt", 0.09f}},
                  std::nullopt},
        PaperCase{"printedPageAtItsThreshold",
                  paperSheet(22, 21),
                  {{"printed_page", 0.55f}, {"tableware", 0.41f}},
                  std::nullopt},
        // The record's aspect range: 10 x 46 cells and 46 x 10.
        PaperCase{"aspectAboveThree", paperSheet(10, 46), paperLabels, std::nullopt},
        PaperCase{"aspectBelowAHalf", paperSheet(46, 10), paperLabels, std::nullopt},
        // An L of 451 cells in a 22 x 41 box fills exactly half of it; one more cell is more.
        PaperCase{"halfItsBox", paperL(false), paperLabels, std::nullopt},
        PaperCase{"overHalfItsBox", paperL(true), paperLabels, Kind::tag}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST(MementoPaper, BoundsAspectAndAccent) {
    const auto fit = MementoFit::detect(paperSheet(20, 30).scores(paperLabels).survey());
    expectKind(fit, Kind::tag);
    expectCells(fit->bounds(), 20, 10, 20, 30);
    EXPECT_DOUBLE_EQ(fit->aspect(), 1.5);
    EXPECT_EQ(fit->accent(), 0xE6DCD2);
}

// --- The label cascade ---

// A pink plush head over a yellow body, 9 x 9 cells each.
SurveyPainter plushScene() {
    SurveyPainter p(ground);
    p.fill(40, 20, 9, 9, pinkCell).fill(40, 29, 9, 9, yellowCell);
    return p;
}

TEST(MementoCascade, FirstBranchWhoseLabelsPassDecides) {
    SurveyPainter p = plushScene();
    expectKind(MementoFit::detect(p.score("stuffed_animals", 0.23f).survey()), Kind::plush);
    // Paper labels come first, and no paper is found: nothing, though the plush is there.
    EXPECT_FALSE(MementoFit::detect(p.scores(paperLabels).score("stuffed_animals", 0.9f).survey()));
    EXPECT_FALSE(MementoFit::detect(plushScene().score("stuffed_animals", 0.22f).survey()));
    EXPECT_FALSE(MementoFit::detect(plushScene().survey()));
    EXPECT_FALSE(MementoFit::detect(plushScene().score("ticket", 0.9f).survey()));
}

TEST(MementoPlush, HeadOverBody) {
    const auto fit = MementoFit::detect(plushScene().score("stuffed_animals", 0.23f).survey());
    expectKind(fit, Kind::plush);
    expectCells(fit->bounds(), 40, 20, 9, 18);
    EXPECT_DOUBLE_EQ(fit->aspect(), 2);
    EXPECT_EQ(fit->accent(), 0xE696C8);

    // 80 cells of head; a body above the head; a body beside it.
    SurveyPainter small = plushScene();
    small.cell(48, 28, ground);
    SurveyPainter upside(ground);
    upside.fill(40, 29, 9, 9, pinkCell).fill(40, 20, 9, 9, yellowCell);
    SurveyPainter aside(ground);
    aside.fill(40, 20, 9, 9, pinkCell).fill(44, 29, 9, 9, yellowCell);
    for (SurveyPainter* s : {&small, &upside, &aside})
        EXPECT_FALSE(MementoFit::detect(s->score("stuffed_animals", 0.23f).survey()));
}

TEST(MementoStatue, RedCrestOnAnOrangeBase) {
    // 10 x 11 and 11 x 10 cells: 110 each.
    SurveyPainter p(ground);
    p.fill(40, 20, 10, 11, redCell).fill(39, 32, 11, 10, orangeCell);
    const LabelScores labels{{"statue", 0.51f}, {"toy", 0.11f}};
    const auto fit = MementoFit::detect(p.scores(labels).survey());
    expectKind(fit, Kind::statue);
    expectCells(fit->bounds(), 39, 20, 11, 22);
    EXPECT_EQ(fit->accent(), 0xB41E28);
    EXPECT_FALSE(MementoFit::detect(p.score("toy", 0.1f).survey()));
    // The base beside the crest rather than below it.
    SurveyPainter aside(ground);
    aside.fill(40, 20, 10, 11, redCell).fill(51, 32, 11, 10, orangeCell);
    EXPECT_FALSE(MementoFit::detect(aside.scores(labels).survey()));
}

// --- Cans ---

// A gold lid of 4 x 4 cells at (x, y) on a silver can of 12 x 24 cells around it.
void can(SurveyPainter& p, int x, int y, bool silver = true) {
    if (silver) p.fill(x - 4, y - 6, 12, 24, silverCell);
    p.fill(x, y, 4, 4, goldCell);
}

struct CansCase {
    const char* name;
    std::vector<int> lids;  // the lids' first columns, on row 30
    bool found;
};

class MementoCans : public testing::TestWithParam<CansCase> {};

TEST_P(MementoCans, ExactlyTwoLidsOnSilverSideBySide) {
    SurveyPainter p(ground);
    for (const int x : GetParam().lids) can(p, x, 30);
    const auto fit = MementoFit::detect(p.score("cup", 0.46f).survey());
    if (!GetParam().found) {
        EXPECT_FALSE(fit) << testing::PrintToString(*fit);
        return;
    }
    expectKind(fit, Kind::cans);
}

INSTANTIATE_TEST_SUITE_P(
    Lids, MementoCans,
    testing::Values(CansCase{"two", {20, 50}, true}, CansCase{"one", {20}, false},
                    CansCase{"three", {10, 40, 70}, false}, CansCase{"apart10", {20, 30}, true},
                    CansCase{"apart9", {20, 29}, false}, CansCase{"apart48", {20, 68}, true},
                    CansCase{"apart49", {20, 69}, false}),
    [](const auto& info) { return info.param.name; });

TEST(MementoCans, BoundsOfTwoCansTwiceAsTallAsWide) {
    SurveyPainter p(ground);
    can(p, 20, 30);
    can(p, 50, 30);
    // A third lid without silver around it is no candidate.
    can(p, 80, 60, false);
    const auto fit = MementoFit::detect(p.score("cup", 0.46f).survey());
    expectKind(fit, Kind::cans);
    // Lid centres (22, 32) and (52, 32): w = 36, h = 72, each can from 0.35 h above its centre.
    expectCells(fit->bounds(), 4, 32 - 0.35 * 72, 66, 72);
    EXPECT_DOUBLE_EQ(fit->aspect(), 72.0 / 66);
    EXPECT_EQ(fit->accent(), 0xC8B45A);
    EXPECT_FALSE(MementoFit::detect(p.score("cup", 0.45f).survey()));
}

TEST(MementoCans, OneAboveTheOtherIsNoPair) {
    // dx 12, dy 40: not below 1.25 x 12.
    SurveyPainter p(ground);
    can(p, 20, 14);
    can(p, 32, 54);
    EXPECT_FALSE(MementoFit::detect(p.score("cup", 0.46f).survey()));
}

// --- The lamp ---

// Glass over columns x...x + width - 1 and rows y...y + height - 1, split by a dark leading
// column in its middle, on a dark base as wide and 20 rows high below it, against a light wall.
SurveyPainter lampScene(int x, int y, int width, int height) {
    SurveyPainter p(wall);
    p.fill(x, y, width, height, glassCell).column(x + width / 2, y, y + height - 1, ground);
    p.fill(x, y + height, width, std::min(20, 96 - y - height), ground);
    return p;
}

struct LampCase {
    const char* name;
    SurveyPainter survey;
    std::optional<std::array<double, 4>> cells;  // the bounds, none for no lamp
};

class MementoLamp : public testing::TestWithParam<LampCase> {};

TEST_P(MementoLamp, GlassAndLeadingOnADarkBase) {
    SurveyPainter p = GetParam().survey;
    const auto fit = MementoFit::detect(p.scores(lampLabels).survey());
    if (!GetParam().cells) {
        EXPECT_FALSE(fit) << testing::PrintToString(*fit);
        return;
    }
    expectKind(fit, Kind::lamp);
    const auto& [x, y, w, h] = *GetParam().cells;
    expectCells(fit->bounds(), x, y, w, h);
}

// The base reaches as many rows below the glass as the glass is high, at least 12.
INSTANTIATE_TEST_SUITE_P(
    Glass, MementoLamp,
    testing::Values(
        LampCase{"lamp", lampScene(30, 20, 20, 20), std::array{30.0, 20.0, 20.0, 40.0}},
        LampCase{"fromRow12", lampScene(30, 12, 20, 20), std::array{30.0, 12.0, 20.0, 40.0}},
        LampCase{"fromRow11", lampScene(30, 11, 20, 20), std::nullopt},
        // The glass ends at 76; its base then reaches the bottom row.
        LampCase{"toRow76", lampScene(30, 56, 20, 20), std::array{30.0, 56.0, 20.0, 40.0}},
        LampCase{"toRow77", lampScene(30, 57, 20, 20), std::nullopt},
        LampCase{"width73", lampScene(10, 20, 73, 20), std::array{10.0, 20.0, 73.0, 40.0}},
        LampCase{"width74", lampScene(10, 20, 74, 20), std::nullopt},
        // A short glass (with a leading row too) gets a base of 12 rows.
        LampCase{"shortGlass",
                 [] {
                     SurveyPainter p = lampScene(30, 20, 20, 10);
                     p.row(25, 30, 49, ground);
                     return p;
                 }(),
                 std::array{30.0, 20.0, 20.0, 22.0}},
        LampCase{"noBase",
                 [] {
                     SurveyPainter p = lampScene(30, 20, 20, 20);
                     p.fill(30, 40, 20, 20, wall);
                     return p;
                 }(),
                 std::nullopt},
        LampCase{"noLeading",
                 [] {
                     SurveyPainter p = lampScene(30, 20, 20, 20);
                     p.column(40, 20, 39, glassCell);
                     return p;
                 }(),
                 std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(MementoLamp, PiecesReachingTheFirstAndTheirAccent) {
    // The largest glass piece is columns 20...29; a small one 24 columns right of it touches its
    // reach and widens the lamp, one a column further is left out.
    for (const auto& [x, width, accent] :
         {std::tuple{54, 38, 215 << 16 | 123 << 8 | 60}, {55, 20, 0xDC783C}}) {
        SurveyPainter p = lampScene(20, 20, 20, 20);
        p.fill(x, 30, 4, 4, {120, 200, 60});
        const auto fit = MementoFit::detect(p.scores(lampLabels).survey());
        expectKind(fit, Kind::lamp);
        expectCells(fit->bounds(), 20, 20, width, 40);
        // With the small piece (380 x (220, 120, 60) + 16 x (120, 200, 60)) / 396, truncated.
        EXPECT_EQ(fit->accent(), accent) << x;
    }
}

TEST(MementoLamp, OutdoorRulesItOut) {
    for (const auto& [outdoor, found] : {std::pair{0.39f, true}, {0.4f, false}, {0.9f, false}}) {
        SurveyPainter p = lampScene(30, 20, 20, 20);
        const auto fit =
            MementoFit::detect(p.scores(lampLabels).score("outdoor", outdoor).survey());
        EXPECT_EQ(fit.has_value(), found) << outdoor;
    }
    EXPECT_FALSE(
        MementoFit::detect(lampScene(30, 20, 20, 20).score("stained_glass", 0.4f).survey()));
}

}  // namespace
}  // namespace qv

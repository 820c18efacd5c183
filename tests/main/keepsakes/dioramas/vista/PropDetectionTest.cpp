/*
 * Exercises PropFit::detect on painted grids, with a fixture for each way a theme can lead to a
 * prop: balloons to the light installation or, by its labels, the festival hat; the cable car to a
 * tower; the lantern to a window seat or a veranda; the palette to a shop sign. The fixtures sit
 * close to their limits, so that a single cell, row or score can undo the match. For each of them
 * one test reads back shape, bounds, colours and ratios, and tables run through expectCases probe
 * the limits; the last test confirms that other themes lead to nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "tests/main/keepsakes/dioramas/SurveyPainter.h"

namespace qv {
namespace {

using Kind = charm::Kind;
using Shape = PropFit::Shape;
using test::expectCells;
using test::Rgb;
using test::SurveyPainter;

// A case changes a painted fixture and says whether the rule still finds its prop.
struct Case {
    const char* name;
    std::function<void(SurveyPainter&)> change;
    bool found;
};

// Runs every case on a fresh copy of the fixture.
void expectCases(const std::function<SurveyPainter()>& fixture, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SurveyPainter painter = fixture();
        c.change(painter);
        EXPECT_EQ(PropFit::detect(painter.survey()).has_value(), c.found) << c.name;
    }
}

// --- Light installation

constexpr Rgb red{220, 20, 50};
// Apart from green, 100 against 20, it equals `red`, so green alone decides the class here.
constexpr Rgb amber{220, 100, 50};

// 1101 red cells (a 50 x 22 block and one more below it) and a 13 x 27 amber block: 351 cells.
SurveyPainter lights() {
    SurveyPainter p;
    p.theme(Kind::balloons).score("balloon", 0.56f);
    p.fill(10, 10, 50, 22, red).cell(10, 32, red);
    p.fill(62, 10, 13, 27, amber);
    return p;
}

TEST(PropDetection, LightInstallationMeasuresItsRedAndAmberCells) {
    const auto fit = PropFit::detect(lights().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->shape(), Shape::spheres);
    expectCells(fit->bounds(), 10, 10, 65, 27);  // the union of both boxes
    EXPECT_EQ(fit->paint(), 0xDC1432);
    EXPECT_EQ(fit->trim(), 0xDC6432);
    // The root turns the ratio of the two cell counts, 351 amber to 1101 red, into one of lengths.
    EXPECT_DOUBLE_EQ(fit->proportion(), std::sqrt(351.0 / 1101.0));
    EXPECT_DOUBLE_EQ(*fit->heightToWidth(), 27.0 / 65.0);
    EXPECT_TRUE(fit->valid());
}

TEST(PropDetection, LightInstallationThresholds) {
    auto withoutLastRed = [](SurveyPainter& p) { p.cell(10, 32, {}); };
    // The last red cell moved, or given another green.
    auto lastRed = [](int x, int y, int green) {
        // Clearing the cell first leaves 1100 red cells, so the case passes only if the repainted
        // one counts as red within the scan.
        return [=](SurveyPainter& p) { p.cell(10, 32, {}).cell(x, y, {220, green, 50}); };
    };
    // The last amber cell, (74, 36), given another green.
    auto lastAmber = [](int green) {
        return [=](SurveyPainter& p) { p.cell(74, 36, {220, green, 50}); };
    };
    // The amber box replaced by one of the given size (wide enough to hold 351 cells).
    auto amberBox = [](int width, int height) {
        // The rejected 12 by 30 and 29 by 18 boxes hold 360 and 522 cells, so only their side can
        // fail them. A width of 29 ends at column 90, still inside the scan.
        return [=](SurveyPainter& p) {
            p.fill(62, 10, 13, 27, {}).fill(62, 10, width, height, amber);
        };
    };
    // Red is accepted up to green 32 and amber from 66 to 154, with a gap between them that
    // belongs to neither. The scan covers columns 8 to 91 and rows 6 to 81; a cell just outside
    // adds nothing to the 1100.
    expectCases(lights, {
                            {"1101 red", [](SurveyPainter&) {}, true},
                            {"1100 red", withoutLastRed, false},
                            {"green 32 is red", lastRed(10, 32, 32), true},
                            {"green 33 is neither", lastRed(10, 32, 33), false},
                            {"green 65 is neither", lastAmber(65), false},
                            {"green 66 is amber", lastAmber(66), true},
                            {"green 154 is amber", lastAmber(154), true},
                            {"green 155 is neither", lastAmber(155), false},
                            {"left of the scan", lastRed(7, 40, 20), false},
                            {"right of the scan", lastRed(92, 40, 20), false},
                            {"above the scan", lastRed(20, 5, 20), false},
                            {"below the scan", lastRed(20, 82, 20), false},
                            {"first scanned cell", lastRed(8, 6, 20), true},
                            {"last scanned cell", lastRed(91, 81, 20), true},
                            {"blue 110 is no class",
                             [](SurveyPainter& p) {
                                 p.cell(10, 32, {220, 20, 110});
                             },
                             false},
                            {"amber 13 wide", amberBox(13, 30), true},
                            {"amber 12 wide", amberBox(12, 30), false},
                            {"amber 19 high", amberBox(29, 19), true},
                            {"amber 18 high", amberBox(29, 18), false},
                            {"350 amber", amberBox(13, 26), false},
                        });
}

// --- Festival hat

constexpr Rgb hat{200, 160, 40};
constexpr Rgb otherHat{210, 170, 50};

// A 10 x 7 block with 4 cells taken out of its middle: 66 cells.
SurveyPainter festivalHat() {
    SurveyPainter p;
    // Balloon at 0.55 is not above the light installation's limit, which opens the way to the hat.
    // Headgear and costume stand 0.01 above theirs, 0.1 and 0.18.
    p.theme(Kind::balloons)
        .score("balloon", 0.55f)
        .score("headgear", 0.11f)
        .score("costume", 0.19f);
    // The hole leaves 70 - 4 = 66 cells without touching the border, so the box stays 10 by 7.
    p.fill(20, 10, 10, 7, hat).row(12, 21, 24, {});
    return p;
}

TEST(PropDetection, FestivalHatTakesTheComponent) {
    const auto fit = PropFit::detect(festivalHat().aspect(2).survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->shape(), Shape::cap);
    expectCells(fit->bounds(), 20, 10, 10, 7);
    EXPECT_EQ(fit->paint(), 0xC8A028);
    // None of the painted cells has this colour, so the trim is not measured from the photo,
    // unlike the paint.
    EXPECT_EQ(fit->trim(), 0xE99313);
    EXPECT_DOUBLE_EQ(fit->proportion(), 0.7);
    EXPECT_DOUBLE_EQ(*fit->heightToWidth(), 0.35);  // halved by the wide photo
}

TEST(PropDetection, FestivalHatComponents) {
    auto clear = [](SurveyPainter& p) { p.fill(20, 10, 10, 7, {}); };
    auto block = [&](int x, int y, int width, int height) {
        return [=](SurveyPainter& p) {
            clear(p);
            p.fill(x, y, width, height, hat);
        };
    };
    // Boxes from 10 to 57 cells wide and at least 7 high pass. The block from row 53 keeps rows 53
    // to 59, 7 rows and 70 cells; from row 54 only 6 rows and 60 cells remain, too few on both
    // counts.
    expectCases(festivalHat,
                {
                    {"66 cells", [](SurveyPainter&) {}, true},
                    {"65 cells", [](SurveyPainter& p) { p.cell(25, 12, {}); }, false},
                    {"57 wide", block(0, 30, 57, 7), true},
                    {"58 wide", block(0, 30, 58, 7), false},
                    {"9 wide", block(0, 30, 9, 10), false},
                    {"6 high", block(0, 30, 20, 6), false},
                    {"rows up to 59", block(20, 53, 10, 10), true},
                    {"rows from 60 left out", block(20, 54, 10, 10), false},
                    {"R - G 64",
                     [](SurveyPainter& p) {
                         // 200 - 136 = 64 is the widest gap between red and green still taken as
                         // the hat's colour; the hole is cut again to stay at 66 cells.
                         p.fill(20, 10, 10, 7, {200, 136, 40}).row(12, 21, 24, {});
                     },
                     true},
                    {"R - G 65",
                     [](SurveyPainter& p) {
                         p.fill(20, 10, 10, 7, {200, 135, 40}).row(12, 21, 24, {});
                     },
                     false},
                    {"balloon above 0.55 does not fall back",
                     [](SurveyPainter& p) { p.score("balloon", 0.56f); }, false},
                    {"headgear at 0.1", [](SurveyPainter& p) { p.score("headgear", 0.1f); }, false},
                    {"costume at 0.18", [](SurveyPainter& p) { p.score("costume", 0.18f); }, false},
                    {"no scores", [](SurveyPainter& p) { p.scores({}); }, false},
                });
}

TEST(PropDetection, FestivalHatKeepsTheFirstOfEqualComponents) {
    struct Expect {
        const char* name;
        std::function<void(SurveyPainter&)> paint;
        double x, y, width, height;
        std::int64_t color;
    };
    // Cells are indexed row by row, y * 96 + x: the block at (60, 10) starts at 1020 and the one
    // at (5, 20) at 1925, whatever the order of painting. In the last case a wrap from 2975 to
    // 2976 would join both blocks into a box 96 wide, past the limit of 57.
    const std::vector<Expect> cases = {
        // 80 cells each: the block whose cells come first in index order wins.
        {"equal, seeded in index order",
         [](SurveyPainter& p) { p.fill(5, 20, 10, 8, hat).fill(60, 10, 10, 8, otherHat); }, 60, 10,
         10, 8, 0xD2AA32},
        {"a larger later one",
         [](SurveyPainter& p) { p.fill(60, 10, 10, 8, otherHat).fill(5, 20, 10, 9, hat); }, 5, 20,
         10, 9, 0xC8A028},
        // Cell (95, 30) and (0, 31) are neighbours by index but not on the grid.
        {"no wrap between rows",
         [](SurveyPainter& p) { p.fill(86, 30, 10, 7, otherHat).fill(0, 31, 10, 7, hat); }, 86, 30,
         10, 7, 0xD2AA32},
    };
    for (const Expect& c : cases) {
        SurveyPainter p = festivalHat();
        p.fill(20, 10, 10, 7, {});
        c.paint(p);
        const auto fit = PropFit::detect(p.survey());
        ASSERT_TRUE(fit) << c.name;
        expectCells(fit->bounds(), c.x, c.y, c.width, c.height);
        EXPECT_EQ(fit->paint(), c.color) << c.name;
    }
}

// --- Cableway tower

constexpr Rgb sky{100, 100, 100};
constexpr Rgb mast{90, 80, 90};
constexpr Rgb cable{70, 70, 70};

// A mast in column 40 on rows 30...39 and a cable across columns 23...57 on row 20.
SurveyPainter tower() {
    SurveyPainter p(sky);
    p.theme(Kind::cableCar);
    p.column(40, 30, 39, mast).row(20, 23, 57, cable);
    return p;
}

TEST(PropDetection, CablewayTowerStandsOnItsColumnUnderTheCable) {
    const auto fit = PropFit::detect(tower().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->shape(), Shape::tower);
    // The top lies two rows above the cable on row 20, and 18 + 26 puts the last row at 43.
    expectCells(fit->bounds(), 23, 18, 35, 26);
    // Column 40 from the cable row down to row 43: one cable cell, ten mast cells, thirteen sky.
    EXPECT_EQ(fit->paint(), (2270 / 24) << 16 | (2170 / 24) << 8 | (2270 / 24));
    EXPECT_EQ(fit->trim(), 0x304255);
    EXPECT_DOUBLE_EQ(fit->proportion(), 1);
    EXPECT_DOUBLE_EQ(*fit->heightToWidth(), 26.0 / 35.0);
}

TEST(PropDetection, CablewayTowerCounts) {
    expectCases(
        tower, {
                   {"10 mast rows", [](SurveyPainter&) {}, true},
                   {"9 mast rows", [](SurveyPainter& p) { p.cell(40, 39, sky); }, false},
                   {"cable of 9",
                    [](SurveyPainter& p) { p.row(20, 23, 57, sky).row(20, 36, 44, cable); }, true},
                   {"cable of 8",
                    [](SurveyPainter& p) { p.row(20, 23, 57, sky).row(20, 36, 43, cable); }, false},
                   {"green 12 below is not enough",
                    [](SurveyPainter& p) {
                        p.column(40, 30, 39, {90, 88, 90});
                    },
                    false},
               });
}

TEST(PropDetection, CablewayTowerFollowsASlantThatTruncatesTowardZero) {
    // Ten rows of a mast leaning right: column 39 on row 14, column 40 on rows 15...23, since
    // (y - 20) / 6 is -1 on row 14 and 0 on rows 15 to 25.
    SurveyPainter p(sky);
    // Rounding down instead would give -1 for rows 15 to 19 too and look for them in column 39.
    // Only row 14 and rows 20 to 23 would then match, five of the ten rows needed.
    p.theme(Kind::cableCar).cell(39, 14, mast).column(40, 15, 23, mast).row(28, 23, 57, cable);
    const auto fit = PropFit::detect(p.survey());
    ASSERT_TRUE(fit);
    // The cable on row 28 puts the top at 26; the foot stays on row 43, so the box is 18 high.
    expectCells(fit->bounds(), 23, 26, 35, 18);
}

// --- Lantern themes

constexpr Rgb lamp{200, 100, 50};
constexpr Rgb pane{230, 230, 230};

// `full` rows of 33 lamp cells from the top, then rows of `rest` cells up to row 21 holding
// `extra` lamp cells in all.
void paintLamps(SurveyPainter& p, int full, int extra, int rest = 32) {
    p.fill(0, 0, 33, 21 + 1, {});
    for (int y = 0; y < full; ++y) p.row(y, 0, 32, lamp);
    // 32 cells are one short of a lamp row, so these add to the total without adding a row. An
    // `extra` of 119 becomes rows of 32, 32, 32 and 23.
    for (int y = full; extra > 0; ++y, extra -= rest) p.row(y, 0, std::min(extra, rest) - 1, lamp);
}

// 251 lamp cells in 4 lamp rows, "window" above 0.55 and 133 pane cells, 19 a row.
SurveyPainter windowSeat() {
    SurveyPainter p;
    p.theme(Kind::lantern).score("window", 0.56f);
    paintLamps(p, 4, 119);
    p.fill(50, 24, 19, 7, pane);
    return p;
}

// 12 lamp rows and "outdoor" above 0.5.
SurveyPainter veranda() {
    SurveyPainter p;
    p.theme(Kind::lantern).score("outdoor", 0.51f);
    paintLamps(p, 12, 0);
    return p;
}

TEST(PropDetection, WindowSeatBelowTheLamps) {
    const auto fit = PropFit::detect(windowSeat().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->shape(), Shape::bench);
    expectCells(fit->bounds(), 0, 4, 96, 83);
    EXPECT_EQ(fit->paint(), 0xC86432);
    EXPECT_EQ(fit->trim(), 0xE6E6E6);
    EXPECT_DOUBLE_EQ(fit->proportion(), 19.0 / 96);
}

TEST(PropDetection, LanternThresholds) {
    // More than 250 lamp cells, 4 lamp rows and more than 130 panes are needed. Three lamp rows
    // with 160 further cells make 259, so there the rows alone fail. Row 30 with 17 panes still
    // counts towards 6 x 19 + 17 = 131, though 18 panes in every row are too narrow even at 144
    // cells.
    expectCases(
        windowSeat,
        {
            {"251 lamp cells in 4 rows", [](SurveyPainter&) {}, true},
            {"250 lamp cells", [](SurveyPainter& p) { paintLamps(p, 4, 118); }, false},
            {"3 lamp rows", [](SurveyPainter& p) { paintLamps(p, 3, 160); }, false},
            {"no scores", [](SurveyPainter& p) { p.scores({}); }, false},
            {"131 pane cells",
             [](SurveyPainter& p) { p.row(30, 50, 68, {}).row(30, 50, 66, pane); }, true},
            {"130 pane cells",
             [](SurveyPainter& p) { p.row(30, 50, 68, {}).row(30, 50, 65, pane); }, false},
            {"18 panes a row",
             [](SurveyPainter& p) { p.fill(50, 24, 19, 7, {}).fill(50, 24, 18, 8, pane); }, false},
            {"panes in rows 12 to 31 only",
             [](SurveyPainter& p) { p.fill(50, 24, 19, 7, {}).fill(50, 32, 19, 7, pane); }, false},
        });
    // Twelve lamp rows and `outdoor` above 0.5 are both needed. `window` above 0.55 commits the
    // theme to the window seat, so 18 panes a row end the search although the veranda's own
    // conditions hold.
    expectCases(
        veranda,
        {
            {"12 lamp rows", [](SurveyPainter&) {}, true},
            {"11 lamp rows", [](SurveyPainter& p) { paintLamps(p, 11, 0); }, false},
            {"outdoor at 0.5", [](SurveyPainter& p) { p.score("outdoor", 0.5f); }, false},
            // The window seat answers, even when it finds nothing.
            {"window above 0.55 without panes",
             [](SurveyPainter& p) { p.score("window", 0.56f).fill(50, 24, 18, 8, pane); }, false},
            {"window at 0.55", [](SurveyPainter& p) { p.score("window", 0.55f); }, true},
        });
}

TEST(PropDetection, TimberVerandaHasFixedBounds) {
    const auto fit = PropFit::detect(veranda().aspect(0.5).survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->shape(), Shape::veranda);
    // The lamps reach only column 32 and row 11, so this box, ending at column 95 and row 56, does
    // not follow them.
    expectCells(fit->bounds(), 10, 0, 86, 57);
    EXPECT_EQ(fit->paint(), 0xC86432);
    EXPECT_EQ(fit->trim(), 0x94603A);
    EXPECT_DOUBLE_EQ(fit->proportion(), 0.5);
    // At aspect 0.5 a column is half as wide as a row is high, so 86 columns measure 43 rows.
    EXPECT_DOUBLE_EQ(*fit->heightToWidth(), 57 / (0.5 * 86));
}

// --- Shop sign

constexpr Rgb board{20, 120, 100};
constexpr Rgb cream{200, 180, 80};

// 66 columns of board green down to row 13 (924 cells) and 312 cream cells in rows 30...41.
SurveyPainter shopSign() {
    SurveyPainter p;
    p.theme(Kind::palette);
    // Each of the 66 board columns has its foot, the lowest board cell, on row 13; 66 is also the
    // fewest feet accepted.
    p.fill(0, 0, 66, 14, board).fill(70, 30, 26, 12, cream);
    return p;
}

TEST(PropDetection, ShopSignDownToItsFootRow) {
    const auto fit = PropFit::detect(shopSign().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->shape(), Shape::board);
    expectCells(fit->bounds(), 0, 0, 96, 42);  // the cream's last full row is 41
    EXPECT_EQ(fit->paint(), 0x147864);
    EXPECT_EQ(fit->trim(), 0xC8B450);
    EXPECT_DOUBLE_EQ(fit->proportion(), 13.0 / 56);
    EXPECT_DOUBLE_EQ(*fit->heightToWidth(), 42.0 / 96);
}

TEST(PropDetection, ShopSignCounts) {
    // Thirteen rows of board in the 66 columns (858 cells) and `top` cells of rows 0 and 1 of
    // the other columns, whose feet are too high to count.
    auto boardCells = [](int top) {
        return [=](SurveyPainter& p) {
            p.fill(0, 0, 66, 14, {}).fill(0, 0, 66, 13, board);
            // Row 0 has room for 30 cells beside the board, columns 66 to 95, and the rest goes to
            // row 1: 43 is split into 30 and 13, for 858 + 43 = 901.
            p.row(0, 66, 66 + std::min(top, 30) - 1, board);
            if (top > 30) p.row(1, 66, 66 + top - 30 - 1, board);
        };
    };
    auto creamCells = [](int count) {
        return [=](SurveyPainter& p) {
            p.fill(70, 30, 26, 12, {}).fill(71, 30, 25, 12, cream);
            if (count > 300) p.cell(70, 30, cream);
        };
    };
    // In the 65 feet case the 14 cells taken from column 65 return along row 0, so the board still
    // has 924 cells and only the number of feet changes.
    expectCases(
        shopSign,
        {
            {"66 feet", [](SurveyPainter&) {}, true},
            {"65 feet", [](SurveyPainter& p) { p.column(65, 0, 13, {}).fill(66, 0, 14, 1, board); },
             false},
            {"901 board cells", boardCells(43), true},
            {"900 board cells", boardCells(42), false},
            {"301 cream cells", creamCells(301), true},
            {"300 cream cells", creamCells(300), false},
            {"cream above row 21 does not count",
             [](SurveyPainter& p) { p.fill(70, 30, 26, 12, {}).fill(70, 9, 26, 12, cream); },
             false},
            {"a foot on row 10 does not count",
             [](SurveyPainter& p) {
                 p.fill(0, 11, 66, 3, {}).fill(0, 0, 66, 11, board).fill(66, 0, 30, 1, board);
             },
             false},
        });
}

TEST(PropDetection, ShopSignMedianFootAndFootRow) {
    struct Expect {
        const char* name;
        std::function<void(SurveyPainter&)> paint;
        double height;
        double proportion;
    };
    // With a foot row the height is that row + 1, as in 51 + 1 = 52. Without one it comes out 18
    // above the median foot: 13 + 18 = 31, and 30 + 18 = 48.
    const std::vector<Expect> cases = {
        // 33 feet on row 20 and 33 on row 30: the upper middle value, sorted index 33, is 30.
        {"median of an even count",
         [](SurveyPainter& p) {
             p.fill(0, 0, 33, 21, board).fill(33, 0, 33, 31, board).fill(70, 40, 26, 12, cream);
         },
         52, 30.0 / 56},
        // No row holds more than 23 cream cells: the foot row is the median foot + 1.
        {"no foot row",
         [](SurveyPainter& p) { p.fill(0, 0, 66, 14, board).fill(70, 30, 23, 14, cream); }, 31,
         13.0 / 56},
        // Rows above the median foot are not scanned.
        {"cream rows above the median",
         [](SurveyPainter& p) {
             p.fill(0, 0, 66, 31, board).fill(70, 22, 23, 14, cream).row(25, 66, 95, cream);
         },
         48, 30.0 / 56},
        {"foot on the bottom row",
         [](SurveyPainter& p) {
             // Columns 0 to 23 give row 95 the 24 cells that make a foot row, one more than the 23
             // above.
             p.fill(0, 0, 66, 14, board).fill(70, 30, 23, 14, cream).row(95, 0, 23, cream);
         },
         96, 13.0 / 56},
    };
    for (const Expect& c : cases) {
        SurveyPainter p;
        p.theme(Kind::palette);
        c.paint(p);
        const auto fit = PropFit::detect(p.survey());
        ASSERT_TRUE(fit) << c.name;
        expectCells(fit->bounds(), 0, 0, 96, c.height);
        EXPECT_DOUBLE_EQ(fit->proportion(), c.proportion) << c.name;
    }
}

TEST(PropDetection, OnlyThePropThemesLeadAnywhere) {
    for (const auto kind :
         {std::optional(Kind::sushi), std::optional(Kind::cone), std::optional(Kind::tea),
          std::optional(Kind::grill), std::optional(Kind::skyline), std::optional<Kind>()}) {
        // The fixture's scores and cells remain, so only the changed theme, or none at all, can
        // stop the detection.
        EXPECT_FALSE(PropFit::detect(lights().theme(kind).survey()));
        EXPECT_FALSE(PropFit::detect(shopSign().theme(kind).survey()));
    }
}

}  // namespace
}  // namespace qv

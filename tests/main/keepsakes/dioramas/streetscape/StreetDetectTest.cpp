// The skyline and sunset readings on painted surveys: a sky over eight bands of blocks, with the
// cells each branch looks for painted in.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetReadingSupport.h"

namespace qv {
namespace {

using test::cells;
using test::Rgb;
using test::SurveyPainter;
using Structure = StreetscapeFit::Structure;
using Kind = charm::Kind;
using Heights = std::array<int, 8>;

constexpr Rgb sky{150, 170, 200};        // not one of the cells any test looks for
constexpr Rgb block{60, 60, 70};         // non-sky, facade
constexpr Rgb sunsetSky{200, 150, 140};  // a sunset cell that still counts as sky
constexpr Rgb glow{230, 160, 90};
constexpr Rgb window{200, 160, 40};
constexpr Rgb lawn{60, 120, 60};
constexpr Rgb banner{200, 80, 140};
constexpr Rgb lens{40, 120, 200};
constexpr Rgb white{220, 220, 220};

// Sky over eight bands of blocks, band j from row heights[j] down, so that the roofline is
// exactly `heights` (80 or more: a band without a roof).
SurveyPainter skyline(const Heights& heights, std::optional<Kind> kind = Kind::skyline) {
    SurveyPainter p(sky);
    for (int j = 0; j < 8; ++j) {
        if (heights[j] < 96) p.fill(12 * j, heights[j], 12, 96 - heights[j], block);
    }
    p.theme(kind);
    return p;
}

std::vector<std::int64_t> values(const Heights& heights) {
    return {heights.begin(), heights.end()};
}

// The rise of cells w x h on a photo of the given aspect ratio.
double rise(int w, int h, double aspect = 1) {
    return (h / 96.0) / ((w / 96.0) * aspect);
}

// --- Theme and roofline gate ---

TEST(StreetDetectTest, ReadsOnlySkylineAndSunsetPhotos) {
    const Heights heights{30, 30, 30, 40, 40, 50, 50, 50};
    auto p = skyline(heights).score("crosswalk", 0.7f).score("structure", 0.6f);
    EXPECT_TRUE(StreetscapeFit::detect(p.survey()));
    for (std::optional<Kind> kind : {std::optional<Kind>(), std::optional(Kind::gate),
                                     std::optional(Kind::balloons), std::optional(Kind::fan)}) {
        EXPECT_FALSE(StreetscapeFit::detect(p.theme(kind).survey()));
    }
}

// A lens column of binoculars in column 40, rows 20...49, under a white rim: it needs no
// roofline of its own, so only the gate decides.
SurveyPainter binoculars(const Heights& heights) {
    auto p = skyline(heights);
    p.column(40, 20, 49, lens).cell(40, 12, white);
    return p.score("hill", 0.5f).score("optical_equipment", 0.5f);
}

struct GateCase {
    const char* name;
    Heights heights;
    bool found;
};
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class RooflineGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(RooflineGateTest, NeedsARoofBelowRow10AndOneAboveRow68) {
    const auto fit = StreetscapeFit::detect(binoculars(GetParam().heights).survey());
    EXPECT_EQ(fit.has_value(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, RooflineGateTest,
    ::testing::Values(GateCase{"noRoofs", {80, 80, 80, 80, 80, 80, 80, 80}, false},
                      GateCase{"allBelowRow10", {5, 9, 9, 2, 9, 0, 9, 9}, false},
                      GateCase{"oneAtRow10", {5, 9, 9, 2, 10, 0, 9, 9}, true},
                      GateCase{"allAtRow68", {68, 68, 68, 68, 68, 68, 68, 68}, false},
                      GateCase{"oneAtRow67", {68, 68, 68, 68, 68, 68, 68, 67}, true}),
    ::testing::PrintToStringParamName());

TEST(StreetDetectTest, ARoofNeedsSevenOfTheTwelveCells) {
    // Band 0 holds six non-sky cells in every row, band 1 seven from row 0.
    auto p = binoculars({80, 80, 40, 40, 40, 40, 40, 40});
    p.fill(0, 0, 6, 96, block).fill(12, 0, 7, 96, block);
    const auto fit = StreetscapeFit::detect(p.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->skyline(), (std::vector<std::int64_t>{80, 0, 40, 40, 40, 40, 40, 40}));
    // A reddish sky (blue + 60 < red) counts as non-sky as well.
    auto dusk = binoculars({80, 80, 40, 40, 40, 40, 40, 40});
    dusk.fill(0, 20, 12, 1, {150, 140, 89}).fill(12, 25, 12, 1, {150, 140, 90});
    EXPECT_EQ(StreetscapeFit::detect(dusk.survey())->skyline(),
              (std::vector<std::int64_t>{20, 80, 40, 40, 40, 40, 40, 40}));
    // A grey below 139 is non-sky; at 139 it is sky.
    auto grey = binoculars({80, 80, 40, 40, 40, 40, 40, 40});
    grey.fill(0, 20, 12, 1, {138, 138, 138}).fill(12, 25, 12, 1, {139, 139, 139});
    EXPECT_EQ(StreetscapeFit::detect(grey.survey())->skyline(),
              (std::vector<std::int64_t>{20, 80, 40, 40, 40, 40, 40, 40}));
}

// --- Sunset city ---

// A city over the clear columns c...c + n - 1 (every other column is excluded in row 0): per
// band of n / 8 columns, glowing sky down to its roof row and a facade with three lit rows
// below it.
struct City {
    int c = 24, n = 48;
    Heights roofs{10, 12, 14, 16, 10, 12, 14, 16};
    int glowingBands = 8;
    int glowRows = 96;  // rows of glow right above each roof row (at most the roof row)
    int texturedBands = 8;
    std::vector<int> litRows = {2, 4, 6};  // below the roof row
    bool closeRun = true;                  // exclude the columns outside the run

    SurveyPainter paint() const {
        SurveyPainter p(sky);
        if (closeRun) p.exclude(0, 0, c, 1).exclude(c + n, 0, 96 - c - n, 1);
        const int g = n / 8;
        for (int k = 0; k < 8; ++k) {
            const int x0 = c + g * k, l = roofs[k];
            if (k < glowingBands) {
                const int rows = std::min(glowRows, l);
                p.fill(x0, l - rows, g, rows, glow);
            }
            p.fill(x0, l, g, 96 - l, block);
            if (k < texturedBands) {
                for (int row : litRows) p.cell(x0 + g / 2, l + row, window);
            }
        }
        return p.theme(Kind::sunset).score("cityscape", 0.9f).score("building", 0.9f);
    }
};

TEST(SunsetCityTest, MeasuresTheBandsOfTheLongestClearRun) {
    const City city;
    const auto fit = StreetscapeFit::detect(city.paint().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, StreetscapeFit(Structure::sunsetSkyline, {{0.25, 0}, {0.5, 0.375}}, 0xE6A05A,
                                   values(city.roofs)));
    EXPECT_TRUE(fit->valid());
}

TEST(SunsetCityTest, ABandOfNineColumnsLeavesTheRestOfTheRunUnused) {
    // 79 clear columns: bands of 9, 72 columns measured, the last 7 not.
    const City city{.c = 10, .n = 79};
    const auto fit = StreetscapeFit::detect(city.paint().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->bounds(), (geo::Rect{{10 / 96.0, 0}, {72 / 96.0, 0.375}}));
    EXPECT_TRUE(fit->valid());
}

struct CityCase {
    const char* name;
    City city;
    std::vector<std::pair<int, int>> alsoExcluded = {};  // (column, row)
};
void PrintTo(const CityCase& c, std::ostream* os) {
    *os << c.name;
}

class SunsetCityRejectionTest : public ::testing::TestWithParam<CityCase> {};

TEST_P(SunsetCityRejectionTest, GivesNoSunsetSkyline) {
    auto p = GetParam().city.paint();
    for (auto [x, y] : GetParam().alsoExcluded) p.exclude(x, y, 1, 1);
    const auto fit = StreetscapeFit::detect(p.survey());
    EXPECT_FALSE(fit && fit->structure() == Structure::sunsetSkyline);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SunsetCityRejectionTest,
    ::testing::Values(CityCase{"run47", City{.n = 47}},
                      // Row 35 still belongs to the clear test; row 36 does not.
                      CityCase{"run48CutInRow35", City{}, {{71, 35}}},
                      CityCase{"roofAtRow5", City{.roofs = {10, 12, 14, 5, 10, 12, 14, 16}}},
                      CityCase{"roofSpread3", City{.roofs = {10, 12, 13, 11, 10, 12, 13, 11}}},
                      CityCase{"threeGlowingBands", City{.glowingBands = 3}},
                      CityCase{"threeTexturedBands", City{.texturedBands = 3}},
                      // A glowing band needs 2 g glow cells above its roof, a textured one three
                      // busy rows from the roof down to row 35.
                      CityCase{"twoLitRows", City{.litRows = {2, 4}}},
                      CityCase{"litRowsBelowRow35", City{.roofs = {10, 10, 10, 10, 14, 14, 14, 14},
                                                         .litRows = {2, 4, 26}}}),
    ::testing::PrintToStringParamName());

TEST(SunsetCityTest, EdgesOfTheSearch) {
    // Spread 4 and a cut below row 35 still give the city.
    auto spread4 = City{.roofs = {10, 12, 14, 11, 10, 12, 14, 11}}.paint();
    spread4.exclude(71, 36, 1, 60);
    const auto fit = StreetscapeFit::detect(spread4.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->structure(), Structure::sunsetSkyline);

    // Exactly 2 g glow cells above the roof make a band glow: four such bands are enough, and
    // one cell less in one of them is not.
    auto dim = City{.glowingBands = 4, .glowRows = 2}.paint();
    ASSERT_TRUE(StreetscapeFit::detect(dim.survey()));
    dim.cell(24, 8, sky);  // band 0's roof is row 10
    const auto dimmer = StreetscapeFit::detect(dim.survey());
    EXPECT_FALSE(dimmer && dimmer->structure() == Structure::sunsetSkyline);

    // Busy rows count down to row 35 (four bands roofed at row 10 lit in row 35).
    EXPECT_TRUE(StreetscapeFit::detect(
        City{.roofs = {10, 10, 10, 10, 14, 14, 14, 14}, .litRows = {2, 4, 25}}.paint().survey()));

    // Surveyed without an avoid list, every cell is excluded.
    auto everything = City{}.paint();
    everything.exclude(0, 0, 96, 96);
    EXPECT_FALSE(StreetscapeFit::detect(everything.survey()));

    // A run of 48 beside one of 47, one excluded column between: the longer wins, on either
    // side, the last one ending at the grid's edge.
    for (auto [c, cut] : {std::pair{0, 48}, std::pair{48, 47}}) {
        auto p = City{.c = c, .closeRun = false}.paint();
        p.exclude(cut, 10, 1, 1);
        const auto city = StreetscapeFit::detect(p.survey());
        ASSERT_TRUE(city) << c;
        EXPECT_EQ(city->bounds().origin.x, c / 96.0);
    }
}

TEST(SunsetCityTest, IsNotSearchedUnderShopOrHillLabels) {
    for (auto [label, value] : std::vector<std::pair<const char*, float>>{
             {"storefront", 0.3f}, {"cityscape", 0.6f}, {"building", 0.6f}}) {
        auto p = City{}.paint().score(label, value);
        const auto fit = StreetscapeFit::detect(p.survey());
        EXPECT_FALSE(fit && fit->structure() == Structure::sunsetSkyline) << label;
    }
    auto roofOnly = City{}.paint().score("roof", 0.3f);
    EXPECT_EQ(StreetscapeFit::detect(roofOnly.survey())->structure(), Structure::sunsetSkyline);
    auto roofAndHill = City{}.paint().score("roof", 0.3f).score("hill", 0.5f);
    const auto veranda = StreetscapeFit::detect(roofAndHill.survey());
    EXPECT_FALSE(veranda && veranda->structure() == Structure::sunsetSkyline);
}

// --- Sunset scenes ---

// A sunset over blocks: `count` sunset cells in rows 10 and 11 from column 16 (the sky around
// them is no sunset cell).
SurveyPainter sunsetScene(const Heights& heights, int count) {
    auto p = skyline(heights, Kind::sunset);
    for (int i = 0; i < count; ++i) p.cell(16 + i % 64, 10 + i / 64, sunsetSky);
    return p;
}

TEST(SunsetScenesTest, NeedTwentyOneSunsetCells) {
    const Heights heights{30, 30, 40, 40, 50, 50, 60, 60};
    auto lane = [&](int count) {
        return StreetscapeFit::detect(
            sunsetScene(heights, count).score("storefront", 0.3f).survey());
    };
    EXPECT_FALSE(lane(20));
    ASSERT_TRUE(lane(21));
    EXPECT_EQ(*lane(21), StreetscapeFit(Structure::lane, cells(0, 30, 96, 55), 0xC8968C,
                                        values(heights), std::nullopt, rise(96, 55)));
    // Cells outside columns 16...79 and rows 10...55 are not counted.
    auto outside = sunsetScene(heights, 0).score("storefront", 0.3f);
    outside.fill(0, 10, 16, 1, sunsetSky)
        .fill(80, 10, 16, 1, sunsetSky)
        .fill(16, 9, 64, 1, sunsetSky);
    EXPECT_FALSE(StreetscapeFit::detect(outside.survey()));
}

TEST(SunsetScenesTest, ShopsNeedAnUnevenRoofline) {
    // lo + 5 = hi: no shops; with roof and hill labels the veranda stands instead.
    const Heights flat{40, 40, 45, 45, 45, 45, 45, 45};
    auto p = sunsetScene(flat, 30).score("storefront", 0.3f);
    EXPECT_FALSE(StreetscapeFit::detect(p.survey()));
    const auto veranda = StreetscapeFit::detect(p.score("roof", 0.3f).score("hill", 0.5f).survey());
    ASSERT_TRUE(veranda);
    EXPECT_EQ(veranda->structure(), Structure::veranda);
    // Tall roofs: the shops reach the bottom of the photo.
    const auto tall = StreetscapeFit::detect(
        sunsetScene({20, 20, 80, 80, 80, 80, 80, 80}, 30).score("storefront", 0.3f).survey());
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->bounds(), cells(0, 20, 96, 76));
}

struct VerandaCase {
    const char* name;
    Heights heights;
    int x, width;  // in cells
};
void PrintTo(const VerandaCase& c, std::ostream* os) {
    *os << c.name;
}

class VerandaTest : public ::testing::TestWithParam<VerandaCase> {};

TEST_P(VerandaTest, StandsAtTheTallerEnd) {
    const VerandaCase& c = GetParam();
    const auto fit = StreetscapeFit::detect(
        sunsetScene(c.heights, 30).score("roof", 0.3f).score("hill", 0.5f).survey());
    ASSERT_TRUE(fit);
    const int m = std::min(c.heights[0], c.heights[7]);
    const int height = std::min(m + 26, 96) - m;
    EXPECT_EQ(*fit, StreetscapeFit(Structure::veranda, cells(c.x, m, c.width, height), 0xC8968C,
                                   values(c.heights), std::nullopt, rise(c.width, height)));
}

INSTANTIATE_TEST_SUITE_P(
    Spans, VerandaTest,
    ::testing::Values(
        // Only the taller end itself lies below m + 6: 24 cells at that end.
        VerandaCase{"onlyTheLeftEnd", {30, 50, 50, 50, 50, 50, 50, 60}, 0, 24},
        VerandaCase{"onlyTheRightEnd", {60, 50, 50, 50, 50, 50, 50, 30}, 72, 24},
        // k = 2 (40 and 44) still gives 24, at the left edge.
        VerandaCase{"bothEnds", {40, 50, 50, 50, 50, 50, 50, 44}, 0, 24},
        VerandaCase{"equalEndsStandLeft", {40, 60, 60, 60, 60, 60, 60, 40}, 0, 24},
        VerandaCase{"threeBands", {40, 42, 45, 46, 60, 60, 60, 50}, 0, 36},
        VerandaCase{"sixBandsOnTheRight", {50, 60, 40, 41, 42, 43, 44, 40}, 24, 72},
        // Low ends: every band lies below m + 6, and the veranda stops at the photo's bottom.
        VerandaCase{"lowEnds", {75, 60, 60, 60, 60, 60, 60, 78}, 0, 96}),
    ::testing::PrintToStringParamName());

TEST(SunsetScenesTest, WithoutShopOrHillLabelsGiveNothing) {
    auto p = sunsetScene({30, 30, 40, 40, 50, 50, 60, 60}, 30);
    EXPECT_FALSE(StreetscapeFit::detect(p.survey()));
    EXPECT_FALSE(StreetscapeFit::detect(p.score("roof", 0.3f).score("hill", 0.4f).survey()));
    // The skyline branches are not tried for a sunset.
    EXPECT_FALSE(
        StreetscapeFit::detect(p.score("crosswalk", 0.9f).score("structure", 0.9f).survey()));
}

// --- Skyline cascade ---

const Heights kCrossingHeights{30, 30, 30, 40, 40, 50, 50, 50};

// The exhibit landmark over the blocks: two red runs in row 50 under a pale field, blue, golden
// and red cells above (the sky is blue to the landmark's test).
SurveyPainter landmark(bool withItsNinthRedCell) {
    constexpr Rgb red{200, 0, 0}, pale{200, 200, 200}, golden{200, 150, 50};
    auto p = skyline(kCrossingHeights);
    p.row(50, 10, 13, red).row(50, 22, 25, red).fill(10, 31, 5, 19, pale);
    if (withItsNinthRedCell) p.cell(30, 50, red);
    p.column(10, 10, 21, red).column(20, 10, 19, golden).column(30, 10, 21, {0, 0, 200});
    return p.score("crosswalk", 0.7f).score("structure", 0.6f);
}

TEST(SkylineCascadeTest, CrossingAsksForTheExhibitOnlyToSetIt) {
    const StreetscapeFit expected(Structure::crossing, cells(0, 30, 96, 62), 0xD8612A,
                                  values(kCrossingHeights), std::nullopt, rise(96, 62));
    const auto without = StreetscapeFit::detect(landmark(false).survey());
    ASSERT_TRUE(without);
    EXPECT_EQ(*without, expected);
    EXPECT_EQ(json::encode(*without).find("hasExhibit"), std::string::npos);

    const auto with = StreetscapeFit::detect(landmark(true).survey());
    ASSERT_TRUE(with);
    EXPECT_EQ(with->hasExhibit(), true);
    EXPECT_EQ(with->skyline(), expected.skyline());
    EXPECT_TRUE(with->valid());
}

// Lawn rows (61 lawn cells each) at the given rows.
SurveyPainter& lawnRows(SurveyPainter& p, std::initializer_list<int> rows) {
    for (int y : rows) p.row(y, 0, 60, lawn);
    return p;
}

TEST(SkylineCascadeTest, CrossingNeedsTenRowsBetweenLowestAndHighestRoof) {
    // lo + 10 = hi: the cascade goes on to the bridge.
    auto p = skyline({30, 30, 30, 35, 35, 40, 40, 40})
                 .score("crosswalk", 0.7f)
                 .score("structure", 0.6f)
                 .score("billboards", 0.3f);
    lawnRows(p, {60, 70});
    const auto fit = StreetscapeFit::detect(p.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->structure(), Structure::bridge);
    // The labels are strict.
    auto crossing = skyline(kCrossingHeights).score("crosswalk", 0.6f).score("structure", 0.9f);
    EXPECT_FALSE(StreetscapeFit::detect(crossing.survey()));
    EXPECT_FALSE(StreetscapeFit::detect(
        crossing.score("crosswalk", 0.61f).score("structure", 0.5f).survey()));
}

TEST(SkylineCascadeTest, BridgeSpansTheLawnRows) {
    const Heights heights{30, 30, 30, 40, 40, 50, 50, 50};
    auto p = skyline(heights).score("billboards", 0.3f);
    lawnRows(p, {60, 62, 65});
    p.row(75, 0, 59, lawn);  // 60 lawn cells: not counted
    const auto fit = StreetscapeFit::detect(p.survey());
    ASSERT_TRUE(fit);
    // Mean over the 183 lawn cells of the counting rows; row 75 does not count.
    EXPECT_EQ(*fit, StreetscapeFit(Structure::bridge, cells(0, 60, 96, 13), 0x3C783C,
                                   values(heights), std::nullopt, rise(96, 13)));
    // Near the bottom the bounds stop at the photo's edge.
    auto low = skyline(heights).score("billboards", 0.3f);
    lawnRows(low, {85, 94});
    EXPECT_EQ(StreetscapeFit::detect(low.survey())->bounds(), cells(0, 85, 96, 11));
}

// A banner across columns x0...x1 of `row`, bridge labels and an arch label.
SurveyPainter archScene(int row, int x0, int x1) {
    auto p =
        skyline({30, 30, 30, 40, 40, 50, 50, 50}).score("billboards", 0.3f).score("arch", 0.2f);
    p.row(row, x0, x1, banner);
    return p;
}

TEST(SkylineCascadeTest, LawnRowsFourApartFallThroughToTheArch) {
    auto p = archScene(20, 30, 49);
    lawnRows(p, {60, 64});
    const auto fit = StreetscapeFit::detect(p.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit,
              StreetscapeFit(Structure::arch, cells(20, 0, 54, 40), 0xC8508C,
                             values({30, 30, 30, 40, 40, 50, 50, 50}), std::nullopt, rise(54, 40)));
    lawnRows(p, {65});
    EXPECT_EQ(StreetscapeFit::detect(p.survey())->structure(), Structure::bridge);
}

TEST(SkylineCascadeTest, ArchEdges) {
    // In row 47 the arch is 94 rows high; a banner from column 5 starts the arch at 0 and one
    // reaching column 80 ends it at the edge.
    const auto low = StreetscapeFit::detect(archScene(47, 5, 80).survey());
    ASSERT_TRUE(low);
    EXPECT_EQ(low->bounds(), cells(0, 0, 96, 94));
    // The first row with 12 banner cells wins; 11 are not enough; rows below 47 are not read.
    auto rows = archScene(30, 40, 51);
    rows.row(20, 40, 50, banner).row(40, 10, 30, banner);
    EXPECT_EQ(StreetscapeFit::detect(rows.survey())->bounds(), cells(30, 0, 46, 60));
    EXPECT_FALSE(StreetscapeFit::detect(archScene(48, 10, 60).survey()));
    EXPECT_FALSE(StreetscapeFit::detect(archScene(11, 10, 60).survey()));
}

TEST(SkylineCascadeTest, ArchIsMeasuredOnlyUnderBillboards) {
    EXPECT_TRUE(StreetscapeFit::detect(archScene(20, 30, 49).survey()));
    auto banner = archScene(20, 30, 49).score("arch", 0.1f).score("banner", 0.13f);
    EXPECT_TRUE(StreetscapeFit::detect(banner.survey()));
    auto noBillboards = archScene(20, 30, 49).scores({{"arch", 0.9f}, {"banner", 0.9f}});
    EXPECT_FALSE(StreetscapeFit::detect(noBillboards.survey()));
    EXPECT_FALSE(StreetscapeFit::detect(archScene(20, 30, 49).score("billboards", 0.25f).survey()));
}

TEST(SkylineCascadeTest, BinocularsFromTheFirstLensColumn) {
    const Heights heights{66, 66, 66, 66, 66, 66, 66, 66};
    auto p = binoculars(heights);
    p.column(50, 20, 49, lens).cell(50, 12, white);
    const auto fit = StreetscapeFit::detect(p.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, StreetscapeFit(Structure::telescope, cells(31, 10, 18, 41), 0x2878C8,
                                   values(heights), std::nullopt, rise(18, 41)));
}

struct LensCase {
    const char* name;
    int first, last;  // lens rows
    int rim;          // the white cell's row, or -1
    bool found;
};
void PrintTo(const LensCase& c, std::ostream* os) {
    *os << c.name;
}

class LensColumnTest : public ::testing::TestWithParam<LensCase> {};

TEST_P(LensColumnTest, NeedsTenCellsWithin29RowsUnderAWhiteRim) {
    const LensCase& c = GetParam();
    auto p = skyline({66, 66, 66, 66, 66, 66, 66, 66})
                 .score("hill", 0.5f)
                 .score("optical_equipment", 0.5f);
    p.column(40, c.first, c.last, lens);
    if (c.rim >= 0) p.cell(40, c.rim, white);
    EXPECT_EQ(StreetscapeFit::detect(p.survey()).has_value(), c.found);
}

INSTANTIATE_TEST_SUITE_P(Columns, LensColumnTest,
                         ::testing::Values(LensCase{"span29", 20, 49, 12, true},
                                           LensCase{"span30", 20, 50, 12, false},
                                           LensCase{"tenCells", 30, 39, 25, true},
                                           LensCase{"nineCells", 30, 38, 25, false},
                                           LensCase{"noRim", 20, 49, -1, false},
                                           LensCase{"rimTenAbove", 20, 49, 10, true},
                                           LensCase{"rimElevenAbove", 20, 49, 9, false},
                                           // Rows below 64 are not read: the span stays 29.
                                           LensCase{"onlyRowsTo64", 35, 75, 30, true}),
                         ::testing::PrintToStringParamName());

TEST(SkylineCascadeTest, DeckOverTheFifthLowestRoof) {
    const Heights heights{44, 13, 70, 30, 20, 60, 40, 50};
    auto p = skyline(heights).score("fence", 0.5f).score("raw_glass", 0.3f);
    const auto fit = StreetscapeFit::detect(p.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, StreetscapeFit(Structure::terrace, cells(0, 36, 96, 60), 0x80B3CE,
                                   values(heights), std::nullopt, rise(96, 60)));
    auto tall =
        skyline({44, 12, 70, 30, 20, 60, 40, 50}).score("fence", 0.5f).score("raw_glass", 0.3f);
    EXPECT_FALSE(StreetscapeFit::detect(tall.survey()));
    EXPECT_FALSE(StreetscapeFit::detect(p.score("fence", 0.45f).survey()));
}

TEST(SkylineCascadeTest, RiseFollowsThePhotosProportions) {
    const Heights heights{44, 13, 70, 30, 20, 60, 40, 50};
    auto p = skyline(heights).score("fence", 0.5f).score("raw_glass", 0.3f);
    EXPECT_DOUBLE_EQ(*StreetscapeFit::detect(p.aspect(0.5).survey())->rise(), 1.25);
    EXPECT_EQ(*StreetscapeFit::detect(p.aspect(0.01).survey())->rise(), 4);
    EXPECT_EQ(*StreetscapeFit::detect(p.aspect(100).survey())->rise(), 0.04);
    // A hand-made survey's zero aspect ratio gives an infinite ratio, held at 4.
    EXPECT_EQ(*StreetscapeFit::detect(p.aspect(0).survey())->rise(), 4);
}

TEST(SkylineCascadeTest, NoMatchingLabelsGiveNothing) {
    EXPECT_FALSE(StreetscapeFit::detect(skyline(kCrossingHeights).survey()));
}

}  // namespace
}  // namespace qv

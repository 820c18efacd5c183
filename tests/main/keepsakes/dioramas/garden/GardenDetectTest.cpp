// The garden detector on painted surveys: the label cascade, the spire, the market lane, the
// tower and the canal framed by blossom, and the porcelain arrangement's clusters.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/survey/SceneSurvey.h"
#include "tests/main/keepsakes/dioramas/SurveyPainter.h"
#include "tests/main/keepsakes/dioramas/garden/RecordPrinters.h"

namespace qv {
namespace {

using Cluster = GardenFit::Cluster;
using Tint = Cluster::Tint;
using Porcelain = GardenFit::Porcelain;
using Market = GardenFit::Market;
using Spire = GardenFit::Spire;
using TowerBlossoms = GardenFit::TowerBlossoms;
using Canal = GardenFit::Canal;
using test::Rgb;
using test::SurveyPainter;

// Cells each test below passes (and, where it matters, fails), with the others.
constexpr Rgb pink{220, 160, 170};      // a pink blossom cell, no tint
constexpr Rgb violet{120, 40, 130};     // violet, and no red even with tulips
constexpr Rgb crimson{200, 40, 50};     // tulip red with little blue
constexpr Rgb rose{230, 60, 120};       // tulip red with blue
constexpr Rgb gold{230, 190, 40};       // tulip gold
constexpr Rgb ivory{230, 225, 215};     // bouquet ivory
constexpr Rgb foliage{40, 80, 40};      // dark green, no blossom of any kind
constexpr Rgb framing{120, 90, 100};    // blossom around a tower or a canal; no cluster colour
constexpr Rgb sky{150, 190, 230};       // bright and blue: no cluster colour, no water
constexpr Rgb towerDark{60, 70, 80};    // a tower's dark cell
constexpr Rgb water{60, 100, 140};      // canal water
constexpr Rgb paleStone{130, 100, 95};  // grey masonry with G >= 85 that is no bank or water
constexpr Rgb darkStone{30, 30, 30};    // grey masonry with G <= 74 that is no bank or water

// The first n cells of block (bx, by) in reading order, from its cell `from` on.
SurveyPainter& blockCells(SurveyPainter& p, int bx, int by, int n, Rgb c, int from = 0) {
    for (int i = from; i < from + n; ++i) p.cell(8 * bx + i % 8, 8 * by + i / 8, c);
    return p;
}

Cluster pinkCluster(int bx, int by, std::int64_t density, std::int64_t shade = 60) {
    return {.x = 8 * bx + 4, .y = 8 * by + 4, .density = density, .pink = shade};
}
Cluster tinted(int bx, int by, std::int64_t density, Tint tint) {
    return {.x = 8 * bx + 4, .y = 8 * by + 4, .density = density, .pink = 0, .tint = tint};
}

void expectPorcelain(const std::optional<GardenFit>& fit, const std::vector<Cluster>& clusters,
                     double spread) {
    ASSERT_TRUE(fit);
    const auto* p = fit->as<Porcelain>();
    ASSERT_NE(p, nullptr) << testing::PrintToString(*fit);
    EXPECT_EQ(p->clusters, clusters) << testing::PrintToString(*fit);
    ASSERT_TRUE(p->spread);
    EXPECT_DOUBLE_EQ(*p->spread, spread);
}

// Five pink clusters on foliage, none within 16 cells of another, two of them below row 31.
SurveyPainter plainBlossoms() {
    SurveyPainter p(foliage);
    blockCells(p, 1, 1, 20, pink);
    blockCells(p, 5, 1, 12, pink);
    blockCells(p, 9, 2, 30, pink);
    blockCells(p, 2, 5, 8, pink);
    blockCells(p, 7, 7, 15, pink);
    return p;
}
const std::vector<Cluster> plainClusters{pinkCluster(9, 2, 30), pinkCluster(1, 1, 20),
                                         pinkCluster(7, 7, 15), pinkCluster(5, 1, 12),
                                         pinkCluster(2, 5, 8)};

// Three blocks of framing blossom in the top rows, on a background whose green differs by 100.
SurveyPainter& framed(SurveyPainter& p, int blocks = 3) {
    for (const int bx : {0, 1, 10, 11}) {
        if (blocks-- == 0) break;
        blockCells(p, bx, 0, 8, framing);
    }
    return p;
}

// --- The cascade ---

struct CascadeCase {
    const char* name;
    std::function<SurveyPainter()> survey;
    LabelScores scores;
    std::optional<std::size_t> layout;  // the case index of the result, none for nothing
};

class GardenCascade : public testing::TestWithParam<CascadeCase> {};

TEST_P(GardenCascade, LabelsPickTheLayout) {
    const CascadeCase& c = GetParam();
    const auto fit = GardenFit::detect(c.survey().scores(c.scores).survey());
    ASSERT_EQ(fit.has_value(), c.layout.has_value()) << (fit ? testing::PrintToString(*fit) : "");
    if (fit) {
        EXPECT_EQ(fit->layout().index(), *c.layout) << testing::PrintToString(*fit);
    }
}

SurveyPainter towerScene();
SurveyPainter canalScene();
SurveyPainter marketScene();
const LabelScores towerLabels{{"blossom", 0.6f}, {"skyscraper", 0.36f}, {"sky", 0.51f}};
const LabelScores canalLabels{
    {"blossom", 0.6f}, {"outdoor", 0.71f}, {"structure", 0.61f}, {"fence", 0.51f}, {"path", 0.26f}};

LabelScores with(LabelScores scores, const std::string& label, float value) {
    scores[label] = value;
    return scores;
}

constexpr std::size_t porcelain = 0, market = 1, tower = 3, canal = 4;

INSTANTIATE_TEST_SUITE_P(
    Labels, GardenCascade,
    testing::Values(
        CascadeCase{"noScores", plainBlossoms, {}, std::nullopt},
        CascadeCase{"blossom", plainBlossoms, {{"blossom", 0.51f}}, porcelain},
        CascadeCase{"blossomAtItsThreshold", plainBlossoms, {{"blossom", 0.5f}}, std::nullopt},
        CascadeCase{"otherLabelsOnly", plainBlossoms, {{"sky", 0.9f}}, std::nullopt},
        // Tulips and bouquets are looked for in their own colours, which these cells lack.
        CascadeCase{"tulip", plainBlossoms, {{"tulip", 0.51f}, {"blossom", 0.6f}}, std::nullopt},
        CascadeCase{
            "tulipAtItsThreshold", plainBlossoms, {{"tulip", 0.5f}, {"blossom", 0.6f}}, porcelain},
        CascadeCase{
            "bouquet", plainBlossoms, {{"bouquet", 0.51f}, {"blossom", 0.6f}}, std::nullopt},
        CascadeCase{"bouquetAtItsThreshold",
                    plainBlossoms,
                    {{"bouquet", 0.5f}, {"blossom", 0.6f}},
                    porcelain},
        // A crowd photo is a market lane or nothing, never an arrangement.
        CascadeCase{"crowdWithoutALane",
                    plainBlossoms,
                    {{"crowd", 0.61f}, {"blossom", 0.6f}},
                    std::nullopt},
        CascadeCase{
            "crowdAtItsThreshold", plainBlossoms, {{"crowd", 0.6f}, {"blossom", 0.6f}}, porcelain},
        CascadeCase{"marketLane", marketScene, {{"crowd", 0.61f}, {"blossom", 0.6f}}, market},
        CascadeCase{"tower", towerScene, towerLabels, tower},
        CascadeCase{"towerSkyscraperAtItsThreshold", towerScene,
                    with(towerLabels, "skyscraper", 0.35f), std::nullopt},
        CascadeCase{"towerSkyAtItsThreshold", towerScene, with(towerLabels, "sky", 0.5f),
                    std::nullopt},
        CascadeCase{"canal", canalScene, canalLabels, canal},
        CascadeCase{"canalOutdoorAtItsThreshold", canalScene, with(canalLabels, "outdoor", 0.7f),
                    std::nullopt},
        CascadeCase{"canalStructureAtItsThreshold", canalScene,
                    with(canalLabels, "structure", 0.6f), std::nullopt},
        CascadeCase{"canalFenceAtItsThreshold", canalScene, with(canalLabels, "fence", 0.5f),
                    std::nullopt},
        CascadeCase{"canalPathAtItsThreshold", canalScene, with(canalLabels, "path", 0.25f),
                    std::nullopt},
        // A tower photo that shows no tower goes on to the canal.
        CascadeCase{"canalWithTowerLabels", canalScene,
                    with(with(canalLabels, "skyscraper", 0.36f), "sky", 0.51f), canal}),
    [](const auto& info) { return info.param.name; });

// --- The spire ---

constexpr Rgb spireSky{150, 170, 200};
constexpr Rgb spireDark{90, 90, 110};

// Bright, bluish sky over three blocks of crimson tulips (the arrangement when there is no
// spire), with dark spire columns: each {column, first row, last row}.
SurveyPainter spireScene(std::vector<std::array<int, 3>> columns) {
    SurveyPainter p(spireSky);
    for (const int bx : {2, 6, 10}) blockCells(p, bx, 9, 10, crimson);
    for (const auto& [x, y0, y1] : columns) p.column(x, y0, y1, spireDark);
    return p;
}
const std::vector<Cluster> tulipClusters{tinted(2, 9, 10, Tint::crimson),
                                         tinted(6, 9, 10, Tint::crimson),
                                         tinted(10, 9, 10, Tint::crimson)};

struct SpireCase {
    const char* name;
    std::vector<std::array<int, 3>> columns;
    std::optional<Spire> spire;  // none for the tulip arrangement
};

class GardenSpire : public testing::TestWithParam<SpireCase> {};

TEST_P(GardenSpire, LongestDarkRunOrTheTulips) {
    const auto fit =
        GardenFit::detect(spireScene(GetParam().columns).score("tulip", 0.51f).survey());
    if (GetParam().spire) {
        ASSERT_TRUE(fit);
        EXPECT_EQ(*fit, GardenFit(*GetParam().spire));
    } else {
        expectPorcelain(fit, tulipClusters, 2.5);
    }
}

// A spire one cell wide at its middle row: taper 1 / length, at least 0.04.
INSTANTIATE_TEST_SUITE_P(
    Runs, GardenSpire,
    testing::Values(
        SpireCase{"spire", {{40, 5, 34}}, Spire{40, 5, 30, 0.04}},
        SpireCase{"equalRunsLowerColumn", {{60, 10, 39}, {30, 5, 34}}, Spire{30, 5, 30, 0.04}},
        SpireCase{"longerRunLater", {{30, 5, 34}, {60, 10, 40}}, Spire{60, 10, 31, 0.04}},
        SpireCase{"top32", {{40, 32, 51}}, Spire{40, 32, 20, 0.05}},
        SpireCase{"top33", {{40, 33, 52}}, std::nullopt},
        SpireCase{"length48", {{40, 2, 49}}, Spire{40, 2, 48, 0.04}},
        SpireCase{"length49", {{40, 2, 50}}, std::nullopt},
        SpireCase{"length14", {{40, 5, 18}}, Spire{40, 5, 14, 1.0 / 14}},
        SpireCase{"length13", {{40, 5, 17}}, std::nullopt},
        SpireCase{"column11", {{11, 5, 34}}, std::nullopt}, SpireCase{"noSpire", {}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(GardenSpire, BlueColumnIsNoSpire) {
    SurveyPainter p = spireScene({});
    p.column(40, 5, 34, {80, 80, 110});  // red + 22 below blue
    expectPorcelain(GardenFit::detect(p.score("tulip", 0.51f).survey()), tulipClusters, 2.5);
}

TEST(GardenSpire, TaperIsTheDarkWidthAtTheMiddleRowForTheLength) {
    // Dark cells on either side of the middle row (5 + 30 / 2 = 20): three of nine.
    for (const auto& [aspect, taper] :
         {std::pair{1.0, 0.1}, {0.5, 0.05}, {3.0, 0.12}, {0.2, 0.04}}) {
        SurveyPainter p = spireScene({{40, 5, 34}});
        p.cell(39, 20, spireDark).cell(41, 20, spireDark).aspect(aspect);
        const auto fit = GardenFit::detect(p.score("tulip", 0.51f).survey());
        ASSERT_TRUE(fit && fit->as<Spire>()) << aspect;
        EXPECT_EQ(fit->as<Spire>()->taper, taper) << aspect;
    }
}

// --- The market lane ---

constexpr Rgb stall{200, 200, 200};
constexpr Rgb eave{50, 50, 50};

// Columns 0...29 dark from row `left` down, 30...65 from `middle`, 66...95 from `right`
// (`middle` 0 leaves them light).
SurveyPainter lane(int left, int middle, int right, int from = 30, int to = 65) {
    SurveyPainter p(stall);
    for (int x = 0; x < 96; ++x) {
        const int row = x < from ? left : x <= to ? middle : right;
        if (row > 0) p.column(x, row, 95, eave);
    }
    return p.score("crowd", 0.61f).score("blossom", 0.6f);
}
SurveyPainter marketScene() {
    return lane(20, 35, 22);
}

struct MarketCase {
    const char* name;
    SurveyPainter survey;
    std::optional<GardenFit> market;
};

class GardenMarket : public testing::TestWithParam<MarketCase> {};

TEST_P(GardenMarket, EaveOpeningAndDrop) {
    const auto fit = GardenFit::detect(GetParam().survey.survey());
    expectDetected(fit, GetParam().market);
}

// The eave is the mean of the dark edges at columns 4 and 91; the opening counts the columns
// whose edge lies more than 7 rows below it; the drop is the foot at column 48 below the eave.
INSTANTIATE_TEST_SUITE_P(
    Lanes, GardenMarket,
    testing::Values(MarketCase{"lane", lane(20, 35, 22), Market{21, 36, 14.0 / 96}},
                    MarketCase{"footTenBelow", lane(20, 31, 22), Market{21, 36, 10.0 / 96}},
                    MarketCase{"footNineBelow", lane(20, 30, 22), std::nullopt},
                    MarketCase{"sidesSixApart", lane(20, 35, 26), Market{23, 36, 12.0 / 96}},
                    MarketCase{"sidesSevenApart", lane(20, 35, 27), std::nullopt},
                    // Column 48 light down to row 40: its edge is 41, only 6 below an eave at 35.
                    MarketCase{"middleNeverDark", lane(35, 0, 35), std::nullopt},
                    // Returned as measured: an opening of 5 columns is the caller's to refuse.
                    MarketCase{"narrowOpening", lane(20, 35, 22, 46, 50), Market{21, 5, 14.0 / 96}},
                    MarketCase{"dropClampedHigh", lane(20, 35, 22).aspect(0.2),
                               Market{21, 36, 0.6}},
                    MarketCase{"dropClampedLow", lane(20, 35, 22).aspect(3), Market{21, 36, 0.1}}),
    [](const auto& info) { return info.param.name; });

TEST(GardenMarket, NarrowOpeningIsReturnedThoughNotValid) {
    const auto fit = GardenFit::detect(lane(20, 35, 22, 46, 50).survey());
    ASSERT_TRUE(fit && fit->as<Market>());
    EXPECT_FALSE(fit->valid());
}

// --- The blossom tower ---

// Sky with framing blossom and a dark tower in column 39...41 from row 40, widening to 37...43
// over rows 70...80: column 39 is the first whose rows make a tower.
SurveyPainter towerScene() {
    SurveyPainter p(sky);
    framed(p);
    p.fill(39, 40, 3, 30, towerDark).fill(37, 70, 7, 11, towerDark);
    return p;
}

struct TowerCase {
    const char* name;
    std::function<SurveyPainter()> survey;
    std::optional<GardenFit> tower;
};

class GardenTower : public testing::TestWithParam<TowerCase> {};

TEST_P(GardenTower, FirstColumnWhoseRowsMakeATower) {
    const auto fit = GardenFit::detect(GetParam().survey().scores(towerLabels).survey());
    expectDetected(fit, GetParam().tower);
}

// Ten rows of a tower spaced over rows 60...82, narrow then wide: every test just passes.
SurveyPainter spacedTower() {
    SurveyPainter p(sky);
    framed(p);
    for (const int y : {60, 62, 65, 67, 70}) p.fill(39, y, 3, 1, towerDark);
    for (const int y : {72, 75, 77, 80, 82}) p.fill(37, y, 7, 1, towerDark);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Columns, GardenTower,
    testing::Values(
        TowerCase{"tower", towerScene, TowerBlossoms{39, 40, 80}},
        // Dark cells far above are dropped before the tower is judged.
        TowerCase{"strayCellsAbove",
                  [] {
                      SurveyPainter p = towerScene();
                      p.fill(39, 24, 2, 2, towerDark);
                      return p;
                  },
                  TowerBlossoms{39, 40, 80}},
        TowerCase{"tenSpacedRows", spacedTower, TowerBlossoms{39, 60, 82}},
        TowerCase{"spanNotAboveTwentyTimesTheAspect", [] { return spacedTower().aspect(1.1); },
                  std::nullopt},
        TowerCase{"fourRows",
                  [] {
                      SurveyPainter p(sky);
                      framed(p).fill(39, 77, 3, 4, towerDark);
                      return p;
                  },
                  std::nullopt},
        TowerCase{"notWidening",
                  [] {
                      SurveyPainter p(sky);
                      framed(p).fill(39, 40, 3, 41, towerDark);
                      return p;
                  },
                  std::nullopt},
        TowerCase{"twoFramingBlocks",
                  [] {
                      SurveyPainter p(sky);
                      framed(p, 2).fill(39, 40, 3, 30, towerDark).fill(37, 70, 7, 11, towerDark);
                      return p;
                  },
                  std::nullopt},
        // Blossom among cells of its own green is no frame.
        TowerCase{"framingWithoutGreenSpread",
                  [] {
                      SurveyPainter p = towerScene();
                      p.fill(0, 0, 8, 8, {100, 90, 100});
                      blockCells(p, 0, 0, 8, framing);
                      return p;
                  },
                  std::nullopt},
        TowerCase{"framingExcluded", [] { return towerScene().exclude(0, 0, 16, 8); },
                  std::nullopt},
        TowerCase{"towerExcluded", [] { return towerScene().exclude(30, 60, 20, 36); },
                  std::nullopt}),
    [](const auto& info) { return info.param.name; });

// --- The blossom canal ---

// Framing blossom over masonry (pale and dark stones alternating) from row 48 down.
SurveyPainter masonry() {
    SurveyPainter p(sky);
    framed(p);
    for (int y = 48; y < 96; ++y)
        for (int x = 0; x < 96; ++x) p.cell(x, y, (x + y) % 2 ? paleStone : darkStone);
    return p;
}
// Water over columns [left, right) of row y.
void waterRow(SurveyPainter& p, int y, int left, int right) {
    p.row(y, left, right - 1, water);
}

// Water widening from columns 40...55 on row 50 to 20...75 on row 90 between straight banks.
SurveyPainter canalScene() {
    SurveyPainter p = masonry();
    for (int y = 50; y <= 90; ++y) waterRow(p, y, 40 - (y - 50) / 2, 56 + (y - 50) / 2);
    return p;
}

struct CanalCase {
    const char* name;
    std::function<SurveyPainter()> survey;
    std::optional<GardenFit> canal;
};

class GardenCanal : public testing::TestWithParam<CanalCase> {};

TEST_P(GardenCanal, FarAndNearRowsOfStraightBanks) {
    const auto fit = GardenFit::detect(GetParam().survey().scores(canalLabels).survey());
    expectDetected(fit, GetParam().canal);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GardenCanal,
    testing::Values(
        CanalCase{"canal", canalScene, Canal{50, 90, 56}},
        // Only a row's first water cell counts: a short run at column 10 hides the canal.
        CanalCase{"shortRunFirst",
                  [] {
                      SurveyPainter p = canalScene();
                      for (int y = 48; y < 96; ++y) waterRow(p, y, 10, 15);
                      return p;
                  },
                  std::nullopt},
        CanalCase{"waterExcluded", [] { return canalScene().exclude(0, 48, 96, 48); },
                  std::nullopt},
        // The far row's left bank leans out by 5 over 10 rows; the rows between lie 3 cells
        // inside the line where truncating -5 t / 10 toward zero and flooring differ, and only
        // the odd rows carry water: counted with truncation 7 rows pass, with flooring 2.
        CanalCase{"banksDivideTowardZero",
                  [] {
                      SurveyPainter p = masonry();
                      waterRow(p, 50, 40, 56);
                      for (const int t : {1, 3, 5, 7, 9})
                          waterRow(p, 50 + t, 40 - 5 * t / 10 + 3, 56 + 9 * t / 10);
                      waterRow(p, 60, 35, 65);
                      return p;
                  },
                  Canal{50, 60, 30}}),
    [](const auto& info) { return info.param.name; });

// --- The porcelain arrangement ---

TEST(GardenArrangement, PinkClustersByDensityAndTheirSpread) {
    // Union of the clusters' squares: columns 8...80, rows 8...64.
    expectPorcelain(GardenFit::detect(plainBlossoms().score("blossom", 0.6f).survey()),
                    plainClusters, 72.0 / 56);
}

TEST(GardenArrangement, PeopleKeepTheTopFourBlockRows) {
    const std::vector<Cluster> upper{plainClusters[0], plainClusters[1], plainClusters[3]};
    SurveyPainter p = plainBlossoms();
    p.score("blossom", 0.6f).score("people", 0.35f);
    expectPorcelain(GardenFit::detect(p.survey()), plainClusters, 72.0 / 56);
    p.score("people", 0.36f);
    // Columns 8...80, rows 8...24: 72 / 16, clamped.
    expectPorcelain(GardenFit::detect(p.survey()), upper, 2.5);
}

struct BlockCase {
    const char* name;
    int violet, pink;  // cells of the block, in that order
    std::optional<Cluster> cluster;
};

class GardenBlock : public testing::TestWithParam<BlockCase> {};

// Block (10, 10) beside the plain clusters: the tinted cluster comes first in the order.
TEST_P(GardenBlock, TintedOrPinkCluster) {
    SurveyPainter p = plainBlossoms();
    blockCells(p, 10, 10, GetParam().violet, violet);
    blockCells(p, 10, 10, GetParam().pink, pink, GetParam().violet);
    std::vector<Cluster> clusters = plainClusters;
    // A tinted cluster leads; a pink one of density 10 follows the denser pink ones.
    if (const auto& c = GetParam().cluster)
        clusters.insert(c->tint ? clusters.begin() : clusters.begin() + 4, *c);
    const double spread = GetParam().cluster ? 80.0 / 80 : 72.0 / 56;
    expectPorcelain(GardenFit::detect(p.score("blossom", 0.6f).survey()), clusters, spread);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, GardenBlock,
    testing::Values(BlockCase{"fiveViolet", 5, 0, std::nullopt},
                    BlockCase{"sixViolet", 6, 0, tinted(10, 10, 6, Tint::violet)},
                    BlockCase{"sixtyViolet", 60, 4, tinted(10, 10, 60, Tint::violet)},
                    // Too full to be a tinted cluster, too few others for a pink one.
                    BlockCase{"sixtyOneViolet", 61, 3, std::nullopt},
                    BlockCase{"fiveVioletTenPink", 5, 10, pinkCluster(10, 10, 10)},
                    BlockCase{"fivePink", 0, 5, std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct TieCase {
    const char* name;
    Rgb first, second;  // eight cells of each
    Tint leading;
};

class GardenTintTie : public testing::TestWithParam<TieCase> {};

TEST_P(GardenTintTie, EqualCountsGoToTheLargerRawValue) {
    SurveyPainter p(foliage);
    blockCells(p, 0, 0, 10, crimson);
    blockCells(p, 11, 0, 10, crimson);
    blockCells(p, 5, 6, 8, GetParam().first);
    blockCells(p, 5, 6, 8, GetParam().second, 8);
    const auto fit = GardenFit::detect(p.score("tulip", 0.6f).survey());
    ASSERT_TRUE(fit && fit->as<Porcelain>());
    EXPECT_EQ(fit->as<Porcelain>()->clusters.back(), tinted(5, 6, 8, GetParam().leading));
}

INSTANTIATE_TEST_SUITE_P(Tints, GardenTintTie,
                         testing::Values(TieCase{"crimsonGold", crimson, gold, Tint::gold},
                                         TieCase{"goldRose", gold, rose, Tint::gold},
                                         TieCase{"crimsonRose", crimson, rose, Tint::rose},
                                         TieCase{"violetCrimson", violet, crimson, Tint::crimson},
                                         TieCase{"violetRose", violet, rose, Tint::rose}),
                         [](const auto& info) { return info.param.name; });

TEST(GardenArrangement, NeighbouringClustersNeedSixteenCellsApart) {
    // Blocks (3, 3) and (4, 3) are 8 cells apart: only the denser one stays. (3, 3) lies 16
    // cells from (1, 1), (5, 1) and (2, 5) in at least one direction, so those stay too.
    SurveyPainter p = plainBlossoms();
    blockCells(p, 3, 3, 40, pink);
    blockCells(p, 4, 3, 35, pink);
    std::vector<Cluster> clusters = plainClusters;
    clusters.insert(clusters.begin(), pinkCluster(3, 3, 40));
    expectPorcelain(GardenFit::detect(p.score("blossom", 0.6f).survey()), clusters, 72.0 / 56);
}

TEST(GardenArrangement, AtMostTwelveClustersInClusterOrder) {
    // Eighteen pink clusters 16 cells apart, densities 10...27 in block order.
    SurveyPainter p(foliage);
    std::vector<Cluster> all;
    int density = 10;
    for (int by = 0; by < 6; by += 2)
        for (int bx = 0; bx < 12; bx += 2, ++density) {
            blockCells(p, bx, by, density, pink);
            all.push_back(pinkCluster(bx, by, density));
        }
    const std::vector<Cluster> densest(all.rbegin(), all.rbegin() + 12);
    // The twelve densest: block rows 2 and 4, columns 0...88, rows 16...40.
    expectPorcelain(GardenFit::detect(p.score("blossom", 0.6f).survey()), densest, 2.5);
}

TEST(GardenArrangement, SpreadIsTheAspectTimesTheClustersWidthOverHeightClamped) {
    // Three clusters in one block row: 72 x 8 cells; in one block column: 8 x 72.
    for (const auto& [across, aspect, spread] :
         {std::tuple{true, 1.0, 2.5}, {true, 0.2, 1.8}, {false, 1.0, 0.5}, {false, 5.0, 5.0 / 9}}) {
        SurveyPainter p(foliage);
        std::vector<Cluster> clusters;
        for (const int k : {0, 4, 8}) {
            const int bx = across ? k : 5, by = across ? 5 : k;
            blockCells(p, bx, by, 20 - k, pink);
            clusters.push_back(pinkCluster(bx, by, 20 - k));
        }
        expectPorcelain(GardenFit::detect(p.aspect(aspect).score("blossom", 0.6f).survey()),
                        clusters, spread);
    }
}

// --- Bouquets ---

struct BouquetCase {
    const char* name;
    Rgb ground;
    bool greenCell;  // one green cell in each ivory block
    bool clusters;
};

class GardenBouquet : public testing::TestWithParam<BouquetCase> {};

// Four ivory blocks side by side and one far away: the four are dense enough, and 8 cells apart
// each is accepted.
TEST_P(GardenBouquet, IvoryBlocksNeedGreenAndAGreenSpread) {
    SurveyPainter p(GetParam().ground);
    std::vector<Cluster> expected;
    for (const auto& [bx, by] : {std::pair{4, 4}, {5, 4}, {4, 5}, {5, 5}, {10, 10}}) {
        blockCells(p, bx, by, 20, ivory);
        if (GetParam().greenCell) blockCells(p, bx, by, 1, {60, 120, 50}, 20);
        if (bx < 10) expected.push_back(tinted(bx, by, 20, Tint::ivory));
    }
    const auto fit = GardenFit::detect(p.score("bouquet", 0.6f).survey());
    if (!GetParam().clusters) {
        EXPECT_FALSE(fit) << testing::PrintToString(*fit);
        return;
    }
    expectPorcelain(fit, expected, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, GardenBouquet,
    testing::Values(BouquetCase{"greenGround", {20, 40, 20}, false, true},
                    BouquetCase{"greyGroundNoGreen", {99, 99, 99}, false, false},
                    BouquetCase{"greyGroundGreenCellSpread126", {99, 99, 99}, true, true},
                    BouquetCase{"greyGroundGreenCellSpread125", {100, 100, 100}, true, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv

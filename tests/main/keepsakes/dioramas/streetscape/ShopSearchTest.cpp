// The night storefront through the street landscape: a painted shop window over a bright band,
// and the limits of its band row, its patch and the rows around it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/LandscapeScenes.h"

namespace qv {
namespace {

using test::cells;
using test::Shop;
using test::SurveyPainter;
using Structure = StreetscapeFit::Structure;

std::optional<StreetscapeFit> shop(const SurveyPainter& p) {
    return StreetscapeFit::landscape(SurveyPainter(p).scores(test::kShopLabels).survey(), 0);
}

TEST(ShopSearchTest, MeasuresTheWindowOverTheBand) {
    const auto fit = shop(Shop{}.paint());
    ASSERT_TRUE(fit);
    // A dark street: every band's roof is row 0. A 24-cell window: rise 0.25.
    EXPECT_EQ(*fit, StreetscapeFit(Structure::storefront, cells(0, 0, 96, 84), 0xE6DCB4,
                                   std::vector<std::int64_t>(8, 0), std::nullopt, 0.25));
}

TEST(ShopSearchTest, TheLowestBandRowCounts) {
    EXPECT_EQ(shop(Shop{.bandRows = {70, 80}}.paint())->bounds(), cells(0, 0, 96, 84));
    EXPECT_EQ(shop(Shop{.bandRows = {86}}.paint())->bounds(), cells(0, 0, 96, 90));
    EXPECT_EQ(shop(Shop{.bandRows = {60}}.paint())->bounds(), cells(0, 0, 96, 64));
}

TEST(ShopSearchTest, TheFirstPatchThatPassesGivesTheRecord) {
    // A larger lit square (too tall for its width) comes first and fails; the window passes.
    auto p = Shop{}.paint();
    p.fill(60, 15, 20, 12, Shop::lamp);
    EXPECT_EQ(shop(p)->rise(), 0.25);
}

struct ShopCase {
    const char* name;
    Shop shop;
    bool found;
};
void PrintTo(const ShopCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopLimitsTest : public ::testing::TestWithParam<ShopCase> {};

TEST_P(ShopLimitsTest, ConfirmsTheShopFront) {
    EXPECT_EQ(shop(GetParam().shop.paint()).has_value(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ShopLimitsTest,
    ::testing::Values(
        ShopCase{"band53", {.bandCells = 53}, false}, ShopCase{"band54", {.bandCells = 54}, true},
        ShopCase{"bandRow47", {.y = 20, .h = 5, .bandRows = {47}}, false},
        ShopCase{"bandRow48", {.y = 20, .h = 5, .bandRows = {48}}, true},
        // Shape: wider than twice its height, at least 12 x 2.
        ShopCase{"w12h6", {.w = 12, .h = 6}, false}, ShopCase{"w13h6", {.w = 13, .h = 6}, true},
        ShopCase{"w25h1", {.w = 25, .h = 1}, false}, ShopCase{"w11h2", {.w = 11, .h = 2}, false},
        ShopCase{"w12h2", {.w = 12, .h = 2}, true},
        // Position: from row 13 and column 2 on, to column 94, 8 rows above the band row.
        ShopCase{"minY12", {.y = 12}, false}, ShopCase{"minY13", {.y = 13}, true},
        ShopCase{"maxYPlus8AtTheBand", {.bandRows = {58}}, false},
        ShopCase{"maxYPlus9AtTheBand", {.bandRows = {59}}, true},
        ShopCase{"minX1", {.x = 1}, false}, ShopCase{"minX2", {.x = 2}, true},
        ShopCase{"maxX94", {.x = 70}, true}, ShopCase{"maxX95", {.x = 71}, false},
        // Busy rows above: two rows with 32 steps of green.
        ShopCase{"oneEdgeRow", {.stripeRow = 0}, false},
        ShopCase{"stripeOf32", {.stripeCells = 32}, true},
        ShopCase{"stripeOf31", {.stripeCells = 31}, false},
        ShopCase{"edgeRowsTooLow", {.y = 13, .stripeRow = 10}, false},
        ShopCase{"edgeRowsJustHighEnough", {.y = 13, .stripeRow = 9}, true},
        // Grey rows below: 38 grey and more than 7 dark cells, three such rows.
        ShopCase{"twoGreyRows", {.greyRows = 2}, false},
        ShopCase{"grey37", {.greyCells = {50, 37, 50}}, false},
        ShopCase{"grey38", {.greyCells = {50, 38, 50}}, true},
        ShopCase{"dark7", {.greyCells = {50, 87, 50}}, false},
        ShopCase{"dark8", {.greyCells = {50, 86, 50}}, true}),
    ::testing::PrintToStringParamName());

TEST(ShopSearchTest, PatchMustBeDense) {
    // 20 x 5 with exactly 0.6 x 100 = 60 cells fails; 61 pass.
    for (int cells : {60, 61}) {
        auto p = Shop{.w = 0}.paint();
        p.row(40, 20, 39, Shop::lamp).row(44, 20, 39, Shop::lamp);  // 40
        p.column(20, 41, 43, Shop::lamp);                           // 43
        p.row(42, 21, 36, Shop::lamp);                              // 59
        p.cell(39, 41, Shop::lamp);                                 // 60
        if (cells == 61) p.cell(38, 41, Shop::lamp);
        // The grey rows under a window of height 5.
        for (int y : {46, 47, 48}) p.row(y, 1, 50, Shop::pavement);
        EXPECT_EQ(shop(p).has_value(), cells == 61) << cells;
    }
}

TEST(ShopSearchTest, NeedsADarkRowAbove) {
    // A 20-cell window needs 15 cells with green below 115 two rows above it.
    for (int bright : {5, 6}) {
        auto p = Shop{.w = 20, .h = 5}.paint();
        p.row(38, 20, 20 + bright - 1, {60, 130, 60});
        EXPECT_EQ(shop(p).has_value(), bright == 5) << bright;
    }
}

}  // namespace
}  // namespace qv

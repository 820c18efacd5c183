#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "main/analysis/DishFit.h"
#include "tests/main/analysis/ShapeVision.h"

namespace qv {
namespace {

using test::clear;
using test::drawnGrid;
using test::inOutline;
using test::plate;
using test::Rgba;

constexpr double degree = std::numbers::pi / 180;

void expectRect(const geo::Rect& r, double x, double y, double w, double h, double tolerance) {
    EXPECT_NEAR(r.minX(), x, tolerance);
    EXPECT_NEAR(r.minY(), y, tolerance);
    EXPECT_NEAR(r.width(), w, tolerance);
    EXPECT_NEAR(r.height(), h, tolerance);
}

TEST(DishFitTest, PlateSquareToTheCameraIsFoundByItsTemplate) {
    const auto fit = DishFit::find(plate(120, 90), std::nullopt, true);
    ASSERT_TRUE(fit);
    EXPECT_FALSE(fit->rectangular);
    EXPECT_EQ(fit->angle, 0);
    expectRect(fit->rect, 0, 0, 120, 90, 3);
}

TEST(DishFitTest, GridsShorterThanFortyNeverYieldAFit) {
    EXPECT_FALSE(DishFit::find(plate(80, 39), std::nullopt, true));
    EXPECT_TRUE(DishFit::find(plate(80, 40), std::nullopt, true));
}

TEST(DishFitTest, TurnedTraysAreFoundByTheirRegionWithTheTurn) {
    // The region phase reports the longer side as the width: a tray standing taller than wide
    // has its sides swapped and its turn moved by a quarter turn towards 0. (A tall box that
    // does not lie inside the grid is read as a dish cut at its rim, hence the margin.)
    struct Case {
        double w, h, degrees, expectedDegrees;
    } cases[] = {
        {120, 70, 15, 15},
        {120, 70, -20, -20},
        {70, 120, 15, 15 - 90},
        {70, 120, -15, -15 + 90},
    };
    for (const Case& c : cases) {
        const SubjectPixels grid = test::turnedTray(c.w, c.h, c.degrees, c.h > c.w ? 2 : 0);
        const auto fit = DishFit::find(grid, std::nullopt, true);
        ASSERT_TRUE(fit) << c.w << " × " << c.h << " at " << c.degrees;
        EXPECT_TRUE(fit->rectangular);
        EXPECT_NEAR(fit->angle / degree, c.expectedDegrees, 1.01) << c.degrees;
        EXPECT_NEAR(fit->rect.width(), 120, 3);
        EXPECT_NEAR(fit->rect.height(), 70, 3);
        EXPECT_NEAR(fit->rect.midX(), double(grid.width) / 2, 1.5);
        EXPECT_NEAR(fit->rect.midY(), double(grid.height) / 2, 1.5);
    }
}

TEST(DishFitTest, BrightBowlOnADarkTableIsFoundAtABrightnessThreshold) {
    // More than a quarter of the cut-out is dark table: the bowl (with a napkin beside it, the
    // second large region) is fitted as an ellipse above brightness 60, its rim ringed by table.
    const auto paint = [](double x, double y) -> Rgba {
        if (inOutline(x, y, 70, 60, 90, 70, 2)) return {230, 225, 215, 255};
        if (x > 130 && x < 155 && y > 10 && y < 100) return {200, 200, 200, 255};
        return {25, 20, 18, 255};
    };
    const auto fit = DishFit::find(drawnGrid(170, 120, paint), std::nullopt, false);
    ASSERT_TRUE(fit);
    EXPECT_FALSE(fit->rectangular);
    EXPECT_EQ(fit->angle, 0);
    expectRect(fit->rect, 25, 25, 90, 70, 1);
}

TEST(DishFitTest, RingIsNeverScored) {
    const auto ring = drawnGrid(100, 80, [](double x, double y) -> Rgba {
        if (!inOutline(x, y, 50, 40, 100, 80, 2) || inOutline(x, y, 50, 40, 60, 48, 2))
            return clear;
        return {230, 230, 230, 255};
    });
    EXPECT_FALSE(DishFit::find(ring, std::nullopt, true));
}

TEST(DishFitTest, PointMustBeOnTheDish) {
    const SubjectPixels grid = plate(120, 90);
    EXPECT_TRUE(DishFit::find(grid, geo::Point{60, 45}, false));
    EXPECT_FALSE(DishFit::find(grid, geo::Point{1, 1}, false));     // transparent corner
    EXPECT_FALSE(DishFit::find(grid, geo::Point{120, 45}, false));  // off the grid
    EXPECT_FALSE(DishFit::find(grid, geo::Point{-0.5, 45}, false));
}

TEST(DishFitTest, LidAboveThePlainFloorIsTrimmed) {
    // A tray whose lid (striped) covers its top quarter and whose food (striped) lies low: the
    // rounded rectangle loses the part above the plain band.
    const auto stripes = [](double x) -> Rgba {
        return int(x) % 6 < 3 ? Rgba{200, 60, 40, 255} : Rgba{40, 60, 200, 255};
    };
    const auto paint = [&](double x, double y) -> Rgba {
        if (!inOutline(x, y, 60, 50, 120, 100, 8)) return clear;
        if (y < 30 || y > 60) return stripes(x);
        return {210, 190, 150, 255};
    };
    const auto fit = DishFit::find(drawnGrid(120, 100, paint), std::nullopt, false);
    ASSERT_TRUE(fit);
    EXPECT_TRUE(fit->rectangular);
    EXPECT_NEAR(fit->rect.minY(), 30, 1);
    EXPECT_NEAR(fit->rect.maxY(), 100, 3);
}

TEST(DishFitTest, LacquerSidesWidenOnlyToWallsJustOutside) {
    // A tray fitted at x 30…130 (rows 20…80) whose red walls stand at the given columns.
    struct Case {
        const char* name;
        int left, right;
        double angle;
        double expectedX, expectedWidth;
    } cases[] = {
        {"both walls", 20, 134, 0, 20, 117},
        {"right wall clamped at 16 %", 20, 144, 0, 20, 126},
        {"right wall too far", 20, 150, 0, 30, 100},
        {"no left wall", 5, 134, 0, 30, 100},
        {"walls inside the fit", 32, 128, 0, 30, 100},
        {"turned", 20, 134, 0.3, 30, 100},
    };
    for (const Case& c : cases) {
        const auto grid = drawnGrid(160, 100, [&](double x, double) -> Rgba {
            const int column = int(x);
            if ((column >= c.left && column < c.left + 4) ||
                (column >= c.right && column < c.right + 4))
                return {180, 40, 60, 255};
            return {220, 200, 160, 255};
        });
        const DishFit fit{{{30, 20}, {100, 60}}, false, c.angle};
        const DishFit widened = fit.lacquerSides(grid);
        EXPECT_EQ(widened.rect.minX(), c.expectedX) << c.name;
        EXPECT_EQ(widened.rect.width(), c.expectedWidth) << c.name;
        EXPECT_EQ(widened.rect.minY(), 20) << c.name;
        EXPECT_EQ(widened.rectangular, c.expectedWidth != 100) << c.name;
    }
}

}  // namespace
}  // namespace qv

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

// A plain dish on a clear cut-out, its outline the superellipse of exponent n filling the grid.
SubjectPixels superellipse(double n) {
    return drawnGrid(120, 80, [n](double x, double y) -> Rgba {
        const double u = std::abs(2 * (x - 60) / 120), v = std::abs(2 * (y - 40) / 80);
        return std::pow(u, n) + std::pow(v, n) <= 1 ? Rgba{230, 225, 215, 255} : clear;
    });
}

TEST(DishFitTest, TheRoundedRectangleWinsAnOutlineHalfwayToIt) {
    // Between an ellipse (2) and a rounded rectangle (8): at 2.78 the ellipse still scores
    // higher; at 2.84 it scores a little higher too, by less than the rounded rectangle's 5 %
    // head start, which decides (without it the ellipse would win up to 2.86).
    struct Case {
        double exponent;
        bool rectangular;
    } cases[] = {{2, false}, {2.78, false}, {2.84, true}, {8, true}};
    for (const Case& c : cases) {
        const auto fit = DishFit::find(superellipse(c.exponent), std::nullopt, false);
        ASSERT_TRUE(fit) << c.exponent;
        EXPECT_EQ(fit->rectangular, c.rectangular) << c.exponent;
        EXPECT_EQ(fit->angle, 0) << c.exponent;
    }
}

TEST(DishFitTest, ADarkSurroundMustRingTwoThirdsOfTheTurnedTray) {
    // A bright tray turned by 20° in a dark table that runs from the right, clockwise, as far as
    // the given bearing and is cut away beyond it. From 215° on, 32 of the 48 points 3 pixels
    // outside the outline land on the table and the turned tray is found at the brightness
    // threshold; at 214° one point short, it is not, and the template search frames the table.
    struct Case {
        double bearing;
        bool turnedTray;
    } cases[] = {{200, false}, {214, false}, {215, true}, {300, true}};
    for (const Case& c : cases) {
        const auto grid = drawnGrid(150, 120, [&](double x, double y) -> Rgba {
            if (inOutline(x, y, 75, 60, 100, 60, 1000, 20)) return {230, 225, 215, 255};
            double bearing = std::atan2(y - 60, x - 75) / degree;
            if (bearing < 0) bearing += 360;
            return bearing < c.bearing ? Rgba{20, 20, 20, 255} : clear;
        });
        const auto fit = DishFit::find(grid, std::nullopt, false);
        ASSERT_TRUE(fit) << c.bearing;
        EXPECT_TRUE(fit->rectangular) << c.bearing;
        if (c.turnedTray) {
            EXPECT_NEAR(fit->angle / degree, 20, 1.01) << c.bearing;
            EXPECT_NEAR(fit->rect.width(), 100, 2) << c.bearing;
            EXPECT_NEAR(fit->rect.height(), 60, 2) << c.bearing;
        } else {
            EXPECT_EQ(fit->angle, 0) << c.bearing;
        }
    }
}

TEST(DishFitTest, ATallTrayRunningOffTheGridIsCutAtItsRimLine) {
    // A tray 70 × 120 turned by 15° whose box stands out of the grid (the crumbs in two corners
    // reach it): its near half is a light floor, its far half dark food, the rim line between
    // them across its middle. The half the point is in is kept (the near one without a point),
    // shrunk by 12 % of its height at either end: 68 wide, 60 − 1.2 · 7.2 tall, turned by 15°.
    const double w = 70, h = 120, a = 15 * degree;
    const auto gw = std::int64_t(std::ceil(w * std::cos(a) + h * std::sin(a)));
    const auto gh = std::int64_t(std::ceil(w * std::sin(a) + h * std::cos(a)));
    const double cx = double(gw) / 2, cy = double(gh) / 2;
    const auto grid = drawnGrid(gw, gh, [&](double x, double y) -> Rgba {
        if ((x < 3 && y < 3) || (x > double(gw) - 3 && y > double(gh) - 3))
            return {90, 80, 70, 255};
        if (!inOutline(x, y, cx, cy, w, h, 1000, 15)) return clear;
        // The distance along the tray's long side from its centre, positive towards the far end.
        const double along = -(x - cx) * std::sin(a) + (y - cy) * std::cos(a);
        return along < 0 ? Rgba{220, 200, 160, 255} : Rgba{60, 50, 40, 255};
    });
    struct Case {
        const char* name;
        std::optional<geo::Point> point;
        double centreAlong;  // where the kept half's centre lies along the long side
    } cases[] = {
        {"no point", std::nullopt, -30 + 0.6 * 7.2 / 2},
        {"a point in the far half", geo::Point{cx, cy + 40}, 30 + 0.6 * 7.2 / 2},
    };
    for (const Case& c : cases) {
        const auto fit = DishFit::find(grid, c.point, true);
        ASSERT_TRUE(fit) << c.name;
        EXPECT_TRUE(fit->rectangular) << c.name;
        EXPECT_NEAR(fit->angle / degree, 15, 0.01) << c.name;
        EXPECT_NEAR(fit->rect.width(), 68, 1.5) << c.name;
        EXPECT_NEAR(fit->rect.height(), 60 - 1.2 * 7.2, 1) << c.name;
        const double along =
            -(fit->rect.midX() - cx) * std::sin(a) + (fit->rect.midY() - cy) * std::cos(a);
        EXPECT_NEAR(along, c.centreAlong, 1.5) << c.name;
    }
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

TEST(DishFitTest, AnIsolatedTrayFillingItsGridIsFramedWithItsRounderCorners) {
    // A plain tray whose corners are rounder than the template's (a superellipse of exponent 4):
    // 3 pixels in from the template's corners the test points fall off the tray, and only a
    // shorter outline passes. A cut-out clear of the photo's edges and more than 4/5 opaque is
    // tested 4 % of the candidate's width in, and the whole tray is framed; with a clear margin
    // around the tray, or touching the photo's edge, it is not.
    struct Case {
        const char* name;
        std::int64_t gridHeight;
        double trayWidth, trayHeight;
        bool isolated;
        double x, y, w, h;
    } cases[] = {
        {"isolated, filling its grid", 126, 190, 126, true, 0, 0, 190, 126},
        {"touching the photo's edge", 126, 190, 126, false, 0, 7, 190, 112},
        {"isolated with a clear margin", 140, 170, 113, true, 11, 16, 166, 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto grid = drawnGrid(190, c.gridHeight, [&](double x, double y) -> Rgba {
            const double cy = double(c.gridHeight) / 2;
            return inOutline(x, y, 95, cy, c.trayWidth, c.trayHeight, 4) ? Rgba{220, 200, 160, 255}
                                                                         : clear;
        });
        const auto fit = DishFit::find(grid, std::nullopt, c.isolated);
        ASSERT_TRUE(fit) << c.name;
        EXPECT_TRUE(fit->rectangular) << c.name;
        EXPECT_EQ(fit->angle, 0) << c.name;
        expectRect(fit->rect, c.x, c.y, c.w, c.h, 1);
    }
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "main/keepsakes/objects/Barge.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/LandmarkGrid.h"

namespace qv {
namespace {

using test::landmark::bargeGrid;
using test::landmark::BargeSpec;
using test::landmark::Grid;

TEST(BargeFitTest, MeasuresHullAndCrane) {
    const auto barge = Barge::fit(bargeGrid({}).pixels(SubjectPixels::Form::barge));
    ASSERT_TRUE(barge);
    EXPECT_DOUBLE_EQ(barge->length, 150.0 / 192);
    // Row 2H/3 = 66 crosses the crane house, columns 98 … 116: its middle column is 107.
    EXPECT_DOUBLE_EQ(barge->craneX, (107 - 75.0) / 192);
    // The knuckle's last column is 191; W/24 = 8. The elbow row is the knuckle's top, 33.
    EXPECT_DOUBLE_EQ(barge->elbowX, (191 - 8 - 75.0) / 192);
    EXPECT_DOUBLE_EQ(barge->elbowY, (78 - (33 + 8)) / 192.0 + 0.09);
    EXPECT_DOUBLE_EQ(barge->topY, 78 / 192.0 + 0.09);
    EXPECT_LT(barge->jibX, barge->craneX);
    EXPECT_GT(barge->jibY, barge->elbowY);
    EXPECT_EQ(barge->hullColor, 0x963228);
    EXPECT_EQ(barge->craneColor, 0xE6B428);
}

TEST(BargeFitTest, Refusals) {
    struct Case {
        const char* name;
        std::function<Grid()> grid;
        bool fits;
    };
    auto drawn = [](BargeSpec spec) { return [spec] { return bargeGrid(spec); }; };
    const std::vector<Case> cases{
        {"crane barge", drawn({}), true},
        {"as high as wide",
         [] {
             Grid grid(100, 100);
             grid.fill(0, 60, 100, 100, test::landmark::hullRed);
             return grid;
         },
         false},
        {"39 high", drawn({.H = 39, .hullTop = 30}), false},
        // The hull row must hold more than 2W/3 = 128 columns.
        {"hull of 128 columns", drawn({.hullEnd = 127}), false},
        {"hull of 129 columns", drawn({.hullEnd = 128}), true},
        // The first row with two opaque columns must lie above row H/8 = 12.
        {"top at row 11", drawn({.topY = 11}), true},
        {"nothing in the top eighth", drawn({.topY = 14.6}), false},
        // The elbow must reach past E + W/12 = 166.
        {"boom overhangs to 167", drawn({.elbowX = 163}), true},
        {"boom ends at 166", drawn({.elbowX = 162}), false},
        {"no sparse jib row", drawn({.jib = false}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Barge::fit(c.grid().pixels()).has_value(), c.fits) << c.name;
    }
}

TEST(BargeFitTest, TiedHullRowsTakeTheUpper) {
    Grid grid = bargeGrid({});
    // Rows 78 … 90 are equally wide; the topmost is the hull row.
    grid.fill(0, 78, 151, 79, {10, 20, 30});
    const auto barge = Barge::fit(grid.pixels());
    ASSERT_TRUE(barge);
    EXPECT_EQ(barge->hullColor, 0x0A141E);
}

TEST(BargeModelTest, PartsAndBars) {
    const auto barge = Barge::fit(bargeGrid({}).pixels());
    ASSERT_TRUE(barge);
    const auto node = barge->make();
    EXPECT_EQ(node->name(), "barge");
    // Hull, deck and cabin (6), three window posts, 2 × (7 tyres, 7 posts, rail), crane base and
    // house, two booms, knuckle, three pins, two chords, eight rungs, two lines and the hook.
    const auto& parts = node->childNodes();
    ASSERT_EQ(parts.size(), 6u + 3 + 30 + 2 + 2 + 1 + 3 + 2 + 8 + 2 + 1);
    EXPECT_EQ(parts[0]->geometry()->as<scene::Box>()->width, 0.96 * barge->length);

    // The lower boom runs from the crane house to the elbow, turned about z.
    const auto& boom = *parts[41];
    const double dx = barge->elbowX - barge->craneX, dy = barge->elbowY - 0.175;
    EXPECT_DOUBLE_EQ(boom.geometry()->as<scene::Box>()->width, std::hypot(dx, dy));
    EXPECT_DOUBLE_EQ(boom.eulerAngles().z, std::atan2(dy, dx));
    EXPECT_DOUBLE_EQ(boom.position().x, (barge->craneX + barge->elbowX) / 2);

    // The hoist line hangs straight down from the jib end; the hook below it.
    const auto& hoist = *parts[parts.size() - 2];
    EXPECT_DOUBLE_EQ(std::abs(hoist.eulerAngles().z), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(hoist.position().x, barge->jibX);
    EXPECT_DOUBLE_EQ(parts.back()->position().x, barge->jibX);
    for (const auto& part : parts) EXPECT_TRUE(part->geometry()->firstMaterial()->isDoubleSided);
}

}  // namespace
}  // namespace qv

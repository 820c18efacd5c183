#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "main/keepsakes/objects/BottleDetail.h"
#include "tests/main/keepsakes/objects/VesselGrid.h"

namespace qv {
namespace {

using BottleModel::detail::caps;
using BottleModel::detail::fit;
using test::vessel::Grid;
using test::vessel::Rgb;
using Drawn = test::vessel::Bottle;

Mask maskOf(const Grid& grid) {
    return Mask(grid.pixels(SubjectPixels::Form::bottles));
}

Grid drawn(std::int64_t width, std::int64_t height, const std::vector<Drawn>& bottles) {
    Grid grid(width, height);
    for (const Drawn& b : bottles) b.draw(grid);
    return grid;
}

TEST(BottleMaskTest, ColorUndoesPremultiplicationAndQuantileTakesTheLowerIndex) {
    Grid grid(2, 1);
    grid.set(0, 0, {200, 100, 0}, 128);
    const Mask mask(grid.pixels());
    EXPECT_EQ(mask.opaque, (std::vector<bool>{true, false}));
    const geo::Vec3f c = mask.color(0);
    EXPECT_NEAR(c.x, 200.0f / 255.0f, 0.01f);
    EXPECT_NEAR(c.y, 100.0f / 255.0f, 0.01f);
    EXPECT_EQ(mask.color(1), (geo::Vec3f{0, 0, 0}));  // alpha 0 divides by 1

    EXPECT_FALSE(quantile({}, 0.5f));
    EXPECT_EQ(quantile({4, 1, 3, 2}, 0.5f), 2.0f);  // the lower median
    EXPECT_EQ(quantile({4, 1, 3, 2}, 1.0f), 4.0f);
    EXPECT_EQ(quantile({4, 1, 3, 2}, 0.98f), 3.0f);  // ⌊0.98 · 3⌋ = 2
}

TEST(BottleFitTest, FindsBottlesStandingOnTheirCaps) {
    struct Case {
        std::string name;
        std::int64_t width;
        std::vector<Drawn> bottles;
        std::size_t found;  // 0: no fit
    };
    Drawn upsideDown;  // the right way up: cap at the top
    upsideDown.angle = std::acos(-1.0);
    upsideDown.y = 5;
    const std::vector<Case> cases{
        {"one bottle", 50, {Drawn{}}, 1},
        {"two bottles", 100, {Drawn{.x = 25}, Drawn{.x = 75}}, 2},
        {"right way up", 50, {upsideDown}, 0},
        {"no cap", 50, {Drawn{.cap = test::vessel::glass}}, 0},
        {"grey cap", 50, {Drawn{.cap = {120, 120, 120}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bottles = fit(maskOf(drawn(c.width, 150, c.bottles)));
        ASSERT_EQ(bottles ? bottles->size() : 0, c.found);
        for (std::size_t i = 0; i < c.found; ++i) {
            const auto& b = (*bottles)[i];
            EXPECT_NEAR(b.axis.base.x, c.bottles[i].x, 0.5f);
            EXPECT_NEAR(b.axis.base.y, 145.0f, 0.01f);
            EXPECT_NEAR(b.axis.up.x, 0.0f, 0.01f);
            EXPECT_NEAR(b.body, 34.0f, 1.0f);
            EXPECT_NEAR(b.capWidth, 10.0f, 0.01f);
            EXPECT_NEAR(b.capLength, 11.5f, 0.01f);  // the top cap row's centre
            EXPECT_NEAR(b.length, 137.0f, 2.0f);
            EXPECT_NEAR(b.shoulder, 40.0f, 3.0f);
            EXPECT_EQ(b.widths.size(), std::size_t(b.length) + 1);
            // Printed rows 70 … 109, each row's window reaching one row further either side.
            ASSERT_TRUE(b.label);
            EXPECT_EQ(*b.label, (std::pair{69.0f, 110.0f}));
        }
    }
}

TEST(BottleFitTest, AxisFollowsALeanUpToAboutThirtyFiveDegrees) {
    // The axis turns about the middle of the cap box's bottom edge, which a leaning cap moves
    // off the drawn axis, so the fitted lean stays a little short of the drawn one.
    for (const double angle : {0.2, 0.45, -0.45, 0.65, 0.85, -0.85}) {
        SCOPED_TRACE(angle);
        const auto bottles = fit(maskOf(drawn(200, 150, {Drawn{.x = 100, .angle = angle}})));
        if (std::abs(angle) > 0.8) {
            EXPECT_FALSE(bottles);
            continue;
        }
        ASSERT_TRUE(bottles);
        const float lean = (*bottles)[0].axis.up.x;
        EXPECT_NEAR(lean, std::sin(angle), 0.06);
        EXPECT_LE(std::abs(lean), 0.57f);
        EXPECT_NEAR((*bottles)[0].body, 34.0f, 1.5f);
    }
}

// Bright blobs at the bottom of a dark subject 120 wide: rows 0 … 39 dark, the blobs below.
struct Blob {
    std::int64_t x, width, height;
    bool dropCorner = false;  // one pixel fewer
    bool hollow = false;      // only a ring one pixel wide is bright
};

Grid blobGrid(const std::vector<Blob>& blobs) {
    Grid grid(120, 60);
    grid.fill(0, 0, 120, 40, test::vessel::glass);
    for (const Blob& b : blobs) {
        grid.fill(b.x, 40, b.x + b.width, 40 + b.height, test::vessel::white);
        if (b.dropCorner) grid.clear(b.x + b.width - 1, 40 + b.height - 1);
        if (b.hollow) {
            grid.fill(b.x + 1, 41, b.x + b.width - 1, 40 + b.height - 1, test::vessel::glass);
        }
    }
    return grid;
}

TEST(BottleCapsTest, AcceptsClearCapsAndAClearPair) {
    struct Case {
        std::string name;
        std::vector<Blob> blobs;
        std::vector<std::int64_t> minX;  // of the caps kept; empty: none
    };
    const std::vector<Case> cases{
        // 3 × 30 = 90 ≥ 90: no clear pair.
        {"100, 90, 30", {{5, 10, 9}, {30, 10, 10}, {60, 6, 5}}, {}},
        // 3 × 29 < 90: the two largest, left to right.
        {"100, 90, 29", {{5, 10, 9}, {30, 10, 10}, {60, 6, 5, true}}, {5, 30}},
        {"3 pixels wide", {{30, 3, 10}}, {}},
        {"4 pixels wide", {{30, 4, 10}}, {30}},
        // 2 × 10 × 10 > 5 × 36.
        {"fills less than 40 % of its box", {{30, 10, 10, false, true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = caps(maskOf(blobGrid(c.blobs)));
        std::vector<std::int64_t> minX;
        if (found) {
            for (const auto& cap : *found) minX.push_back(cap.minX);
        }
        EXPECT_EQ(minX, c.minX);
    }
}

TEST(BottleCapsTest, BlobOfHalfAPercentOfTheSubjectIsACap) {
    // 4975 dark pixels and a 5 × 5 blob: 25 × 200 = 5000, the whole area. One pixel fewer is
    // short of it.
    for (const bool short_ : {false, true}) {
        Grid grid(120, 60);
        grid.fill(0, 0, 120, 41, test::vessel::glass);
        grid.fill(0, 41, 55, 42, test::vessel::glass);
        grid.fill(80, 41, 85, 46, test::vessel::white);
        if (short_) grid.clear(84, 45);
        EXPECT_EQ(bool(caps(maskOf(grid))), !short_);
    }
}

TEST(BottleCapsTest, CapNeedsAlmostNothingBelowIt) {
    // A blob 10 wide is a cap with at most 20 subject pixels below it in its columns.
    for (const bool oneMore : {false, true}) {
        Grid grid = blobGrid({{30, 10, 10}});
        grid.fill(30, 50, 40, 52, test::vessel::glass);
        if (oneMore) grid.set(35, 52, test::vessel::glass);
        EXPECT_EQ(bool(caps(maskOf(grid))), !oneMore);
    }
}

TEST(BottleFitTest, LabelBandOfATenthOfTheLengthIsKept) {
    const auto plain = fit(maskOf(drawn(50, 150, {Drawn{.labels = {}}})));
    ASSERT_TRUE(plain);
    EXPECT_FALSE((*plain)[0].label);
    // Printed rows p … p + k − 1 give label rows p − 1 … p + k.
    const auto rows = std::int64_t(std::ceil(0.1f * (*plain)[0].length));
    for (const std::int64_t run : {rows, rows - 1}) {
        SCOPED_TRACE(run);
        const auto bottles =
            fit(maskOf(drawn(50, 150, {Drawn{.labels = {{70.0, 70.0 + double(run - 2)}}}})));
        ASSERT_TRUE(bottles);
        const auto& label = (*bottles)[0].label;
        ASSERT_EQ(bool(label), run == rows);
        if (label) {
            EXPECT_EQ(label->second - label->first + 1, float(rows));
        }
    }
    // Of two runs of equal length the one nearer the shoulder wins.
    const auto two = fit(maskOf(drawn(50, 150, {Drawn{.labels = {{60, 80}, {100, 120}}}})));
    ASSERT_TRUE(two);
    ASSERT_TRUE((*two)[0].label);
    EXPECT_EQ((*two)[0].label->first, 59.0f);
}

TEST(BottleFitTest, CapColorIsLightenedToAMeanOf086) {
    struct Case {
        Rgb cap;
        geo::Vec3f expected;
    };
    const float kept = 230.0f / 255.0f;
    for (const Case& c :
         {Case{{179, 179, 179}, {0.86f, 0.86f, 0.86f}}, Case{{230, 230, 230}, {kept, kept, kept}},
          Case{{190, 180, 170}, {0.8787f, 0.86f, 0.8413f}}}) {
        const auto bottles = fit(maskOf(drawn(50, 150, {Drawn{.cap = c.cap}})));
        ASSERT_TRUE(bottles);
        const geo::Vec3f color = (*bottles)[0].capColor;
        EXPECT_NEAR(color.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(color.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(color.z, c.expected.z, 1e-3f);
    }
}

TEST(BottleFitTest, RefusesShapesThatAreNoBottles) {
    struct Case {
        std::string name;
        Drawn bottle;
    };
    const std::vector<Case> cases{
        {"body too wide for the cap", Drawn{.bodyWidth = 40}},
        {"too short", Drawn{.y = 60, .length = 55}},
        {"cap too long", Drawn{.capHeight = 45}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(fit(maskOf(drawn(50, 150, {c.bottle})))) << c.name;
    }
    EXPECT_FALSE(fit(Mask(Grid(20, 20).pixels())));  // nothing opaque
}

}  // namespace
}  // namespace qv

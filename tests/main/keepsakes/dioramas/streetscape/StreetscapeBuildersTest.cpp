/*
 * Checks the geometry of the skyline blocks and of four structures: rail bridge, shopping street
 * arch, observation deck and gantry crossing. Each test turns a Fields into a record, builds its
 * model and finds parts by their box sides or radius, then compares sizes, positions, colours and
 * finishes. Parameterised tests cover how a main dimension follows the rise or, when that is
 * empty, the bounds or the skyline; plain tests cover counts, order and details. Many checks index
 * into the found parts, so they rely on the order in which the builder adds them as well as on
 * exact sizes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::boxes;
using test::boxOf;
using test::colorOf;
using test::Fields;
using test::finishOf;
using test::materialOf;
using test::nodesWhere;
using test::primitives;
using test::spheres;
using test::Structure;
using test::xs;

constexpr double pi = std::numbers::pi;
// Skyline values are rows counted from the top, so 0 makes the tallest blocks and 80 the lowest.
// Block height fits 0.13 + 0.008 (80 - row), which gives 0.77 and 0.13 at these two ends.
const std::vector<std::int64_t> tallest(8, 0), lowest(8, 80);

// Lets a tolerance be used inside ElementsAre, which would otherwise compare computed doubles for
// exact equality.
MATCHER_P(Near, expected, "") {
    return std::abs(arg - expected) < 1e-9;
}

// --- Skyline blocks ---

std::vector<std::shared_ptr<scene::Node>> blocks(const std::shared_ptr<scene::Node>& root) {
    // The footprint is the same for the eight blocks while their height varies, so width and
    // length alone identify them, in order from left to right.
    return boxes(root, 0.14, 0.18);
}

// One block of one record and the height it should have. A row without a structure is a bridge,
// the default in Fields.
struct BlockCase {
    const char* name;
    Fields fields;
    // Index of the block from the left, 0 to 7, which is also the index of its skyline band.
    std::size_t block;
    double height;
};

class StreetBlockHeightTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(StreetBlockHeightTest, FollowsTheBandAndTheStructure) {
    const BlockCase& c = GetParam();
    const auto all = blocks(c.fields.fit().model());
    // Checked with ASSERT because the index below would read past the end if blocks were not
    // found.
    ASSERT_EQ(all.size(), 8u);
    const auto& block = *all[c.block];
    EXPECT_NEAR(boxOf(block)->height, c.height, 1e-12);
    // The blocks stand on a base at y = 0.114 and a box is placed by its centre, so half the
    // height is added: the lowest block, 0.13 high, is centred at 0.179.
    EXPECT_NEAR(block.position().y, c.height / 2 + 0.114, 1e-12);
    // Eight blocks at a pitch of 0.15 are centred on x = 0, which puts their centres between
    // -0.525 and 0.525.
    EXPECT_NEAR(block.position().x, (double(c.block) - 3.5) * 0.15, 1e-12);
}

// A bridge's rise adds to the blocks, 0.13 at rise 0.2 and 0.36 at rise 1. An arch with a rise
// scales them by position, 0.99 at the outer ends and 0.57 in the middle, the same for rises 3 and
// 0.1 at the ends; without a rise they keep their full height. The deck's factor fits 0.33 + rise:
// 0.37 at rise 0.04 and 1 at 0.67.
INSTANTIATE_TEST_SUITE_P(
    Bands, StreetBlockHeightTest,
    ::testing::Values(
        BlockCase{"lowest", {.skyline = lowest}, 0, 0.13},
        BlockCase{"tallest", {.skyline = tallest}, 5, 0.77},
        BlockCase{"bridgeRiseCapped", {.skyline = tallest, .rise = 1.0}, 2, 0.77 + 0.36},
        BlockCase{"bridgeRiseLow", {.skyline = lowest, .rise = 0.2}, 6, 0.13 + 0.13},
        BlockCase{"archOuterLeft",
                  {.structure = Structure::arch, .skyline = tallest, .rise = 3},
                  0,
                  0.77 * 0.99},
        BlockCase{"archOuterRight",
                  {.structure = Structure::arch, .skyline = tallest, .rise = 0.1},
                  7,
                  0.77 * 0.99},
        BlockCase{"archMiddle",
                  {.structure = Structure::arch, .skyline = tallest, .rise = 1},
                  3,
                  0.77 * 0.57},
        BlockCase{"archMiddleRight",
                  {.structure = Structure::arch, .skyline = tallest, .rise = 1},
                  4,
                  0.77 * 0.57},
        BlockCase{"archWithoutRise", {.structure = Structure::arch, .skyline = tallest}, 3, 0.77},
        BlockCase{"terraceFullRise",
                  {.structure = Structure::terrace, .skyline = tallest, .rise = 0.67},
                  1,
                  0.77},
        BlockCase{"terraceLowRise",
                  {.structure = Structure::terrace, .skyline = tallest, .rise = 0.04},
                  1,
                  0.77 * 0.37}),
    [](const auto& info) { return std::string(info.param.name); });

// Taller blocks stand further back. The depth fits -0.35 + 0.000625 row, so row 0 gives -0.35, row
// 40 gives -0.325 and row 80 gives -0.30.
TEST(StreetBlocksTest, StandBackByTheirBand) {
    const auto all = blocks(Fields{.skyline = {0, 80, 40, 40, 40, 40, 40, 40}}.fit().model());
    ASSERT_EQ(all.size(), 8u);
    EXPECT_NEAR(all[0]->position().z, -0.35, 1e-12);
    EXPECT_NEAR(all[1]->position().z, -0.30, 1e-12);
    EXPECT_NEAR(all[2]->position().z, -0.325, 1e-12);
}

// The window bands on a block's long faces, by floor number.
std::vector<int> floorsOf(const std::vector<std::shared_ptr<scene::Node>>& bands, double x,
                          std::int64_t color) {
    // A negative colour means any colour. A floor appears once for each band found on it, so a
    // floor with bands on both long faces is listed twice.
    std::vector<int> floors;
    for (const auto& b : bands) {
        // The x position picks out one block, as the parts searched for here share their block's
        // centre. The floor is then read back from y = 0.071 + 0.081 floor: a band at 0.152 is on
        // floor 1.
        if (test::near(b->position().x, x) && (color < 0 || colorOf(*b) == color))
            floors.push_back(int(std::lround((b->position().y - 0.071) / 0.081)));
    }
    return floors;
}

TEST(StreetBlocksTest, LowBlocksHaveOneFloorAndNoBalconies) {
    const auto root = Fields{.skyline = lowest}.fit().model();
    // Width and length without a height catch the bands on both long faces, one pair per block
    // here: 8 * 2 = 16.
    const auto bands = boxes(root, 0.118, 0.008);
    EXPECT_EQ(bands.size(), 16u);
    for (int j = 0; j < 8; ++j) {
        // The block is 0.13 high and has room for floor 1 alone; the number comes twice for the
        // front and back bands.
        EXPECT_EQ(floorsOf(bands, (j - 3.5) * 0.15, -1), (std::vector<int>{1, 1}));
    }
    // Balconies start at floor 2, so blocks with one floor have none. The search by footprint
    // would find a slab of any thickness.
    EXPECT_TRUE(boxes(root, 0.128, 0.055).empty());
}

TEST(StreetBlocksTest, TallBlocksHaveNineFloorsAndBalconiesOnOddBlocks) {
    const auto root = Fields{.skyline = tallest}.fit().model();
    const auto bands = boxes(root, 0.118, 0.008);
    // Nine floors with a band on each long face make 18 bands for each of the eight blocks, 144 in
    // all.
    EXPECT_EQ(bands.size(), 8u * 18);
    const auto slabs = boxes(root, 0.128, 0.012, 0.055);
    const auto rails = boxes(root, 0.128, 0.022, 0.012);
    // Four odd blocks with balconies on floors 2, 4, 6 and 8 make 16 slabs, and there is one rail
    // to a slab.
    ASSERT_EQ(slabs.size(), 16u);
    EXPECT_EQ(rails.size(), 16u);
    for (int j : {1, 3, 5, 7}) {
        EXPECT_EQ(floorsOf(slabs, (j - 3.5) * 0.15, -1).size(), 4u);
    }
    std::vector<double> heights;
    // Parts are added block by block, so the first four slabs belong to block 1 and climb from y =
    // 0.208 to 0.694.
    for (std::size_t i = 0; i < 4; ++i) heights.push_back(slabs[i]->position().y);
    EXPECT_THAT(heights, ::testing::ElementsAre(Near(0.081 * 2 + 0.046), Near(0.081 * 4 + 0.046),
                                                Near(0.081 * 6 + 0.046), Near(0.081 * 8 + 0.046)));
    // One floor in four is lit, shifted by the block's index.
    EXPECT_EQ(floorsOf(bands, -0.075, 0xFFCB73), (std::vector<int>{3, 3, 7, 7}));
    // In both blocks checked, the lit floors are those where floor minus block index divides by
    // four: block 3 has 3 and 7 lit, block 0 has 4 and 8.
    EXPECT_EQ(floorsOf(bands, -0.525, 0xFFCB73), (std::vector<int>{4, 4, 8, 8}));
    // The rest of block 0's 18 bands are dark: two lit floors on two faces take away four.
    EXPECT_EQ(floorsOf(bands, -0.525, 0x395067).size(), 14u);
    // End bands only on the outer faces of the first and last blocks.
    const auto ends = boxes(root, 0.012, 0.035, 0.12);
    // Nine floors on two outer ends. The distance 0.595 is the outer block's centre, 0.525, plus
    // half its width of 0.14, so the bands lie on the end faces.
    EXPECT_EQ(ends.size(), 18u);
    for (const auto& e : ends) EXPECT_NEAR(std::abs(e->position().x), 0.595, 1e-12);
    // None of the nine end bands on the right is lit, although some of the last block's long-face
    // floors may be.
    EXPECT_EQ(floorsOf(ends, 0.595, 0x395067).size(), 9u);
    EXPECT_EQ(finishOf(materialOf(*ends[0])), Finish::glass);
}

TEST(StreetBlocksTest, RoofsCarrySignsOrHousingsButNoSignsOnTheDeck) {
    // Block centres 1, 2, 4, 5 and 7. The trailing underscore is there because signed is a
    // keyword.
    const std::vector<double> signed_{-0.375, -0.225, 0.075, 0.225, 0.525};
    // Every third block, 0, 3 and 6, has a housing in place of a sign, set 0.019 to the right of
    // the block's centre.
    const std::vector<double> housed{-0.525 + 0.019, -0.075 + 0.019, 0.375 + 0.019};
    // The bridge stands for a structure with signs. The deck drops the signs and their strips but
    // keeps the same housings, so the checks on those are shared.
    for (Structure s : {Structure::bridge, Structure::terrace}) {
        const auto root = Fields{.structure = s}.fit().model();
        const auto signs = boxes(root, 0.112, 0.058, 0.032);
        const auto strips = boxes(root, 0.078, 0.012, 0.036);
        if (s == Structure::terrace) {
            EXPECT_TRUE(signs.empty());
            EXPECT_TRUE(strips.empty());
        } else {
            // The positions come back in tree order, so this checks which blocks have signs and
            // that they are built from left to right.
            EXPECT_THAT(xs(signs), ::testing::Pointwise(::testing::DoubleNear(1e-12), signed_));
            EXPECT_EQ(strips.size(), 5u);
            std::vector<std::int64_t> colors;
            for (const auto& n : signs) colors.push_back(colorOf(*n));
            // The colour goes by block index modulo four, in the order red, blue, orange, teal.
            // Blocks 1 and 5 are therefore both blue, and block 7 is teal.
            EXPECT_EQ(colors, (std::vector<std::int64_t>{0x2266A7, 0xDC8E31, 0xBD3838, 0x2266A7,
                                                         0x007575}));
        }
        const auto housings = boxes(root, 0.077, 0.046, 0.084);
        EXPECT_THAT(xs(housings), ::testing::Pointwise(::testing::DoubleNear(1e-12), housed));
        EXPECT_EQ(finishOf(materialOf(*housings[0])), Finish::aluminum);
        // One thin mast for each of the three housings, on either structure.
        EXPECT_EQ(boxes(root, 0.008, 0.09, 0.008).size(), 3u);
    }
}

TEST(StreetBlocksTest, EvenBlocksHaveDoorsUnderAwningsAndEveryBlockTwoRibs) {
    // A different height for each block shows that doors, awnings and the count of ribs don't
    // depend on it, while the ribs' height does.
    const auto root = Fields{.skyline = {80, 70, 60, 50, 40, 30, 20, 10}}.fit().model();
    const auto awnings = boxes(root, 0.106, 0.014, 0.065);
    std::vector<std::int64_t> colors;
    for (const auto& n : awnings) colors.push_back(colorOf(*n));
    // Awnings use the same four colours as the signs but step by half the block index. Block 2
    // therefore has a blue awning, though its sign is orange.
    EXPECT_EQ(colors, (std::vector<std::int64_t>{0xBD3838, 0x2266A7, 0xDC8E31, 0x007575}));
    EXPECT_THAT(xs(awnings),
                ::testing::Pointwise(::testing::DoubleNear(1e-12),
                                     std::vector<double>{-0.525, -0.225, 0.075, 0.375}));
    EXPECT_EQ(boxes(root, 0.061, 0.08, 0.018).size(), 4u);
    const auto ribs = boxes(root, 0.011, 0.196);
    ASSERT_EQ(ribs.size(), 16u);
    // The last rib belongs to block 7, whose row is 10, so it is as high as that block: 0.13 +
    // 0.56 = 0.69.
    EXPECT_NEAR(boxOf(*ribs[15])->height, 70 * 0.008 + 0.13, 1e-12);
    EXPECT_NEAR(ribs[15]->position().x, 0.525 + 0.017, 1e-12);
}

// --- Rail bridge ---

struct GirderCase {
    const char* name;
    Fields fields;
    // H is the height of the main girders, not of the whole bridge, which starts 0.395 above the
    // floor of the scene.
    double H, abutment;
};

class StreetBridgeTest : public ::testing::TestWithParam<GirderCase> {};

TEST_P(StreetBridgeTest, GirdersFollowRiseOrBounds) {
    const GirderCase& c = GetParam();
    const auto root = c.fields.fit().model();
    // Found by length and thickness, because the height is the value under test.
    const auto girders = boxes(root, 1.29, 0.03);
    ASSERT_EQ(girders.size(), 2u);
    for (const auto& g : girders) {
        EXPECT_NEAR(boxOf(*g)->height, c.H, 1e-12);
        // The girders' undersides stay at y = 0.395 and extra height grows upwards, so a 0.39
        // girder is centred at 0.59.
        EXPECT_NEAR(g->position().y, c.H / 2 + 0.395, 1e-12);
    }
    // The bridge is centred on z = 0.13, and the rear girder, at z = -0.092, is built first. The
    // rivet checks below rely on that order.
    EXPECT_NEAR(girders[0]->position().z, 0.13 - 0.222, 1e-12);
    const auto abutments = boxes(root, c.abutment, 0.28, 0.43);
    EXPECT_THAT(xs(abutments), ::testing::ElementsAre(Near(-0.47), Near(0.47)));
    // Two slabs to an abutment, 0.055 wider than it, so they too follow whether a rise is given.
    EXPECT_EQ(boxes(root, c.abutment + 0.055, 0.052, 0.48).size(), 4u);
    const auto sleepers = boxes(root, 0.069, 0.034, 0.37);
    // Thirteen sleepers at a pitch of 0.1 span -0.6 to 0.6, whatever the girders' height.
    ASSERT_EQ(sleepers.size(), 13u);
    EXPECT_NEAR(sleepers.front()->position().x, -0.6, 1e-12);
    EXPECT_NEAR(sleepers.back()->position().x, 0.6, 1e-12);
    // The girders end at H + 0.395. A sleeper 0.034 thick centred at H + 0.43 has its underside at
    // H + 0.413, just above them.
    EXPECT_NEAR(sleepers[0]->position().y, c.H + 0.43, 1e-12);
}

// With a rise, H is 0.78 times it and stops at 0.42: 0.5 gives 0.39, and 4 still gives 0.42. The
// second row sits exactly on the cap. Without a rise, H is 0.78 times the height of the bounds and
// the cap does not apply, so bounds of the full height give 0.78. Abutments are 0.134 wide with a
// rise and 0.18 without.
INSTANTIATE_TEST_SUITE_P(
    Heights, StreetBridgeTest,
    ::testing::Values(GirderCase{"rise05", {.rise = 0.5}, 0.39, 0.134},
                      GirderCase{"riseAtCap", {.rise = 0.42 / 0.78}, 0.42, 0.134},
                      GirderCase{"riseHigh", {.rise = 4}, 0.42, 0.134},
                      GirderCase{"wholeHeight", {.bounds = {{0, 0}, {1, 1}}}, 0.78, 0.18},
                      GirderCase{
                          "lowestBounds", {.bounds = {{0, 0.5}, {0.5, 0.04}}}, 0.78 * 0.04, 0.18}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetBridgeTest, GirdersHaveStiffenersRivetsAndCrossedBracing) {
    const auto root = Fields{.paint = 0x123456, .rise = 0.5}.fit().model();
    const auto stiffeners = boxes(root, 0.022, 0.06);
    // Eleven to a girder at a pitch of 0.12, so indices 0 and 10 are the two ends of the rear
    // girder.
    ASSERT_EQ(stiffeners.size(), 22u);
    EXPECT_NEAR(stiffeners[0]->position().x, -0.6, 1e-12);
    EXPECT_NEAR(stiffeners[10]->position().x, 0.6, 1e-12);
    const auto rivets = spheres(root, 0.009);
    ASSERT_EQ(rivets.size(), 44u);
    // Each stiffener's two rivets follow it: low, then high, on the girder's outer face.
    EXPECT_NEAR(rivets[0]->position().y, 0.425, 1e-12);
    // The upper rivet sits 0.026 below the girder's top edge at 0.785 and moves with H; the lower
    // one stays at 0.425, 0.03 above the underside.
    EXPECT_NEAR(rivets[1]->position().y, 0.39 + 0.369, 1e-12);
    EXPECT_NEAR(rivets[0]->position().z, 0.13 - 0.222 - 0.03, 1e-12);
    EXPECT_EQ(finishOf(materialOf(*rivets[0])), Finish::aluminum);
    const auto bracing = boxes(root, 0.038, 0.038);
    ASSERT_EQ(bracing.size(), 4u);
    for (const auto& bar : bracing) {
        EXPECT_EQ(colorOf(*bar), 0x123456);
        // The bars lie in the planes of the bridge's two ends and are centred between the girders,
        // at the bridge's middle z.
        EXPECT_NEAR(std::abs(bar->position().x), 0.605, 1e-12);
        EXPECT_NEAR(bar->position().z, 0.13, 1e-12);
    }
    for (const auto& n : boxes(root, 1.3, 0.074)) EXPECT_EQ(colorOf(*n), 0x123456);
    // Here the sizes are the sleepers' width and length; they are wooden whatever the paint.
    EXPECT_EQ(finishOf(materialOf(*boxes(root, 0.069, 0.37)[0])), Finish::maple);
}

// --- Shopping street arch ---

struct SpanCase {
    const char* name;
    Fields fields;
    // A is both the pillars' distance from the middle and the radius of the arc; T is the pillars'
    // height and also the level of the frame.
    double A, T;
};

class StreetArchTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(StreetArchTest, SpanAndHeightFollowTheRecord) {
    const SpanCase& c = GetParam();
    const auto root = c.fields.fit().model();
    const auto pillars = boxes(root, 0.1, 0.135);
    ASSERT_EQ(pillars.size(), 2u);
    EXPECT_NEAR(boxOf(*pillars[0])->height, c.T, 1e-12);
    EXPECT_NEAR(pillars[0]->position().x, -c.A, 1e-12);
    EXPECT_NEAR(pillars[1]->position().x, c.A, 1e-12);
    // The frame's width is twice A, so finding one part here already proves that it spans from
    // pillar centre to pillar centre.
    const auto frame = boxes(root, 2 * c.A, 0.18, 0.11);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_NEAR(frame[0]->position().y, c.T, 1e-12);
    const auto hub = spheres(root, 0.106);
    ASSERT_EQ(hub.size(), 1u);
    // The hub sits near the crown, which lies one radius A above the springing level, so its
    // height depends on both values: 0.87 + 0.52 + 0.105 = 1.495 for the first row.
    EXPECT_NEAR(hub[0]->position().y, c.T + c.A + 0.105, 1e-12);
    EXPECT_EQ(hub[0]->scale(), (geo::Vec3d{1, 1, 0.34}));
    // The middle arc segment stands unturned at the crown, the outer ones just above the
    // pillar tops.
    const auto segments = boxes(root, 0.102, 0.11, 0.13);
    // An odd count, so index 9 is the middle. Segment i is turned by (9 - i) pi / 19, about 9.5
    // degrees a step.
    ASSERT_EQ(segments.size(), 19u);
    EXPECT_NEAR(segments[9]->position().x, 0, 1e-12);
    EXPECT_NEAR(segments[9]->position().y, c.T + 0.114 + c.A, 1e-12);
    EXPECT_EQ(segments[9]->eulerAngles(), (geo::Vec3d{0, 0, 0}));
    EXPECT_NEAR(segments[0]->eulerAngles().z, 9 * pi / 19, 1e-12);
    EXPECT_NEAR(segments[18]->eulerAngles().z, -9 * pi / 19, 1e-12);
    // The outermost segments stop at about 85 degrees, short of the horizontal, so their x is
    // slightly less than A: 0.518 for a half span of 0.52.
    EXPECT_NEAR(segments[0]->position().x, -c.A * std::sin(9 * pi / 19), 1e-12);
}

// Without a rise, A = 0.3 + 0.22 times the width of the bounds and T = 0.62 + 0.42 times their
// height, so the whole photo gives 0.52 and 1.04. With a rise of 1 the same bounds of one half
// that would have given 0.41 and 0.83 give 0.52 and 0.87.
INSTANTIATE_TEST_SUITE_P(
    Spans, StreetArchTest,
    ::testing::Values(
        SpanCase{"rise1",
                 {.structure = Structure::arch, .bounds = {{0, 0}, {0.5, 0.5}}, .rise = 1},
                 0.52,
                 0.87},
        SpanCase{
            "wholePhoto", {.structure = Structure::arch, .bounds = {{0, 0}, {1, 1}}}, 0.52, 1.04},
        SpanCase{"smallest",
                 {.structure = Structure::arch, .bounds = {{0, 0}, {0.04, 0.04}}},
                 0.22 * 0.04 + 0.3,
                 0.42 * 0.04 + 0.62}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetArchTest, EveryThirdBulbIsPaintedAndStrutted) {
    const auto root = Fields{.structure = Structure::arch, .paint = 0xD6A95C}.fit().model();
    const auto bulbs = spheres(root, 0.025);
    ASSERT_EQ(bulbs.size(), 19u);
    int painted = 0;
    for (std::size_t i = 0; i < bulbs.size(); ++i) {
        // Counted from the middle bulb, index 9, so the crown is painted and the pattern is
        // symmetric. The indices are 0, 3, 6, 9, 12, 15 and 18. A negative remainder does no harm,
        // as it is compared with zero.
        const bool third = (int(i) - 9) % 3 == 0;
        EXPECT_EQ(colorOf(*bulbs[i]), third ? 0xD6A95C : 0xF3E7D3) << i;
        // The bool adds 0 or 1, which counts the painted bulbs for the check after the loop.
        painted += third;
    }
    EXPECT_EQ(painted, 7);
    // One strut for each painted bulb and none for the cream ones.
    EXPECT_EQ(boxes(root, 0.039, 0.039, 0.147).size(), 7u);
    // The painted parts take the paint's accent finish.
    EXPECT_EQ(finishOf(materialOf(*bulbs[0])), Finish::brass);
    EXPECT_EQ(finishOf(materialOf(*boxes(root, 0.16, 0.065, 0.4)[0])), Finish::brass);
    EXPECT_EQ(boxes(root, 0.026, 0.026).size(), 8u);  // the lattice bars
    EXPECT_EQ(spheres(root, 0.021).size(), 10u);      // the pillar lamps
}

TEST(StreetArchTest, ShopsStayPutAndTheirWindowsGlow) {
    // The narrowest and the widest bounds move the pillars from 0.3088 to 0.52 from the middle,
    // which shows that the shops' positions don't depend on the span.
    for (double width : {0.04, 1.0}) {
        const auto root =
            Fields{.structure = Structure::arch, .bounds = {{0, 0}, {width, 0.5}}}.fit().model();
        const auto windows = boxes(root, 0.034, 0.27, 0.35);
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_THAT(xs(windows), ::testing::ElementsAre(Near(-0.476), Near(0.476)));
        EXPECT_THAT(xs(boxes(root, 0.12, 0.46, 0.38)),
                    ::testing::ElementsAre(Near(-0.536), Near(0.536)));
        const auto& m = materialOf(*windows[0]);
        // The glow is an emission colour set apart from the diffuse one checked next, so the panes
        // look lit without relying on the scene's lights.
        EXPECT_EQ(*m.emission.color(), scene::Color::sRGB(92.0 / 255, 45.0 / 255, 1.0 / 255));
        EXPECT_EQ(colorOf(*windows[0]), 0xFFC571);
    }
}

TEST(StreetArchTest, MedallionFacesForwardWithARingOfBeads) {
    const auto root = Fields{.structure = Structure::arch}.fit().model();
    const auto discs = primitives<scene::Cylinder>(root);
    const auto bezels = primitives<scene::Torus>(root);
    ASSERT_EQ(discs.size(), 2u);
    ASSERT_EQ(bezels.size(), 2u);
    for (const auto& n : {discs[0], discs[1], bezels[0], bezels[1]}) {
        // Cylinders and rings lie flat by default, with their axis along y; a quarter turn about x
        // points the axis along z, towards the viewer.
        EXPECT_EQ(n->eulerAngles(), (geo::Vec3d{pi / 2, 0, 0}));
    }
    EXPECT_EQ(finishOf(materialOf(*bezels[0])), Finish::brass);
    const auto beads = spheres(root, 0.042);
    // Beads 0 and 5 share a colour, so the colours recur along the ring instead of being spread
    // over it once.
    ASSERT_EQ(beads.size(), 15u);
    EXPECT_EQ(colorOf(*beads[0]), 0xE03D70);
    EXPECT_EQ(colorOf(*beads[5]), 0xE03D70);
    EXPECT_EQ(colorOf(*beads[14]), 0xA664BD);
    EXPECT_NEAR(beads[0]->position().x, 0, 1e-12);
    // The first bead is straight above the disc's centre, so this height difference is the ring's
    // full radius. Measuring from the disc keeps the check independent of the arch's size.
    EXPECT_NEAR(beads[0]->position().y - discs[0]->position().y, 0.169, 1e-12);
}

// --- Observation deck ---

struct DialCase {
    const char* name;
    Fields fields;
    double R;
};

class StreetTerraceTest : public ::testing::TestWithParam<DialCase> {};

TEST_P(StreetTerraceTest, DialRadiusFollowsRiseOrBounds) {
    const auto root = GetParam().fields.fit().model();
    const double R = GetParam().R;
    const auto cylinders = primitives<scene::Cylinder>(root);
    ASSERT_EQ(cylinders.size(), 2u);  // the dial, then the hub
    // Index 0 is the dial because it is built before the hub. Both are cylinders and the search by
    // kind doesn't tell them apart.
    EXPECT_NEAR(cylinders[0]->geometry()->as<scene::Cylinder>()->radius, R, 1e-12);
    const auto rings = primitives<scene::Torus>(root);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_NEAR(rings[0]->geometry()->as<scene::Torus>()->ringRadius, R, 1e-12);
    // The inner ring scales with the dial, so at R = 0.2375 its radius is about 0.1686.
    EXPECT_NEAR(rings[1]->geometry()->as<scene::Torus>()->ringRadius, 0.71 * R, 1e-12);
    // Spokes of two lengths, each turned along its ray and centred halfway along it.
    const auto spokes = nodesWhere(root, [](const scene::Node& n) {
        // The length is left out because it differs between the two kinds of spoke and changes
        // with R.
        const auto* b = boxOf(n);
        return b && test::near(b->width, 0.024) && test::near(b->height, 0.012);
    });
    ASSERT_EQ(spokes.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // L is half a spoke's length. Even spokes reach 0.86 R and odd ones 0.5 R: at R = 0.2375
        // that is about 0.204 and 0.119.
        const double L = i % 2 == 0 ? 0.43 * R : 0.25 * R;
        // Spokes are 45 degrees apart, starting from +z. Spoke 2 therefore points along +x, with
        // its centre at x = L and z = 0.14.
        const double a = i * pi / 4;
        const auto& spoke = *spokes[std::size_t(i)];
        EXPECT_NEAR(boxOf(spoke)->length, 2 * L, 1e-12);
        EXPECT_NEAR(spoke.eulerAngles().y, a, 1e-12);
        // The centre lies half a length from the dial's middle, so the inner end falls exactly on
        // the middle, which is at x = 0, z = 0.14.
        EXPECT_NEAR(spoke.position().x, L * std::sin(a), 1e-12);
        EXPECT_NEAR(spoke.position().z, 0.14 + L * std::cos(a), 1e-12);
    }
}

// R fits 0.17 + 0.135 v, where v is the rise, cut at 0.8, or else the height of the bounds. A rise
// of 0.04 gives 0.1754, and 0.8 and 4 both give 0.278. Bounds of the full height are not cut and
// give 0.305.
INSTANTIATE_TEST_SUITE_P(
    Radii, StreetTerraceTest,
    ::testing::Values(DialCase{"halfHeight",
                               {.structure = Structure::terrace, .bounds = {{0, 0}, {1, 0.5}}},
                               0.2375},
                      DialCase{"wholeHeight",
                               {.structure = Structure::terrace, .bounds = {{0, 0}, {1, 1}}},
                               0.305},
                      DialCase{"riseAtCap", {.structure = Structure::terrace, .rise = 0.8}, 0.278},
                      DialCase{"riseHigh", {.structure = Structure::terrace, .rise = 4}, 0.278},
                      DialCase{"riseLow", {.structure = Structure::terrace, .rise = 0.04}, 0.1754}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetTerraceTest, DeckSlatsAndGlassRailings) {
    const auto root = Fields{.structure = Structure::terrace, .paint = 0x215877}.fit().model();
    const auto slats = boxes(root, 0.106, 0.01, 0.58);
    // Eleven slats are numbered from -5 to 5 in the builder's terms, so index 5 is the middle one.
    // Slats differ in both tone and finish.
    ASSERT_EQ(slats.size(), 11u);
    EXPECT_EQ(colorOf(*slats[0]), 0xC39E77);  // i = −5
    EXPECT_EQ(colorOf(*slats[5]), 0xB69269);  // i = 0
    EXPECT_EQ(finishOf(materialOf(*slats[5])), Finish::maple);
    EXPECT_EQ(finishOf(materialOf(*slats[0])), Finish::enamel);
    EXPECT_EQ(boxes(root, 0.022, 0.23, 0.025).size(), 9u);
    EXPECT_EQ(boxes(root, 1.22, 0.026, 0.03).size(), 1u);
    EXPECT_EQ(boxes(root, 0.025, 0.22, 0.021).size(), 10u);
    EXPECT_THAT(xs(boxes(root, 0.036, 0.025, 0.61)), ::testing::ElementsAre(Near(-0.6), Near(0.6)));

    // Back panes run along x and side panes along z, so the thin side of 0.016 is the length in
    // one search and the width in the other.
    const auto back = boxes(root, 0.135, 0.21, 0.016);
    const auto sides = boxes(root, 0.016, 0.21, 0.132);
    ASSERT_EQ(back.size(), 8u);
    ASSERT_EQ(sides.size(), 8u);
    EXPECT_NEAR(back[0]->position().x, -0.525, 1e-12);
    EXPECT_NEAR(sides[0]->position().z, -0.0725, 1e-12);
    // Four panes to a side at a pitch of 0.145, with one side finished before the other begins;
    // index 3 is the last of the first side.
    EXPECT_NEAR(sides[3]->position().z, 0.3625, 1e-12);
    // Glass is node opacity over opaque materials, in the paint's finish.
    for (const auto& pane : back) EXPECT_EQ(pane->opacity(), 0.36);
    for (const auto& pane : sides) EXPECT_EQ(pane->opacity(), 0.47);
    for (const auto& pane : {back[0], sides[7]}) {
        // Here 1 means fully opaque: fading the material as well would make the panes fainter than
        // the node's opacity says.
        EXPECT_EQ(materialOf(*pane).transparency, 1);
        EXPECT_EQ(finishOf(materialOf(*pane)), Finish::glass);
    }
    // The dial takes the paint's finish too, and this dark blue selects glass.
    EXPECT_EQ(finishOf(materialOf(*primitives<scene::Cylinder>(root)[0])), Finish::glass);
}

// --- Gantry crossing ---

struct TowerCase {
    const char* name;
    Fields fields;
    double H;
};

class StreetCrossingTest : public ::testing::TestWithParam<TowerCase> {};

TEST_P(StreetCrossingTest, TowersFollowRiseOrTheSkylineSpread) {
    const double H = GetParam().H;
    const auto root = GetParam().fields.fit().model();
    const auto legs = boxes(root, 0.078, 0.079);
    // Two towers with two legs each, found by their footprint because the height is under test.
    ASSERT_EQ(legs.size(), 4u);
    for (const auto& leg : legs) EXPECT_NEAR(boxOf(*leg)->height, H, 1e-12);
    // The beam and the lattice ride on the towers, at fixed distances above H, so a taller tower
    // lifts the upper structure without stretching it.
    EXPECT_NEAR(boxes(root, 0.04, 0.038, 0.32)[0]->position().y, H + 0.224, 1e-12);
    EXPECT_NEAR(boxes(root, 0.026, 0.16, 0.028)[0]->position().y, H + 0.16, 1e-12);
}

// With a rise, H fits 0.65 + 0.31 times it, cut at 2.3: 0.04 gives 0.6624, and 2.3 and 4 both give
// 1.363. Without one, H fits 0.6 + 0.007 times the spread between the highest and lowest skyline
// rows: a flat line gives 0.6 and a spread of 80 rows gives 1.16.
INSTANTIATE_TEST_SUITE_P(
    Heights, StreetCrossingTest,
    ::testing::Values(
        TowerCase{"riseAtCap", {.structure = Structure::crossing, .rise = 2.3}, 1.363},
        TowerCase{"riseHigh", {.structure = Structure::crossing, .rise = 4}, 1.363},
        TowerCase{"riseLow", {.structure = Structure::crossing, .rise = 0.04}, 0.6624},
        TowerCase{"flatSkyline", {.structure = Structure::crossing}, 0.6},
        TowerCase{"fullSpread",
                  {.structure = Structure::crossing, .skyline = {40, 0, 40, 40, 80, 40, 40, 40}},
                  1.16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetCrossingTest, LandingsStairsAndBracesZigZag) {
    const auto root = Fields{.structure = Structure::crossing}.fit().model();
    // A brace crosses 0.32 in depth while it climbs a quarter of the tower, so its tilt from the
    // vertical has the tangent 0.32 / (H / 4) = 1.28 / H. At H = 0.6 that is about 65 degrees.
    const double H = 0.6, a = std::atan(1.28 / H);
    // The branch adds 148 parts after the three plates.
    EXPECT_EQ(root->childNodes().size(), 3u + 148);
    EXPECT_EQ(boxes(root, 0.103, 0.011, 0.43).size(), 7u);

    const auto landings = boxes(root, 0.24, 0.046, 0.46);
    ASSERT_EQ(landings.size(), 8u);
    std::vector<double> heights;
    // One tower is completed before the other, so the first four landings are the left tower's.
    // They lie a quarter of H apart: 0.114 + 0.15 n for n = 1 to 4.
    for (std::size_t i = 0; i < 4; ++i) heights.push_back(landings[i]->position().y);
    EXPECT_THAT(heights,
                ::testing::ElementsAre(Near(0.264), Near(0.414), Near(0.564), Near(0.714)));
    EXPECT_NEAR(landings[0]->position().x, -0.5, 1e-12);
    EXPECT_NEAR(landings[4]->position().x, 0.5, 1e-12);

    // Flights and braces by landing n (1...4 on each tower): odd landings rise towards −x and
    // tilt by −a, even ones towards +x and +a.
    const auto flights = boxes(root, 0.025, 0.025);
    const auto braces = boxes(root, 0.03, 0.044);
    ASSERT_EQ(flights.size(), 8u);
    ASSERT_EQ(braces.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        // The index restarts at each tower, so both towers zigzag the same way and are not
        // mirrored.
        const int n = int(i % 4) + 1;
        // Turning the unit y vector gives the direction the flight climbs in, which is easier to
        // check than the angles that make(the beam's orientation).
        const geo::Vec3d up = flights[i]->orientation().act(geo::Vec3d{0, 1, 0});
        EXPECT_EQ(up.x < 0, n % 2 == 1) << "flight " << i;
        EXPECT_GT(up.y, 0);
        // A flight reaches from one landing to the next, so its centre is half a storey, H / 8,
        // below landing n.
        EXPECT_NEAR(flights[i]->position().y, 0.25 * n * H + 0.114 - H / 8, 1e-12);
        EXPECT_NEAR(braces[i]->eulerAngles().x, n % 2 == 1 ? -a : a, 1e-12);
        // The brace's length is the diagonal of that same 0.32 by H / 4 panel, about 0.353 at H =
        // 0.6.
        EXPECT_NEAR(boxOf(*braces[i])->height, std::hypot(0.32, H / 4), 1e-12);
    }
    // The lowest flight starts at 0.114, the level the skyline blocks also stand on.
    EXPECT_NEAR(flights[0]->position().y - H / 8, 0.114, 1e-12);

    // Rails take the paint; the lattice alternates about z, the outermost members included.
    EXPECT_EQ(colorOf(*boxes(root, 0.018, 0.016, 0.46)[0]), 0x557799);
    // The eight landings have two of these rails and six posts each.
    EXPECT_EQ(boxes(root, 0.25, 0.015, 0.012).size(), 16u);
    EXPECT_EQ(boxes(root, 0.012, 0.083, 0.012).size(), 48u);
    const auto lattice = boxes(root, 0.026, 0.16, 0.028);
    ASSERT_EQ(lattice.size(), 22u);
    for (const auto& m : lattice) {
        // Recovers the member's number from its position, at a pitch of 0.1. Odd negative numbers
        // leave a remainder of -1, which is also unequal to zero and so counts as odd.
        const long k = std::lround(m->position().x / 0.1);
        EXPECT_EQ(m->eulerAngles().z, k % 2 == 0 ? 0.69 : -0.69) << k;
    }
    EXPECT_EQ(boxes(root, 1.15, 0.043, 0.053).size(), 4u);
}

TEST(StreetCrossingTest, WiderLayoutWithRise) {
    const auto root = Fields{.structure = Structure::crossing, .rise = 1}.fit().model();
    // A rise moves the towers from 0.5 out to 0.54, narrows the landings from 0.24 to 0.19 and
    // lengthens the girders from 1.15 to 1.23. It is the presence of the rise that is tested here,
    // next to the layout without one above.
    EXPECT_THAT(xs(boxes(root, 0.21, 0.1, 0.46)), ::testing::ElementsAre(Near(-0.54), Near(0.54)));
    EXPECT_EQ(boxes(root, 0.19, 0.046, 0.46).size(), 8u);
    EXPECT_EQ(boxes(root, 1.23, 0.043, 0.053).size(), 4u);
    // The end-rail posts stand at the landing's centre and o = g/2 − 0.011 either side.
    const auto posts = xs(boxes(root, 0.012, 0.083, 0.012));
    ASSERT_EQ(posts.size(), 48u);
    // The landing width g is 0.19 here, so o = 0.095 - 0.011 = 0.084. The first three posts belong
    // to the first landing on the left tower, at -0.624, -0.54 and -0.456.
    EXPECT_THAT(std::vector<double>(posts.begin(), posts.begin() + 3),
                ::testing::ElementsAre(Near(-0.54 - 0.084), Near(-0.54), Near(-0.54 + 0.084)));
}

TEST(StreetCrossingTest, NoExhibitUnlessAsked) {
    // An empty value and an explicit false have to give the same tree, so the flag counts only
    // when it is true.
    for (std::optional<bool> has : {std::optional<bool>{}, std::optional<bool>{false}}) {
        const auto root = Fields{.structure = Structure::crossing, .hasExhibit = has}.fit().model();
        EXPECT_EQ(root->childNode("Vaveduze", true), nullptr);
        // The unchanged count of parts shows that no other node was added in its place.
        EXPECT_EQ(root->childNodes().size(), 3u + 148);
    }
}

}  // namespace
}  // namespace qv

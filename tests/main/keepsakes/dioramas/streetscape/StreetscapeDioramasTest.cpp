// The two structures that build a whole diorama of their own, and what every builder ignores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::beamEnds;
using test::boxes;
using test::boxOf;
using test::colorOf;
using test::cylinders;
using test::emissionOf;
using test::Fields;
using test::finishOf;
using test::materialOf;
using test::spheres;
using test::Structure;
using test::xs;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

constexpr double pi = std::numbers::pi;

// Matches a box by its square cross-section and a chamfer of a tenth of the thickness. The height
// is left open because it is the beam's length, and the chamfer keeps out square boxes with other
// edges.
bool isBeam(const scene::Node& node, double thickness) {
    const auto* box = boxOf(node);
    return box && test::near(box->width, thickness) && test::near(box->length, thickness) &&
           test::near(box->chamferRadius, 0.1 * thickness);
}

// --- Hillside stairs ---

struct FlightCase {
    const char* name;
    std::optional<double> rise;
    // Expected height of the flight. The cases fit 0.48 + 0.47 * rise, capped at 0.79: a rise of
    // 0.5 gives 0.715, and 0.6596 gives just over 0.79 and is cut. The value without a rise,
    // 0.621, is what 0.3 would give on the same line.
    double H;
};

class StreetStaircaseTest : public ::testing::TestWithParam<FlightCase> {};

// H drives all the heights here: s is the climb of one step and T the top level that the wall, the
// gate and the upper rail ends hang on. Without a rise s is about 0.0444 and T is 0.729.
TEST_P(StreetStaircaseTest, FlightHeightFollowsTheRise) {
    const double H = GetParam().H, T = 0.108 + H, s = H / 14;
    const auto root = Fields{.structure = Structure::stairs, .rise = GetParam().rise}.fit().model();
    const auto steps = boxes(root, 0.78, 0.081);
    ASSERT_EQ(steps.size(), 14u);
    // Each step is a solid block standing on y = 0.102, so its height grows by s while its centre
    // rises by only half of that. The flight runs from z = 0.52 back to -0.52, and a spacing of
    // 0.08 against a depth of 0.081 makes neighbours overlap by 0.001.
    for (std::size_t A = 0; A < 14; ++A) {
        const double g = double(A + 1) * s;
        EXPECT_NEAR(boxOf(*steps[A])->height, g, 1e-12);
        EXPECT_NEAR(steps[A]->position().y, 0.102 + g / 2, 1e-12);
        EXPECT_NEAR(steps[A]->position().z, 0.52 - 0.08 * double(A), 1e-12);
    }
    EXPECT_NEAR(boxOf(*steps[13])->height, H, 1e-12);
    const auto wall = boxes(root, 1.26, 0.1);
    ASSERT_EQ(wall.size(), 2u);  // the wall, then its coping
    EXPECT_NEAR(boxOf(*wall[0])->height, H, 1e-12);
    EXPECT_NEAR(wall[1]->position().y, T - 0.008, 1e-12);
    EXPECT_THAT(xs(boxes(root, 0.028, 0.389, 0.028)), ElementsAre(-0.34, 0.34));
    // The uprights are 0.389 high, so with centres 0.194 above T their feet reach 0.0005 below it
    // and leave no gap.
    EXPECT_NEAR(boxes(root, 0.028, 0.389, 0.028)[0]->position().y, T + 0.194, 1e-12);
    EXPECT_NEAR(boxes(root, 0.26, 0.038, 0.84).at(0)->position().y, T + 0.294 + 0.017, 1e-12);
    // The rails climb from the first step to the top level.
    const auto rails =
        test::nodesWhere(root, [](const scene::Node& n) { return isBeam(n, 0.019); });
    ASSERT_EQ(rails.size(), 6u);
    // The slope changes with H, so the test compares the beam's two end points instead of a centre
    // and an angle. Both ends lie 0.148 above their level, about where the handrail posts end:
    // those are 0.149 high and centred 0.074 above it.
    const auto [front, back] = beamEnds(*rails[1]);
    EXPECT_NEAR(front.y, 0.108 + s + 0.148, 1e-6);
    EXPECT_NEAR(front.z, 0.52, 1e-6);
    EXPECT_NEAR(back.y, T + 0.148, 1e-6);
    EXPECT_NEAR(back.z, -0.52, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Heights, StreetStaircaseTest,
                         ::testing::Values(FlightCase{"withoutRise", std::nullopt, 0.621},
                                           FlightCase{"lowestRise", 0.04, 0.4988},
                                           FlightCase{"riseBetween", 0.5, 0.715},
                                           FlightCase{"riseAtCap", 0.6596, 0.79},
                                           FlightCase{"highestRise", 4, 0.79}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreetStaircaseTest, RootHoldsEveryPartUnturnedButTheBeams) {
    const auto root = Fields{.structure = Structure::stairs, .paint = 0xD6A95C}.fit().model();
    ASSERT_EQ(root->childNodes().size(), 312u);
    // The hierarchy counts the root as well, so 313 against 312 children means that no part has
    // children of its own.
    EXPECT_EQ(root->hierarchy().size(), 313u);
    int beams = 0;
    for (const auto& part : root->childNodes()) {
        ASSERT_TRUE(part->geometry());
        // Beams are turned to run between two points, so their angles can't be compared with zero.
        // They are counted instead, which keeps an unexpected match from slipping past the checks
        // below.
        if (isBeam(*part, 0.019) || isBeam(*part, 0.046) || isBeam(*part, 0.018)) {
            ++beams;
            continue;
        }
        EXPECT_EQ(part->eulerAngles(), (geo::Vec3d{0, 0, 0}));
        EXPECT_EQ(part->scale(), (geo::Vec3d{1, 1, 1}));
    }
    // Six rails, a single beam of thickness 0.046 and the tree's seven branches.
    EXPECT_EQ(beams, 6 + 1 + 7);
    // The handrails take the paint's finish.
    const auto posts = cylinders(root, 0.011, 0.149);
    ASSERT_EQ(posts.size(), 18u);
    // The paint 0xD6A95C brings brass with it, while the base below stays maple.
    EXPECT_EQ(finishOf(materialOf(*posts[0])), Finish::brass);
    EXPECT_EQ(finishOf(materialOf(*boxes(root, 1.3, 0.08, 1.36).at(0))), Finish::maple);
}

TEST(StreetStaircaseTest, PostsTerraceAndTree) {
    const auto root = Fields{.structure = Structure::stairs}.fit().model();
    // The values for a record without a rise, with T = 0.108 + H.
    const double H = 0.621, T = 0.729;
    // Posts on steps 0, 3, 6, 9, 12 and 13 of each rail.
    const auto posts = cylinders(root, 0.011, 0.149);
    ASSERT_EQ(posts.size(), 18u);
    std::vector<double> zs;
    // The first six posts belong to one rail. Their z is 0.52 - 0.08 A for step A; the stride of
    // three ends at step 12, and the post on step 13 closes the rail, so the last gap is a single
    // step of 0.08.
    for (std::size_t k = 0; k < 6; ++k) zs.push_back(posts[k]->position().z);
    EXPECT_THAT(zs, Pointwise(DoubleNear(1e-12), {0.52, 0.28, 0.04, -0.2, -0.44, -0.52}));
    EXPECT_NEAR(posts[5]->position().y, 0.108 + H + 0.074, 1e-12);

    // The terrace's colours run along its diagonals.
    const auto terrace = boxes(root, 0.187, 0.217);
    // Five rows of three blocks, listed row by row from the bottom.
    ASSERT_EQ(terrace.size(), 15u);
    std::vector<std::int64_t> colors;
    for (std::size_t i = 0; i < 3; ++i) colors.push_back(colorOf(*terrace[i]));
    EXPECT_EQ(colors, (std::vector<std::int64_t>{0x857A70, 0xA19484, 0x958E84}));
    // Each row takes a fifth of H, and the blocks are 0.004 lower than that to leave a joint. With
    // H = 0.621 a row is 0.1242 and a block 0.1202.
    EXPECT_NEAR(boxOf(*terrace[0])->height, H / 5 - 0.004, 1e-12);
    // Block 14 is in row 4, whose middle is 4.5 rows above 0.19, that is at 0.7489.
    EXPECT_NEAR(terrace[14]->position().y, 0.19 + 4.5 * H / 5, 1e-12);

    // Branch 0 points straight to the front; every branch carries five blossoms and five buds.
    const auto branches =
        test::nodesWhere(root, [](const scene::Node& n) { return isBeam(n, 0.018); });
    ASSERT_EQ(branches.size(), 7u);
    // The branch climbs 0.114, from 0.949 at the crotch to 1.063 at its end, given T = 0.729.
    const auto [crotch, end] = beamEnds(*branches[0]);
    EXPECT_NEAR(crotch.x, 0.54, 1e-6);
    EXPECT_NEAR(crotch.y, T + 0.22, 1e-6);
    EXPECT_NEAR(end.x, 0.526, 1e-6);
    EXPECT_NEAR(end.y, T + 0.334, 1e-6);
    EXPECT_NEAR(end.z, -0.178, 1e-6);
    EXPECT_EQ(finishOf(materialOf(*branches[0])), Finish::maple);
    const auto blossoms = spheres(root, 0.044);
    // Seven branches with five blossoms each, listed by branch, so blossom n of branch b is at 5 *
    // b + n.
    ASSERT_EQ(blossoms.size(), 35u);
    EXPECT_EQ(colorOf(*blossoms[0]), 0xEF9BAE);
    EXPECT_EQ(colorOf(*blossoms[6]), 0xF6B1C3);  // b = 1, n = 1
    // Blossom 0 sits 0.05 in front of the end of branch 0.
    EXPECT_NEAR(blossoms[0]->position().z, -0.178 + 0.05, 1e-12);
    EXPECT_EQ(spheres(root, 0.022).size(), 35u);
}

// --- Night storefront ---

std::vector<std::shared_ptr<scene::Node>> letterStrokes(const std::shared_ptr<scene::Node>& root) {
    // Strokes share their height and depth, while their width scales with the sign and so can't be
    // part of the match.
    return test::nodesWhere(root, [](const scene::Node& n) {
        const auto* box = boxOf(n);
        return box && test::near(box->height, 0.009) && test::near(box->length, 0.007);
    });
}

struct SignCase {
    const char* name;
    std::optional<double> rise;
    // Expected sign width. The cases fit 0.25 + 0.97 * rise, capped at 0.79: 0.04 gives 0.2888,
    // 0.5567 gives 0.789999, and 0.6 would give 0.832 and is cut. The width without a rise,
    // 0.4925, is what 0.25 would give.
    double W;
};

class StreetStorefrontTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(StreetStorefrontTest, SignWidthFollowsTheRise) {
    const double W = GetParam().W;
    const auto root =
        Fields{.structure = Structure::storefront, .rise = GetParam().rise}.fit().model();
    ASSERT_EQ(boxes(root, W, 0.112, 0.024).size(), 1u);
    ASSERT_EQ(boxes(root, W + 0.034, 0.137, 0.046).size(), 1u);
    const auto strokes = letterStrokes(root);
    ASSERT_EQ(strokes.size(), 6u);
    std::vector<double> lengths;
    for (const auto& stroke : strokes) lengths.push_back(boxOf(*stroke)->width);
    EXPECT_THAT(lengths, Pointwise(DoubleNear(1e-12), {0.194 * W, 0.276 * W, 0.194 * W, 0.194 * W,
                                                       0.276 * W, 0.194 * W}));
    EXPECT_NEAR(strokes[0]->position().x, -0.266 * W, 1e-12);
    EXPECT_NEAR(strokes[5]->position().x, 0.266 * W, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Widths, StreetStorefrontTest,
                         ::testing::Values(SignCase{"withoutRise", std::nullopt, 0.4925},
                                           SignCase{"lowestRise", 0.04, 0.2888},
                                           SignCase{"justBelowTheCap", 0.5567, 0.789999},
                                           SignCase{"riseAboveCap", 0.6, 0.79},
                                           SignCase{"highestRise", 4, 0.79}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreetStorefrontTest, PartsWindowsAndPlants) {
    const auto root = Fields{.structure = Structure::storefront, .paint = 0x215877}.fit().model();
    ASSERT_EQ(root->childNodes().size(), 238u);
    // One more than the children, for the root itself, so the parts form a flat list without
    // nesting.
    EXPECT_EQ(root->hierarchy().size(), 239u);
    for (const auto& part : root->childNodes()) ASSERT_TRUE(part->geometry());

    // Outer strokes 0.095545, middle 0.13593, centred at ±0.131005 without a rise.
    const auto strokes = letterStrokes(root);
    ASSERT_EQ(strokes.size(), 6u);
    EXPECT_NEAR(boxOf(*strokes[0])->width, 0.095545, 1e-12);
    EXPECT_NEAR(boxOf(*strokes[1])->width, 0.13593, 1e-12);
    EXPECT_NEAR(strokes[4]->position().x, 0.131005, 1e-12);
    // The sign face takes the paint's finish and keeps its glow.
    const auto face = boxes(root, 0.4925, 0.112, 0.024).at(0);
    // The paint 0x215877 brings the glass finish, but the emission is a fixed colour that differs
    // from the paint.
    EXPECT_EQ(finishOf(materialOf(*face)), Finish::glass);
    EXPECT_EQ(emissionOf(*face), 0x393523);
    const auto medallion = cylinders(root, 0.037, 0.01);
    ASSERT_EQ(medallion.size(), 1u);
    EXPECT_EQ(medallion[0]->eulerAngles(), (geo::Vec3d{pi / 2, 0, 0}));

    // The upper windows glow but the right one.
    const auto panes = boxes(root, 0.133, 0.232, 0.021);
    ASSERT_EQ(panes.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Two panes per window, listed from left to right, so indices 4 and 5 are the right
        // window, which stays dark.
        const bool right = i >= 4;
        EXPECT_EQ(colorOf(*panes[i]), right ? 0x526379 : 0xF9BD78) << i;
        EXPECT_EQ(emissionOf(*panes[i]), right ? 0 : 0x874A16) << i;
    }
    // Pane centres lie 0.073 either side of the window's centre. At a width of 0.133 that leaves a
    // gap of 0.013 between the two panes.
    EXPECT_NEAR(panes[4]->position().x, 0.362 - 0.073, 1e-12);
    EXPECT_EQ(emissionOf(*boxes(root, 0.169, 0.223, 0.013).at(0)), 0x9C581F);
    for (const auto& pane : boxes(root, 0.103, 0.157, 0.012)) {
        EXPECT_EQ(emissionOf(*pane), 0x483521);
    }

    // Each plant's leaves alternate and lean away from the upright middle one.
    const auto leaves = spheres(root, 0.026);
    ASSERT_EQ(leaves.size(), 10u);
    for (std::size_t n = 0; n < 10; ++n) {
        // Ten leaves are two plants of five, so k runs from -2 to 2 within each plant and 0 is the
        // middle leaf.
        const int k = int(n % 5) - 2;
        // In C++ the remainder of a negative odd number is -1, so the test is for not zero;
        // comparing with 1 would miss k = -1.
        EXPECT_EQ(colorOf(*leaves[n]), k % 2 != 0 ? 0x84A15C : 0x547854) << n;
        EXPECT_EQ(leaves[n]->scale(), (geo::Vec3d{1, 2.1, 1}));
        // The turn about z has the opposite sign to k: the leaf at k = 2 turns by -0.78 and leans
        // right, and the one at k = -2 turns by 0.78 and leans left.
        EXPECT_EQ(leaves[n]->eulerAngles(), (geo::Vec3d{0, 0, -0.39 * k}));
        EXPECT_NEAR(leaves[n]->position().z, 0.042 + 0.02 * std::sin(double(k)), 1e-12);
    }
    // Leaf 9 is k = 2 of the second plant, 0.036 to the right of that plant's centre at 0.16.
    EXPECT_NEAR(leaves[9]->position().x, 0.16 + 0.036, 1e-12);

    // The left pier's fittings at negative x, the right's mirrored.
    const auto grooves = boxes(root, 0.006, 0.006, 0.515);
    // Twelve grooves per pier with the left pier listed first, so index 12 is the first one on the
    // right.
    ASSERT_EQ(grooves.size(), 24u);
    EXPECT_NEAR(grooves[0]->position().x, -0.639, 1e-12);
    EXPECT_NEAR(grooves[12]->position().x, 0.639, 1e-12);
    EXPECT_THAT(xs(cylinders(root, 0.012, 0.8)), ElementsAre(-0.651, 0.651));
    const auto louvres = boxes(root, 0.014, 0.014, 0.17);
    // Five louvres per pier in the same order, which makes 0 a left one and 9 a right one.
    ASSERT_EQ(louvres.size(), 10u);
    EXPECT_NEAR(louvres[0]->position().x, -0.664, 1e-12);
    EXPECT_NEAR(louvres[9]->position().x, 0.664, 1e-12);
    EXPECT_EQ(finishOf(materialOf(*louvres[0])), Finish::aluminum);
    EXPECT_EQ(finishOf(materialOf(*boxes(root, 0.027, 0.017, 0.011).at(0))), Finish::brass);
}

// --- What each builder reads ---

struct IgnoredCase {
    const char* name;
    Fields a, b;
    // True when the dumps must match. False marks the control cases, where one field that the
    // builder reads has changed and the dumps must differ.
    bool same;
};

class StreetIgnoredFieldsTest : public ::testing::TestWithParam<IgnoredCase> {};

// Compares whole trees as text, so a change in any part that the dump covers shows up. Without the
// control cases, a dump that left out too much would let the equal pairs pass unnoticed.
TEST_P(StreetIgnoredFieldsTest, RecordsDifferingOnlyInIgnoredFieldsGiveIdenticalTrees) {
    const IgnoredCase& c = GetParam();
    // Both records have to fit first, so that a match can't come from two rejected ones.
    ASSERT_TRUE(c.a.fit().valid());
    ASSERT_TRUE(c.b.fit().valid());
    const std::string a = test::treeDump(c.a.fit().model());
    const std::string b = test::treeDump(c.b.fit().model());
    if (c.same) {
        EXPECT_EQ(a, b);
    } else {
        EXPECT_NE(a, b);
    }
}

// Differs from the default bounds in all four numbers, so a builder that reads any one of them can
// give itself away.
const geo::Rect otherBounds{{0.05, 0.4}, {0.3, 0.5}};
// None of the eight values is the default 40, so each band changes. The lane cases keep 3, 12, 55
// and 41 in bands 0, 2, 5 and 7, and move the other four bands from 0 to 80.
const std::vector<std::int64_t> otherSkyline{3, 70, 12, 80, 0, 55, 9, 41};

// Builds a case whose dumps must match. The two records have to agree in the fields the builder
// reads and should differ in the rest: the river pair shares its skyline and rise and varies only
// the bounds, and the veranda pairs keep the width 0.6 while the region's origin and height
// change.
IgnoredCase same(const char* name, Fields a, Fields b) {
    return {name, std::move(a), std::move(b), true};
}

// Fields{} holds bounds 0.6 × 0.8 at (0.2, 0.1) and a flat skyline of 40.
INSTANTIATE_TEST_SUITE_P(
    Builders, StreetIgnoredFieldsTest,
    ::testing::Values(
        same("stairs", {.structure = Structure::stairs, .rise = 0.3},
             {.structure = Structure::stairs,
              .bounds = otherBounds,
              .skyline = otherSkyline,
              .rise = 0.3}),
        same("storefront", {.structure = Structure::storefront},
             {.structure = Structure::storefront, .bounds = otherBounds, .skyline = otherSkyline}),
        same("railSignal", {.structure = Structure::railSignal, .rise = 0.9},
             {.structure = Structure::railSignal,
              .bounds = otherBounds,
              .skyline = otherSkyline,
              .rise = 0.9}),
        same("river", {.structure = Structure::river, .skyline = otherSkyline, .rise = 0.3},
             {.structure = Structure::river,
              .bounds = otherBounds,
              .skyline = otherSkyline,
              .rise = 0.3}),
        same("sunsetSkyline", {.structure = Structure::sunsetSkyline, .skyline = otherSkyline},
             {.structure = Structure::sunsetSkyline,
              .bounds = otherBounds,
              .skyline = otherSkyline,
              .rise = 2}),
        same("track", {.structure = Structure::track, .bend = 0.7},
             {.structure = Structure::track,
              .bounds = otherBounds,
              .skyline = otherSkyline,
              .bend = 0.7}),
        same("telescopeWithRise", {.structure = Structure::telescope, .rise = 1.5},
             {.structure = Structure::telescope,
              .bounds = otherBounds,
              .skyline = otherSkyline,
              .rise = 1.5}),
        // The veranda's width follows the region's width, with a rise or without.
        same("verandaWithRise", {.structure = Structure::veranda, .rise = 0.7},
             {.structure = Structure::veranda,
              .bounds = {{0.1, 0.0}, {0.6, 0.3}},
              .skyline = otherSkyline,
              .rise = 0.7}),
        same("verandaWithoutRise", {.structure = Structure::veranda},
             {.structure = Structure::veranda,
              .bounds = {{0.4, 0.0}, {0.6, 0.3}},
              .skyline = otherSkyline}),
        // Without rise the shops read bands 0, 7, 2 and 5, and no bounds.
        same("laneWithoutRise",
             {.structure = Structure::lane, .skyline = {3, 0, 12, 0, 0, 55, 0, 41}},
             {.structure = Structure::lane,
              .bounds = otherBounds,
              .skyline = {3, 80, 12, 80, 80, 55, 80, 41}}),
        // With rise they read bands 2, 5, 0 and 7 and the region's bottom edge and height.
        same("laneWithRise",
             {.structure = Structure::lane,
              .bounds = {{0.1, 0.2}, {0.5, 0.6}},
              .skyline = {3, 0, 12, 0, 0, 55, 0, 41},
              .rise = 1},
             {.structure = Structure::lane,
              .bounds = {{0.4, 0.2}, {0.2, 0.6}},
              .skyline = {3, 80, 12, 80, 80, 55, 80, 41},
              .rise = 1}),
        // The dump tells apart what a builder does read.
        IgnoredCase{"paintIsRead",
                    {.structure = Structure::stairs},
                    {.structure = Structure::stairs, .paint = 0x557798},
                    false},
        IgnoredCase{"laneBandIsRead",
                    {.structure = Structure::lane},
                    {.structure = Structure::lane, .skyline = {40, 40, 40, 40, 40, 41, 40, 40}},
                    false},
        IgnoredCase{"telescopeShapeIsReadWithoutRise",
                    {.structure = Structure::telescope},
                    {.structure = Structure::telescope, .bounds = {{0.2, 0.1}, {0.6, 0.7}}},
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv

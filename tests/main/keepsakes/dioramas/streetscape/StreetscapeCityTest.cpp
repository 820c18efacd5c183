/*
 * Builds riverside and sunset-skyline dioramas from small field records and checks the resulting
 * node trees number by number. Each test fills a Fields record, runs fit().model() on it, and then
 * picks parts out of the tree by their box, sphere or cylinder dimensions rather than by name.
 * Those lookups return lists that the tests index by position, so they pin both the part sizes and
 * the order in which parts come out. The parameterized tests carry expected values in their case
 * tables, while the plain tests fix their records in the body and look at nesting, colours,
 * finishes, glow and floor bands.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// --- Riverside buildings ---

struct RiverCase {
    const char* name;
    std::optional<double> rise;
    // Expected river width. In the cases the rise is clamped to 0.25..0.61, so 0.04 gives 0.25 and
    // 4 gives 0.61, while a missing rise gives 0.44.
    double W;
    bool trees;
};

class StreetRiverTest : public ::testing::TestWithParam<RiverCase> {};

// Water and bank share a fixed depth of 0.65, from z = -0.22 to z = 0.43, so only the seam between
// them moves with W. For W = 0.44 the bank is 0.21 deep and the seam lies at 0.43 - 0.44 = -0.01.
TEST_P(StreetRiverTest, RiverWidthBankDepthAndTrees) {
    const RiverCase& c = GetParam();
    const double D = 0.65 - c.W;
    const auto root =
        Fields{.structure = Structure::river, .paint = 0x215877, .rise = c.rise}.fit().model();
    const auto water = boxes(root, 1.26, 0.032, c.W);
    ASSERT_EQ(water.size(), 1u);
    EXPECT_NEAR(water[0]->position().z + c.W / 2, 0.43, 1e-12);  // the front edge stays
    EXPECT_EQ(finishOf(materialOf(*water[0])), Finish::glass);
    const auto bank = boxes(root, 1.26, 0.075, D);
    ASSERT_EQ(bank.size(), 1u);
    EXPECT_NEAR(bank[0]->position().z - D / 2, -0.22, 1e-12);  // and so does the back edge
    // Two strips cover the seam. Their centres sit 0.011 behind it, and with half depths of about
    // 0.017 they still reach over it to the water side.
    EXPECT_NEAR(boxes(root, 1.26, 0.095, 0.034).at(0)->position().z, 0.419 - c.W, 1e-12);
    EXPECT_NEAR(boxes(root, 1.26, 0.013, 0.035).at(0)->position().z, 0.419 - c.W, 1e-12);

    const auto ripples = boxes(root, 0.079, 0.004, 0.009);
    ASSERT_EQ(ripples.size(), 11u);
    // The sine is bounded by one, so f stays between 0.18 and 0.60 and a ripple's centre can't
    // leave the water at any W. With W = 0.44, ripple i = 0 lies at 0.43 - 0.39 * 0.44 = 0.2584.
    for (int i = -5; i <= 5; ++i) {
        const auto& ripple = *ripples[std::size_t(i + 5)];
        const double f = 0.39 + 0.21 * std::sin(4.0 * i);
        EXPECT_NEAR(ripple.position().z, 0.43 - f * c.W, 1e-12) << i;
        EXPECT_GT(ripple.position().z, 0.43 - c.W);
        EXPECT_LT(ripple.position().z, 0.43);
    }

    const auto trunks = boxes(root, 0.022, 0.11, 0.022);
    const auto crowns = spheres(root, 0.076);
    if (!c.trees) {
        EXPECT_TRUE(trunks.empty());
        EXPECT_TRUE(crowns.empty());
        return;
    }
    EXPECT_THAT(xs(trunks), Pointwise(DoubleNear(1e-12), {-0.444, -0.222, 0.0, 0.222, 0.444}));
    ASSERT_EQ(crowns.size(), 5u);
    std::vector<std::int64_t> colors;
    for (const auto& crown : crowns) {
        colors.push_back(colorOf(*crown));
        // This is the middle of the bank, so the trees move back as the river widens: z is -0.115
        // at W = 0.44 and -0.155 at W = 0.52.
        EXPECT_NEAR(crown->position().z, D / 2 - 0.22, 1e-12);
    }
    EXPECT_EQ(colors,
              (std::vector<std::int64_t>{0x71904F, 0xF0C6CA, 0x71904F, 0xF0C6CA, 0x71904F}));
}

// Trees stand exactly while the bank is deeper than 0.12, that is while W < 0.53.
INSTANTIATE_TEST_SUITE_P(Widths, StreetRiverTest,
                         ::testing::Values(RiverCase{"withoutRise", std::nullopt, 0.44, true},
                                           RiverCase{"lowestRise", 0.04, 0.25, true},
                                           RiverCase{"riseAtLowerLimit", 0.25, 0.25, true},
                                           RiverCase{"justNarrowEnough", 0.52, 0.52, true},
                                           RiverCase{"bankAtTheLimit", 0.53, 0.53, false},
                                           RiverCase{"riseAtUpperLimit", 0.61, 0.61, false},
                                           RiverCase{"highestRise", 4, 0.61, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Skyline values of 0 give blocks 0.77 high. The lowering comes from the parent node's scale and
// offset, so the blocks' own geometry and positions keep their full-size numbers.
TEST(StreetRiverTest, BlocksStandLoweredInTheirOwnNode) {
    const std::vector<std::int64_t> tallest(8, 0);
    for (std::optional<double> rise : {std::optional<double>{}, std::optional<double>{3.0}}) {
        const auto root =
            Fields{.structure = Structure::river, .skyline = tallest, .rise = rise}.fit().model();
        const auto blocks = boxes(root, 0.14, 0.18);
        ASSERT_EQ(blocks.size(), 8u);
        // The group has no geometry to search by, so it is reached through its first block.
        const auto group = blocks[0]->parent();
        EXPECT_EQ(group->parent(), root);
        EXPECT_FALSE(group->geometry());
        EXPECT_EQ(group->scale(), (geo::Vec3d{1, 0.8, 1}));
        EXPECT_EQ(group->position(), (geo::Vec3d{0, 0.023, 0}));
        EXPECT_EQ(group->eulerAngles(), (geo::Vec3d{0, 0, 0}));
        for (std::size_t j = 0; j < 8; ++j) {
            // The rise leaves the riverside's blocks as they are.
            EXPECT_NEAR(boxOf(*blocks[j])->height, 0.77, 1e-12);
            EXPECT_NEAR(blocks[j]->position().x, (double(j) - 3.5) * 0.15, 1e-12);
            EXPECT_NEAR(blocks[j]->position().z, -0.35, 1e-12);
            // The foot is the centre less half the height, taken in the group's space and then
            // converted to the root's. A foot at 0.114 in the group lands at 0.8 * 0.114 + 0.023 =
            // 0.1142, which means the scale applies before the offset.
            const geo::Vec3d foot = group->convertPosition(
                blocks[j]->position() - geo::Vec3d{0, 0.77 / 2, 0}, root.get());
            EXPECT_NEAR(foot.y, 0.8 * 0.114 + 0.023, 1e-12);
        }
    }
}

// --- Sunset skyline ---

// The three towers of band j, back to front.
std::vector<std::shared_ptr<scene::Node>> towers(const std::shared_ptr<scene::Node>& root) {
    // Only width and depth are given, because the heights vary. The list holds all bands one after
    // another, so tower k of band j is at index 3 * j + k.
    return boxes(root, 0.136, 0.203);
}

struct SkylineCase {
    const char* name;
    std::vector<std::int64_t> skyline;
    // Expected heights of the back and front towers. With u = 1 - (value - min) / span and a span
    // of at least 4, the cases fit back = 0.38 + 0.52 u and front = 0.13 + 0.17 u. Value 28 in a
    // skyline from 0 to 80 has u = 0.65, which gives 0.718 and 0.2405.
    std::vector<double> back, front;
    // True where u is strictly above 0.65. In the full spread, 27 gives u = 0.6625 and an antenna,
    // while 28 gives 0.65 and none.
    std::vector<bool> antennas;
};

class StreetSunsetTest : public ::testing::TestWithParam<SkylineCase> {};

TEST_P(StreetSunsetTest, TowersFollowTheRoofline) {
    const SkylineCase& c = GetParam();
    const auto root =
        Fields{.structure = Structure::sunsetSkyline, .skyline = c.skyline}.fit().model();
    const auto all = towers(root);
    ASSERT_EQ(all.size(), 24u);
    // The middle towers don't depend on the skyline, so one list serves all the cases. The values
    // follow 0.23 + 0.075 * (5j mod 7): for band 2, 10 mod 7 is 3 and the height 0.455.
    const std::vector<double> middle{0.23, 0.605, 0.455, 0.305, 0.68, 0.53, 0.38, 0.23};
    const auto masts = boxes(root, 0.008, 0.134, 0.008);
    const auto beacons = spheres(root, 0.011);
    // Bands without an antenna add nothing to the mast list, so it needs a counter of its own
    // instead of the band index.
    std::size_t mast = 0;
    for (std::size_t j = 0; j < 8; ++j) {
        const double x = (double(j) - 3.5) * 0.15;
        EXPECT_NEAR(boxOf(*all[3 * j])->height, c.back[j], 1e-12) << j;
        EXPECT_NEAR(boxOf(*all[3 * j + 1])->height, middle[j], 1e-12) << j;
        EXPECT_NEAR(boxOf(*all[3 * j + 2])->height, c.front[j], 1e-12) << j;
        EXPECT_NEAR(all[3 * j]->position().z, -0.28, 1e-12);
        EXPECT_NEAR(all[3 * j + 2]->position().z, 0.28, 1e-12);
        if (!c.antennas[j]) continue;
        ASSERT_LT(mast, masts.size());
        EXPECT_NEAR(masts[mast]->position().x, x, 1e-12);
        // The mast is 0.134 high, so its top is 0.281 above the tower height used here, and the
        // beacon's centre sits 0.002 over that top.
        EXPECT_NEAR(masts[mast]->position().y, c.back[j] + 0.214, 1e-12);
        EXPECT_NEAR(masts[mast]->position().z, -0.28, 1e-12);
        EXPECT_NEAR(beacons[mast]->position().y, c.back[j] + 0.283, 1e-12);
        ++mast;
    }
    // Equal counts at the end catch an extra mast or beacon that the loop would not have looked
    // at.
    EXPECT_EQ(masts.size(), mast);
    EXPECT_EQ(beacons.size(), mast);
}

INSTANTIATE_TEST_SUITE_P(
    Rooflines, StreetSunsetTest,
    ::testing::Values(SkylineCase{"allEqual", std::vector<std::int64_t>(8, 30),
                                  std::vector<double>(8, 0.9), std::vector<double>(8, 0.3),
                                  std::vector<bool>(8, true)},
                      // A spread of two rows is not stretched: span 4, so 12 stands halfway.
                      SkylineCase{"narrowSpread",
                                  {10, 12, 10, 10, 10, 10, 10, 10},
                                  {0.9, 0.64, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9},
                                  {0.3, 0.215, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3},
                                  {true, false, true, true, true, true, true, true}},
                      // Span 80: the lowest roofline gets the smallest towers.
                      SkylineCase{"fullSpread",
                                  {0, 80, 40, 20, 60, 28, 27, 0},
                                  {0.9, 0.38, 0.64, 0.77, 0.51, 0.718, 0.7245, 0.9},
                                  {0.3, 0.13, 0.215, 0.2575, 0.1725, 0.2405, 0.242625, 0.3},
                                  {true, false, false, true, false, false, true, true}},
                      // Span 20: u = 0.65 exactly gets no antenna, 0.7 does.
                      SkylineCase{"antennaLimit",
                                  {0, 7, 6, 20, 20, 20, 20, 20},
                                  {0.9, 0.718, 0.744, 0.38, 0.38, 0.38, 0.38, 0.38},
                                  {0.3, 0.2405, 0.249, 0.13, 0.13, 0.13, 0.13, 0.13},
                                  {true, false, true, false, false, false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetSunsetTest, ColoursRooftopsAndLitStrips) {
    const auto root = Fields{.structure = Structure::sunsetSkyline,
                             .paint = 0xD6A95C,
                             .skyline = {20, 20, 20, 20, 20, 20, 20, 20}}
                          .fit()
                          .model();
    const auto all = towers(root);
    ASSERT_EQ(all.size(), 24u);
    std::vector<std::int64_t> colors;
    // Six towers cover bands 0 and 1, which is enough to see the three colours shift: tower k of
    // band j takes entry (j + k) mod 3.
    for (std::size_t i = 0; i < 6; ++i) colors.push_back(colorOf(*all[i]));
    EXPECT_EQ(colors, (std::vector<std::int64_t>{0x395067, 0x215877, 0x647B91, 0x215877, 0x647B91,
                                                 0x395067}));
    EXPECT_EQ(finishOf(materialOf(*all[0])), Finish::glass);
    EXPECT_EQ(finishOf(materialOf(*all[1])), Finish::glass);
    EXPECT_EQ(finishOf(materialOf(*all[2])), Finish::enamel);

    // Band 0: the back tower has the housing, the middle one the setback under a slab in P.
    const auto housings = boxes(root, 0.076, 0.042, 0.107);
    const auto setbacks = boxes(root, 0.104, 0.085, 0.166);
    const auto slabs = boxes(root, 0.11, 0.012, 0.17);
    ASSERT_EQ(housings.size(), 12u);
    ASSERT_EQ(setbacks.size(), 12u);
    ASSERT_EQ(slabs.size(), 12u);
    EXPECT_NEAR(housings[0]->position().x, -0.525 - 0.012, 1e-12);
    EXPECT_NEAR(housings[0]->position().z, -0.28, 1e-12);
    EXPECT_NEAR(setbacks[0]->position().z, 0, 1e-12);
    EXPECT_EQ(colorOf(*setbacks[0]), 0x215877);
    EXPECT_EQ(colorOf(*slabs[0]), 0xD6A95C);
    EXPECT_EQ(finishOf(materialOf(*slabs[0])), Finish::brass);

    // One strip in three glows, the same on both faces: band 0's back tower lights its left
    // strip, its middle tower its right one. The hook gets the colour shown.
    const auto strips = test::nodesWhere(root, [](const scene::Node& n) {
        const auto* b = boxOf(n);
        return b && test::near(b->width, 0.036) && test::near(b->length, 0.006);
    });
    // 24 towers with two faces of three strips each make 144, listed by tower, then face, then
    // strip.
    ASSERT_EQ(strips.size(), 144u);
    // Returns whether a strip glows and checks the rest of its look on the way: a lit one needs
    // the glow and enamel, an unlit one must match its tower in colour and finish. Strip 2 on face
    // 1 of tower 1 is at 6 + 3 + 2 = 11.
    const auto lit = [&](std::size_t tower, int face, int i) {
        const auto& strip = *strips[6 * tower + std::size_t(3 * face + i)];
        if (colorOf(strip) == 0xEF8843) {
            EXPECT_EQ(emissionOf(strip), 0x632002);
            EXPECT_EQ(finishOf(materialOf(strip)), Finish::enamel);
            return true;
        }
        EXPECT_EQ(emissionOf(strip), 0);
        EXPECT_EQ(colorOf(strip), colorOf(*all[tower]));
        EXPECT_EQ(finishOf(materialOf(strip)), finishOf(materialOf(*all[tower])));
        return false;
    };
    for (int face = 0; face < 2; ++face) {
        EXPECT_TRUE(lit(0, face, 0));
        EXPECT_FALSE(lit(0, face, 1));
        EXPECT_FALSE(lit(0, face, 2));
        EXPECT_FALSE(lit(1, face, 0));
        EXPECT_TRUE(lit(1, face, 2));
    }
    // Face 0 is the back one and face 1 the front one. The tower's half depth is 0.1015, so a
    // strip 0.006 deep and centred 0.103 out is partly sunk and stands proud by 0.0045.
    EXPECT_NEAR(strips[0]->position().z, -0.28 - 0.103, 1e-12);
    EXPECT_NEAR(strips[3]->position().z, -0.28 + 0.103, 1e-12);
    EXPECT_EQ(boxes(root, 0.005, 0.052).size(), 48u);

    // The sun faces the viewer and glows; the beacons glow red.
    const auto sun = test::cylinders(root, 0.206, 0.038);
    ASSERT_EQ(sun.size(), 1u);
    // A quarter turn about x points the cylinder's axis along z, which shows its round face to the
    // front.
    EXPECT_EQ(sun[0]->eulerAngles(), (geo::Vec3d{pi / 2, 0, 0}));
    EXPECT_EQ(emissionOf(*sun[0]), 0x80300A);
    EXPECT_EQ(emissionOf(*spheres(root, 0.011).at(0)), 0xB52B0B);
    EXPECT_EQ(finishOf(materialOf(*boxes(root, 0.038, 0.77, 0.021).at(0))), Finish::brass);
    const auto dashes = boxes(root, 0.052, 0.004, 0.008);
    ASSERT_EQ(dashes.size(), 30u);
    EXPECT_EQ(colorOf(*dashes[29]), 0xD6A95C);
    EXPECT_EQ(dashes[29]->position(), (geo::Vec3d{0.56, 0.116, 0.14}));
}

TEST(StreetSunsetTest, FloorBandsClimbEachTower) {
    // Band 1 is the lowest roofline: its back tower is 0.38, its front one 0.13.
    const auto root =
        Fields{.structure = Structure::sunsetSkyline, .skyline = {0, 80, 0, 0, 0, 0, 0, 0}}
            .fit()
            .model();
    const auto floors = boxes(root, 0.142, 0.012, 0.216);
    // Floor bands have one size on all the towers, so those of a single tower are told apart by
    // its x and z. The heights keep the order of the tree, which is why back() below can stand for
    // the highest.
    const auto countAt = [&](double x, double z) {
        std::vector<double> ys;
        for (const auto& f : floors) {
            if (test::near(f->position().x, x) && test::near(f->position().z, z))
                ys.push_back(f->position().y);
        }
        return ys;
    };
    // y_n = 0.154 + 0.047 n while below h + 0.104.
    EXPECT_THAT(countAt(-0.375, 0.28),
                ElementsAre(DoubleNear(0.154, 1e-15), DoubleNear(0.201, 1e-15)));
    EXPECT_EQ(countAt(-0.525, -0.28).size(), 19u);  // h = 0.9
    EXPECT_EQ(countAt(-0.375, -0.28).size(), 8u);   // h = 0.38: the last at 0.483 < 0.484
    // EXPECT_EQ compares to the last bit, and std::fma rounds only once. A running sum, or a
    // product rounded before the addition, may differ in that bit and fail here.
    EXPECT_EQ(countAt(-0.525, -0.28).back(), std::fma(18.0, 0.047, 0.154));
}

}  // namespace
}  // namespace qv

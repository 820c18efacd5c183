/*
 * Checks the lantern charm, whose detail selects one of several separate scenes: shrine, box, pond
 * or, for the remaining choices tried here, a hanging paper lantern. Each scene has its own part
 * order, so an index means something only together with its detail. The light byte sets the glow
 * colour in the shrine and the box and the lantern's height in the pond. Without an appearance the
 * charm is just the built-in miniature.
 */
#include <gtest/gtest.h>

#include "main/recipes/Miniatures.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;

// Fixes balance and sky, so tests that go through this helper vary only the detail and the light.
SceneCharm lantern(std::optional<Detail> detail, uint8_t light = 150) {
    return charmOf(Kind::lantern, look(detail, 128, 80, light));
}

TEST(LanternCharm, WithoutAppearanceTheBuiltInMiniatureStandsOnThePlaque) {
    const auto parts = partsOf(charmOf(Kind::lantern));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->position(), (geo::Vec3d{0, 0.148, 0}));
    EXPECT_EQ(parts[0]->childNodes().size(), Miniatures::lantern()->childNodes().size());
}

TEST(LanternCharm, DetailChoosesTheScene) {
    struct Case {
        std::optional<Detail> detail;
        std::size_t parts;
    };
    // Shrine: 4 rings, chamber, 8 posts, finial. Box: slab, body, 2 x (5 bars, panel), 4 rails,
    // cap, ring. Pond: pond, miniature, 3 pebbles. Hanging: post, arm, hanger, 11 bands and
    // ribs, 2 caps, cord, tassel.
    const std::vector<Case> cases = {
        {Detail::statue, 14}, {Detail::window, 20}, {Detail::stone, 5},
        {std::nullopt, 29},   {Detail::tulip, 29},  {Detail::glass, 29},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(partsOf(lantern(c.detail)).size(), c.parts)
            << (c.detail ? SceneCharm::rawValue(*c.detail) : "none");
    }
}

TEST(LanternCharm, GlowFollowsTheLight) {
    // Both ends of the light range. The surface colour moves with the light, while the emission
    // expected below is the same at either end.
    for (auto [light, glow] : {std::pair{0, 0xFFB33Cu}, std::pair{255, 0xFFCE7Fu}}) {
        const auto box = partsOf(lantern(Detail::window, uint8_t(light)));
        EXPECT_EQ(colorOf(box[1]), glow);
        EXPECT_EQ(emissionOf(box[1]), 0x562000u);
        const auto shrine = partsOf(lantern(Detail::statue, uint8_t(light)));
        EXPECT_EQ(kindOf(shrine[2]), scene::Geometry::Kind::cylinder);
        EXPECT_EQ(colorOf(shrine[2]), glow);
        EXPECT_EQ(emissionOf(shrine[2]), 0x652414u);
        EXPECT_EQ(emissionOf(shrine[3]), 0u);  // only the chamber glows
    }
}

TEST(LanternCharm, ColoursFromTheAccentAndShade) {
    // stone = mix(0x732919, accent, 30); roof = the plaque colour.
    const auto shrine = partsOf(charmOf(Kind::lantern, look(Detail::statue), 0x732919, 0x18334A));
    EXPECT_EQ(colorOf(shrine[3]), 0x732919u);   // a chamber post
    EXPECT_EQ(colorOf(shrine[11]), 0x18334Au);  // the roof ring
    const auto hanging = partsOf(charmOf(Kind::lantern, look(), 0xEF4222, 0));
    EXPECT_EQ(colorOf(hanging[3]), 0xEF4222u);  // paper = mix(0xEF4222, accent, 22)
}

TEST(LanternCharm, PondLanternGrowsWithTheLight) {
    // Light stretches the miniature only upwards, from 0.84 to 1.06; its width, depth and position
    // stay the same.
    for (auto [light, height] : {std::pair{0, 0.84}, std::pair{255, 1.06}}) {
        const auto pond = partsOf(lantern(Detail::stone, uint8_t(light)));
        EXPECT_EQ(pond[1]->position(), (geo::Vec3d{-0.11, 0.18, 0}));
        EXPECT_DOUBLE_EQ(pond[1]->scale().x, 0.88);
        EXPECT_NEAR(pond[1]->scale().y, height, 1e-12);
        EXPECT_DOUBLE_EQ(pond[1]->scale().z, 0.88);
        for (int h = 0; h < 3; ++h) {
            const auto& pebble = pond[2 + h];
            // The pebbles shrink by 0.015 each: 0.108, 0.093, 0.078.
            EXPECT_DOUBLE_EQ(shapeOf<scene::Sphere>(pebble).radius, 0.108 - 0.015 * h);
            EXPECT_EQ(pebble->scale(), (geo::Vec3d{1, 0.55, 1}));
        }
    }
}

TEST(LanternCharm, PaperBandsNarrowTowardsTheEnds) {
    const auto parts = partsOf(lantern(std::nullopt));
    // Bands and ribs alternate from i = −5 (parts 3, 4) to i = 5 (parts 23, 24).
    EXPECT_NEAR(shapeOf<scene::Cylinder>(parts[3]).radius, 0.193, 1e-12);
    // Band i is part 3 + 2 * (i + 5), so the middle band is 13 and its rib 14. The rib is 0.004
    // wider than the band, which makes it stand out from the paper.
    EXPECT_NEAR(shapeOf<scene::Cylinder>(parts[13]).radius, 0.318, 1e-12);
    EXPECT_NEAR(shapeOf<scene::Cylinder>(parts[23]).radius, 0.193, 1e-12);
    EXPECT_NEAR(shapeOf<scene::Cylinder>(parts[14]).radius, 0.322, 1e-12);
    EXPECT_EQ(emissionOf(parts[13]), 0x411004u);
    EXPECT_EQ(colorOf(parts[14]), 0x921C16u);
    EXPECT_NEAR(parts[13]->position().y, 0.651, 1e-12);
    EXPECT_NEAR(parts[14]->position().y, 0.638, 1e-12);
}

TEST(LanternCharm, HangingRingStandsUpright) {
    const auto ring = partsOf(lantern(Detail::window)).back();
    const auto box = boundsInParent(ring);
    // The ring's outer radius is 0.134 plus the tube's 0.018, giving 0.304 across. Upright it is
    // that tall and only one tube thick along z; lying flat the two extents would swap.
    EXPECT_NEAR(box.max.y - box.min.y, 2 * (0.134 + 0.018), 1e-9);
    EXPECT_NEAR(box.max.z - box.min.z, 2 * 0.018, 1e-9);
}

}  // namespace
}  // namespace qv

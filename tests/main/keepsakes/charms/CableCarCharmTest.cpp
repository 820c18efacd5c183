/*
 * Checks the cable car charm's part list: how many parts there are, where the windows sit, how the
 * accent tints the cabin, and how boxes are chamfered and round parts turned. The tests address
 * parts by index, so they depend on the build order: cabin, roof, ten side parts, then the
 * optional front details, then the suspension.
 */
#include <gtest/gtest.h>

#include <vector>

#include "main/keepsakes/charms/CharmParts.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;
using GK = scene::Geometry::Kind;

TEST(CableCarCharm, FrontDetailsOnlyWithAnAppearance) {
    // Cabin, roof, per side three windows, the end window and the band, then hanger, cable and two
    // pulleys: 16; an appearance adds two headlights, three grille bars and the roof box.
    EXPECT_EQ(partsOf(charmOf(Kind::cableCar)).size(), 16u);
    // An appearance counts by being present: one with all bytes zero and no detail still adds the
    // six extra parts.
    for (const Appearance& appearance :
         {look(), look(Detail::street), Appearance{0, 0, 0, 0, {}}}) {
        EXPECT_EQ(partsOf(charmOf(Kind::cableCar, appearance)).size(), 22u);
    }
    // Opposite extremes in all four bytes, with different details, must give equal kinds, colours
    // and positions, so the values inside an appearance have no effect on these.
    expectSameParts(charmOf(Kind::cableCar, Appearance{0, 0, 0, 0, Detail::shop}),
                    charmOf(Kind::cableCar, Appearance{255, 255, 255, 255, {}}));
}

TEST(CableCarCharm, WindowsOnBothSidesAndEnds) {
    const auto parts = partsOf(charmOf(Kind::cableCar));
    // Parts 0 and 1 are the cabin and the roof. Each side then takes five indices, 2 to 6 for s =
    // -1 and 7 to 11 for s = 1, with the end window fourth and the band last.
    std::size_t i = 2;
    for (int s : {-1, 1}) {
        for (int j = -1; j <= 1; ++j)
            expectNear(parts[i++]->position(), {0.233 * j, 0.595, 0.258 * s});
        expectNear(parts[i++]->position(), {0.405 * s, 0.595, 0});
        EXPECT_EQ(colorOf(parts[i]), 0xFFEDC8u);
        expectNear(parts[i++]->position(), {0, 0.36, 0.257 * s});
    }
}

TEST(CableCarCharm, CabinKeepsMostOfItsOrange) {
    // The expected values fit a 44 percent mix towards the accent, cut down per channel. Red 0xE2
    // is 226; with black, 226 * 0.56 = 126.56 becomes 126, or 0x7E. An accent equal to the orange
    // changes nothing.
    for (auto [accent, cabin] : {std::pair{0x000000u, 0x7E341Eu}, std::pair{0xE25D37u, 0xE25D37u},
                                 std::pair{0xFFFFFFu, 0xEEA48Fu}}) {
        EXPECT_EQ(colorOf(partsOf(charmOf(Kind::cableCar, std::nullopt, accent))[0]), cabin);
    }
}

TEST(CableCarCharm, OnlyTheCabinHasItsOwnChamfer) {
    const auto parts = partsOf(charmOf(Kind::cableCar, look()));
    EXPECT_DOUBLE_EQ(shapeOf<scene::Box>(parts[0]).chamferRadius, 0.11);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // shapeOf throws on a part of another shape, so parts that are not boxes must be skipped
        // first.
        if (kindOf(parts[i]) != GK::box) continue;
        const auto& box = shapeOf<scene::Box>(parts[i]);
        // The cap of 0.006 takes over at a height of 0.04; a box 0.03 high gets 0.0045.
        EXPECT_DOUBLE_EQ(box.chamferRadius, std::min(0.15 * box.height, 0.006)) << i;
    }
}

TEST(CableCarCharm, HeadlightsGlowAndFaceTheFront) {
    const auto parts = partsOf(charmOf(Kind::cableCar, look()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The front details follow the twelve body parts: headlights at 12 and 13, the grille bars
        // at 14 to 16 and the roof box at 17.
        const bool headlight = i == 12 || i == 13;
        EXPECT_EQ(emissionOf(parts[i]), headlight ? 0x815200u : 0u) << i;
        if (!headlight) continue;
        EXPECT_EQ(colorOf(parts[i]), 0xFFEDC8u);
        // Measured in the parent's space, so the part's own rotation counts.
        const auto box = boundsInParent(parts[i]);
        EXPECT_NEAR(box.max.z - box.min.z, 0.031, 1e-9);
    }
    EXPECT_EQ(parts[12]->position(), (geo::Vec3d{-0.29, 0.264, 0.256}));
    EXPECT_EQ(parts[13]->position(), (geo::Vec3d{0.29, 0.264, 0.256}));
    EXPECT_EQ(colorOf(parts[17]), 0x424B56u);  // the roof box, then the suspension
    EXPECT_EQ(parts[18]->position(), (geo::Vec3d{0, 0.934, 0}));
    EXPECT_DOUBLE_EQ(shapeOf<scene::Box>(parts[19]).width, 1.16);
    for (std::size_t i : {20u, 21u}) {  // pulleys turned to face the front
        const auto box = boundsInParent(parts[i]);
        EXPECT_NEAR(box.max.z - box.min.z, 0.06, 1e-9);
    }
}

}  // namespace
}  // namespace qv

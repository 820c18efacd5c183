/*
 * Checks the sailboat charm part by part, addressing the parts by their index in the built list.
 * The plain boat has 7 parts and the one with an appearance has 21, with the flag last in both, so
 * a change in the building order breaks these tests even if the boat looks the same. Positions
 * along the hull are compared with formulas in a step k that is 0 in the middle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main/keepsakes/charms/CharmParts.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;
using GK = scene::Geometry::Kind;

TEST(SailboatCharm, TrimOnlyWithAnAppearance) {
    EXPECT_EQ(partsOf(charmOf(Kind::sailboat)).size(), 7u);
    for (const Appearance& appearance : {look(), look(Detail::lake), Appearance{0, 0, 0, 0, {}},
                                         Appearance{255, 255, 255, 255, {}}}) {
        EXPECT_EQ(partsOf(charmOf(Kind::sailboat, appearance)).size(), 21u);
    }
    // Opposite extremes in all four levels, and a detail on one side only, still give the same
    // parts: what counts is whether an appearance is present, not what it holds.
    expectSameParts(charmOf(Kind::sailboat, Appearance{0, 0, 0, 0, Detail::shop}),
                    charmOf(Kind::sailboat, Appearance{255, 255, 255, 255, {}}));
    // The flag comes last either way.
    EXPECT_EQ(colorOf(partsOf(charmOf(Kind::sailboat)).back()), 0xE4452Au);
    EXPECT_EQ(colorOf(partsOf(charmOf(Kind::sailboat, look())).back()), 0xE4452Au);
}

TEST(SailboatCharm, SailsAreExtrudedTriangles) {
    const auto parts = partsOf(charmOf(Kind::sailboat, std::nullopt, 0x123456, 0x18334A));
    EXPECT_EQ(colorOf(parts[1]), 0x18334Au);  // the hull's trim dark keeps its base
    struct Sail {
        std::size_t index;
        double foot, height, x;
        uint32_t color;
    };
    // The sign of the foot gives the side: the sail in the accent colour runs towards −x, the
    // taller cream one towards +x.
    for (const Sail& sail :
         {Sail{4, -0.41, 0.49, -0.1, 0x123456}, Sail{5, 0.41, 0.695, -0.02, 0xFFEDC8}}) {
        const auto& part = parts[sail.index];
        const auto& shape = shapeOf<scene::Shape>(part);
        EXPECT_DOUBLE_EQ(shape.extrusionDepth, 0.04);
        EXPECT_EQ(shape.chamferRadius, 0);
        const auto contours = shape.path.flatten();
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_EQ(contours[0], (std::vector<geo::Vec2d>{{0, 0}, {sail.foot, 0}, {0, sail.height}}));
        EXPECT_EQ(part->position(), (geo::Vec3d{sail.x, 0.452, 0}));
        EXPECT_EQ(colorOf(part), sail.color);
    }
}

TEST(SailboatCharm, PortholesFollowTheHullAndBeadsAlternate) {
    const auto parts = partsOf(charmOf(Kind::sailboat, look()));
    for (int k = -2; k <= 2; ++k) {
        // Portholes take indices 6 to 10. Their z falls with the square of k, from 0.206 in the
        // middle to 0.170 at the outer two, following the curve of the hull.
        const auto& porthole = parts[std::size_t(6 + k + 2)];
        expectNear(porthole->position(), {0.139 * k, 0.343, 0.206 - 0.009 * k * k});
        const auto box = boundsInParent(porthole);  // its face turned to the front
        EXPECT_NEAR(box.max.z - box.min.z, 0.02, 1e-9);
    }
    for (int k = -3; k <= 3; ++k) {
        const auto& bead = parts[std::size_t(13 + k + 3)];
        // Beads take indices 13 to 19. Comparing with != 0 matters, because −3 % 2 is −1 in C++
        // and a test for 1 would miss the odd beads on the left.
        EXPECT_EQ(colorOf(bead), k % 2 != 0 ? 0x65CEE0u : 0xFFEDC8u) << k;
        expectNear(bead->position(), {0.16 * k, 0.221, 0.188});
        EXPECT_EQ(bead->scale(), (geo::Vec3d{1.38, 0.51, 0.68}));
    }
}

}  // namespace
}  // namespace qv

/*
 * Checks the palette charm: a palette with six colour blobs and a brush of handle, ferrule and
 * tip. An appearance puts a four-part easel in front, which shifts the other indices by four: the
 * first blob is part 1 without it and part 5 with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;

TEST(PaletteCharm, EaselOnlyWithAnAppearance) {
    EXPECT_EQ(partsOf(charmOf(Kind::palette)).size(), 10u);
    const auto parts = partsOf(charmOf(Kind::palette, look()));
    ASSERT_EQ(parts.size(), 14u);
    EXPECT_EQ(colorOf(parts[0]), SceneCharm::mixColor(0x77472B, 0x2F4858, 20));
    EXPECT_EQ(parts[4]->scale(), (geo::Vec3d{1, 0.85, 0.18}));  // the palette after the easel
}

TEST(PaletteCharm, BlobsOnASymmetricArc) {
    const auto parts = partsOf(charmOf(Kind::palette));
    // Mirrored pairs: the first blob against the last, the third against the fourth. The values
    // are rounded to four decimals, hence the tolerance of 1e-4.
    const std::vector<geo::Vec3d> expected = {{-0.3307, 0.4416, 0.068},
                                              {0.3307, 0.4416, 0.068},
                                              {-0.145, 0.8544, 0.068},
                                              {0.145, 0.8544, 0.068}};
    expectNear(parts[1]->position(), expected[0], 1e-4);
    expectNear(parts[6]->position(), expected[1], 1e-4);
    expectNear(parts[3]->position(), expected[2], 1e-4);
    expectNear(parts[4]->position(), expected[3], 1e-4);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(parts[i]->scale(), (geo::Vec3d{1, 1, 0.5}));
}

TEST(PaletteCharm, AccentIsUsedUnmixedForTheFirstBlobAndTheTip) {
    // The last value has bits set above the 24 colour bits; they must be dropped, leaving
    // 0xFFFFFF.
    for (uint32_t accent : {0x000000u, 0x123456u, 0xFFFFFFu, 0xFFFFFFFFu}) {
        const auto parts = partsOf(charmOf(Kind::palette, look(), accent));
        EXPECT_EQ(colorOf(parts[5]), accent & 0xFFFFFF);
        EXPECT_EQ(colorOf(parts.back()), accent & 0xFFFFFF);
    }
    expectSameParts(charmOf(Kind::palette, Appearance{0, 0, 0, 0, std::nullopt}),
                    charmOf(Kind::palette, Appearance{255, 255, 255, 255, Detail::tulip}));
}

TEST(PaletteCharm, BrushLeansRightOnOneLineAndTheLegsLeanIn) {
    const auto parts = partsOf(charmOf(Kind::palette, look()));
    const auto& handle = parts[11];
    const auto& ferrule = parts[12];
    const auto& tip = parts[13];
    // The handle's own axis, turned, runs through the ferrule's and the tip's centres.
    const geo::Vec3d from = handle->position(), axis = inParent(handle, {0, 1, 0}) - from;
    for (const auto& part : {ferrule, tip}) {
        const geo::Vec3d d = part->position() - from;
        // The cross product of the offset with this unit-length axis is the sideways distance from
        // the axis, so it is near zero for a centre on the line. At the tilt of -0.68 the axis is
        // about (0.63, 0.78).
        EXPECT_NEAR(d.x * axis.y - d.y * axis.x, 0, 1e-3);  // within a millimetre of the axis
        EXPECT_NEAR(part->eulerAngles().z, -0.68, 1e-15);
    }
    EXPECT_GT(axis.x, 0);  // leaning right
    // The legs' tops lie closer to the middle than their feet.
    for (int leg : {0, 1}) {
        // 0.5325 above and below the centre are the points compared as the leg's top and foot.
        // Absolute values let one check serve the left and the right leg.
        const double top = inParent(parts[leg], {0, 0.5325, 0}).x;
        const double foot = inParent(parts[leg], {0, -0.5325, 0}).x;
        EXPECT_LT(std::abs(top), std::abs(foot));
    }
}

}  // namespace
}  // namespace qv

/*
 * Checks the grill charm through fixed part indices: the grill takes the first 39 parts, and an
 * appearance appends a sign after them without moving any. Within the grill, two skewers of eight
 * parts each start at 18 and 26. The balance byte only shifts the bar on the sign.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;

TEST(GrillCharm, PartsWithAndWithoutTheSign) {
    EXPECT_EQ(partsOf(charmOf(Kind::grill)).size(), 39u);
    const auto parts = partsOf(charmOf(Kind::grill, look()));
    ASSERT_EQ(parts.size(), 48u);
    EXPECT_EQ(shapeOf<scene::Box>(parts[39]).height, 0.49);  // the sign board comes after the vents
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(parts[41 + k]->position().x, 0.111 * (k - 3), 1e-12);
}

TEST(GrillCharm, SignBarFollowsTheBalance) {
    // Nine units of balance away from 128 move the bar by 0.04, and the shift stops at 0.08 either
    // way. So 119 gives -9 / 9 * 0.04 = -0.04, while 255 ends where 146 does.
    const std::vector<std::pair<int, double>> cases = {
        {128, 0}, {137, 0.04}, {146, 0.08}, {255, 0.08}, {110, -0.08}, {0, -0.08}, {119, -0.04}};
    for (const auto& [balance, x] : cases) {
        const auto parts = partsOf(charmOf(Kind::grill, look(std::nullopt, uint8_t(balance))));
        EXPECT_NEAR(parts[40]->position().x, x, 1e-12) << balance;
    }
}

TEST(GrillCharm, SkewerPiecesAlternateFromTheLeft) {
    const auto parts = partsOf(charmOf(Kind::grill));
    // Per side: handle, knob, skewer, 5 pieces; the sides start at parts 18 and 26.
    for (int start : {18, 26}) {
        std::vector<uint32_t> colors;
        for (int g = 0; g < 5; ++g) colors.push_back(colorOf(parts[start + 3 + g]));
        EXPECT_EQ(colors,
                  (std::vector<uint32_t>{0xCC5826, 0x88AA39, 0xCC5826, 0x88AA39, 0xCC5826}));
        EXPECT_NEAR(parts[start + 2]->position().x, 0.07, 1e-15);  // the skewer, shifted right
    }
    EXPECT_LT(parts[18 + 2]->position().z, 0);  // the back skewer first
}

TEST(GrillCharm, ColoursComeFromAccentAndShadeOnly) {
    const auto parts = partsOf(charmOf(Kind::grill, std::nullopt, 0xB54125, 0x18334A));
    EXPECT_EQ(colorOf(parts[0]), 0xB54125u);   // firebox
    EXPECT_EQ(colorOf(parts[1]), 0x18334Au);   // rim in trim dark
    EXPECT_EQ(colorOf(parts[18]), 0x18334Au);  // handle

    // The balance stays at 128 on both sides because it would move the sign's bar. The other bytes
    // and the detail differ and must leave no trace.
    expectSameParts(charmOf(Kind::grill, Appearance{0, 0, 128, 0, std::nullopt}),
                    charmOf(Kind::grill, Appearance{255, 255, 128, 255, Detail::hill}));
}

TEST(GrillCharm, SignLeansBackAndKnobsFaceTheFront) {
    const auto parts = partsOf(charmOf(Kind::grill, look()));
    const auto& sign = parts[39];
    // 0.245 is half the board's height of 0.49, so the point is the middle of its top edge.
    EXPECT_LT(inParent(sign, {0, 0.245, 0}).z, sign->position().z);  // its top edge is further back
    const auto knob = boundsInParent(parts[19]);
    EXPECT_NEAR(knob.max.z - knob.min.z, 0.05, 1e-9);
}

}  // namespace
}  // namespace qv

/*
 * Builds the gate charm and reads its parts back by index, so the order in which the charm adds
 * them is part of what is checked. An appearance puts a setting in front of the gate: a lake scene
 * for the lake detail, lanterns and steps for the other looks tried here. The gate's own parts
 * follow, in the order pillars, plaque bars, then beam and cap pairs, with some parts between.
 * Tests of the gate itself pass no appearance, which makes its indices start at 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "main/keepsakes/charms/CharmParts.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;
using GK = scene::Geometry::Kind;

// Number of parts in the gate alone. The last 26 are the 13 beam and cap pairs from index 17 to
// 42, so a part added to the gate changes this number and may shift the indices used below.
constexpr std::size_t kGate = 43;

std::vector<NodePtr> gate(std::optional<Appearance> appearance, uint32_t accent = 0xC8553D,
                          uint32_t shade = 0x2F4858) {
    return partsOf(charmOf(Kind::gate, appearance, accent, shade));
}

TEST(GateCharm, SettingByDetail) {
    struct Case {
        std::string what;
        std::optional<Appearance> appearance;
        std::size_t setting;
        uint32_t first;
    };
    const std::vector<Case> cases = {
        {"bare", std::nullopt, 0, 0},
        {"lake", look(Detail::lake), 14, 0x208B97},
        {"no detail", look(), 13, 0x968673},
        {"another detail", look(Detail::stone), 13, 0x968673},
    };
    for (const auto& c : cases) {
        const auto parts = gate(c.appearance);
        EXPECT_EQ(parts.size(), c.setting + kGate) << c.what;
        // The bare charm has no setting, so its `first` is a filler that is not compared and
        // parts[0] is already the left pillar.
        if (c.setting > 0) {
            EXPECT_EQ(colorOf(parts[0]), c.first) << c.what;
        }
        // The gate itself begins with the left pillar.
        ASSERT_GT(parts.size(), c.setting);
        EXPECT_EQ(shapeOf<scene::Cylinder>(parts[c.setting]).height, 0.88) << c.what;
        EXPECT_LT(parts[c.setting]->position().x, 0);
    }
}

// Of the appearance only the detail may matter here. Each pair differs in its four bytes, from one
// extreme to the other, and is compared both with the lanterns and with the lake.
TEST(GateCharm, AppearanceBytesChangeNothing) {
    for (const auto& detail : {std::optional<Detail>{}, std::optional(Detail::lake)}) {
        expectSameParts(charmOf(Kind::gate, Appearance{0, 0, 0, 0, detail}),
                        charmOf(Kind::gate, Appearance{255, 255, 255, 255, detail}));
    }
}

// Mixing a colour with itself gives that colour back at any weight. Passing the expected base as
// the input therefore pins the base alone, and the last check, with accent 0, pins the weight of
// 15.
TEST(GateCharm, ColoursKeepTheirBaseWithTheirOwnInput) {
    const auto parts = gate(std::nullopt, 0xF54616, 0x18334A);
    EXPECT_EQ(colorOf(parts[0]), 0xF54616u);  // pillar
    EXPECT_EQ(colorOf(parts[1]), 0x18334Au);  // foot sleeve
    EXPECT_EQ(colorOf(parts[2]), charm::brass);
    EXPECT_EQ(colorOf(gate(std::nullopt, 0, 0x18334A)[0]), SceneCharm::mixColor(0xF54616, 0, 15));
}

TEST(GateCharm, PillarsLeanInwardOnTheirAxis) {
    const auto parts = gate(std::nullopt);
    for (int s : {-1, 1}) {
        for (int p = 0; p < 4; ++p) {
            // Four pieces per side, left side first: s = -1 gives indices 0 to 3 and s = 1 gives 4
            // to 7.
            const auto& piece = parts[std::size_t((s + 1) / 2 * 4 + p)];
            const double y = piece->position().y;
            // The pieces of one side share a sloping axis: x shrinks by 0.05 per unit of height,
            // matching the 0.05 tilt. The pillar centre at y = 0.59 lies at 0.396 - 0.0295 =
            // 0.3665 from the middle.
            EXPECT_NEAR(piece->position().x, s * (0.396 - 0.05 * y), 1e-12);
            EXPECT_NEAR(piece->eulerAngles().z, 0.05 * s, 1e-12);
        }
        const auto& pillar = parts[std::size_t((s + 1) / 2 * 4)];
        const geo::Vec3d top = inParent(pillar, {0, 0.44, 0}),
                         foot = inParent(pillar, {0, -0.44, 0});
        EXPECT_LT(std::abs(top.x), std::abs(foot.x)) << s;
        EXPECT_NEAR(top.y, 0.59 + 0.44 * std::cos(0.05), 1e-12);
    }
}

TEST(GateCharm, TopBeamFollowsItsCurve) {
    const auto parts = gate(std::nullopt);
    ASSERT_EQ(parts.size(), kGate);
    for (int i = -6; i <= 6; ++i) {
        const auto& beam = parts[std::size_t(17 + 2 * (i + 6))];
        const auto& cap = parts[std::size_t(18 + 2 * (i + 6))];
        // The beam is a parabola cut into 13 segments. At the right end i = 6, so x = 0.63 and y =
        // 0.11 * 0.3969 + 1.04 = 1.0837.
        const double x = 0.105 * i, y = 0.11 * x * x + 1.04;
        expectNear(beam->position(), {x, y, 0});
        expectNear(cap->position(), {x, y + 0.057, 0});
        // 0.22 * x is the slope of 0.11 * x * x, used directly as the angle. That keeps
        // neighbouring segments in line with the curve; at x = 0.63 it is about 0.139 radians.
        EXPECT_NEAR(beam->eulerAngles().z, 0.22 * x, 1e-12);
        EXPECT_NEAR(cap->eulerAngles().z, 0.22 * x, 1e-12);
        EXPECT_DOUBLE_EQ(shapeOf<scene::Box>(beam).chamferRadius, 0.002);
        EXPECT_DOUBLE_EQ(shapeOf<scene::Box>(cap).chamferRadius, 0.003);
    }
    // The right end rises: its segment's right edge is higher than its left.
    const auto& end = parts[17 + 24];
    EXPECT_GT(inParent(end, {0.057, 0, 0}).y, inParent(end, {-0.057, 0, 0}).y);
    // Five plaque bars, lowest first.
    for (int k = -2; k <= 2; ++k) {
        EXPECT_NEAR(parts[std::size_t(14 + k)]->position().y, 0.91 + 0.022 * k, 1e-12);
    }
}

TEST(GateCharm, LakeRipplesAreSymmetric) {
    const auto parts = gate(look(Detail::lake));
    for (int k = -3; k <= 3; ++k) {
        // Part 0 is the lake, so the ripples take indices 1 to 7 and the legs start at 8. Even k
        // gives the wide ripples, set further forward than the narrow ones.
        const auto& ripple = parts[std::size_t(1 + k + 3)];
        const bool wide = k % 2 == 0;
        EXPECT_EQ(colorOf(ripple), 0xB1E5CAu);
        EXPECT_DOUBLE_EQ(shapeOf<scene::Box>(ripple).width, wide ? 0.103 : 0.062) << k;
        expectNear(ripple->position(), {0.151 * k, 0.222, wide ? 0.211 : 0.136});
    }
    // Per side a back leg, a front leg and a cross-tie.
    const std::vector<geo::Vec3d> legs = {{-0.39, 0.391, -0.207}, {-0.39, 0.391, 0.207},
                                          {-0.39, 0.559, 0},      {0.39, 0.391, -0.207},
                                          {0.39, 0.391, 0.207},   {0.39, 0.559, 0}};
    for (std::size_t n = 0; n < legs.size(); ++n) expectNear(parts[8 + n]->position(), legs[n]);
}

TEST(GateCharm, LanternGlobesGlow) {
    const auto parts = gate(look());
    for (std::size_t i = 0; i < 13; ++i) {
        const bool globe = kindOf(parts[i]) == GK::sphere;
        // Each lantern takes five parts with its globe third, which puts the globes at 2 and 7 and
        // leaves 10 to 12 for the steps.
        EXPECT_EQ(globe, i == 2 || i == 7) << i;
        EXPECT_EQ(emissionOf(parts[i]), globe ? 0x744200u : 0u) << i;
        if (globe) {
            EXPECT_EQ(colorOf(parts[i]), charm::cream);
            EXPECT_EQ(parts[i]->scale(), (geo::Vec3d{1, 1.37, 1}));
        }
    }
    // Three steps, each narrower and higher than the one below.
    for (std::size_t n = 10; n < 13; ++n) {
        EXPECT_EQ(colorOf(parts[n]), 0xB6ACA4u);
        if (n > 10) {
            EXPECT_NEAR(
                shapeOf<scene::Box>(parts[n - 1]).width - shapeOf<scene::Box>(parts[n]).width,
                0.082, 1e-12);
            EXPECT_NEAR(parts[n]->position().y - parts[n - 1]->position().y, 0.048, 1e-12);
        }
    }
}

}  // namespace
}  // namespace qv

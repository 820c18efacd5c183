/*
 * Builds the balloons charm under several appearances and checks its parts by their place in the
 * node list, after the four stand parts have been dropped. Two forms come out: five balloons on
 * strings, and a single hot-air balloon for an appearance whose detail is missing or is not the
 * celebration one. Each test rebuilds the charm through one helper with fixed colours, so the
 * order in which the charm adds its parts is what every index here relies on.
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

constexpr uint32_t kAccent = 0xC8553D, kShade = 0x2F4858;

std::vector<NodePtr> balloons(std::optional<Appearance> appearance) {
    return partsOf(charmOf(Kind::balloons, appearance, kAccent, kShade));
}

TEST(BalloonsCharm, FormByAppearanceAndDetail) {
    struct Case {
        std::string what;
        std::optional<Appearance> appearance;
        std::size_t parts;
        std::optional<uint32_t> box;
    };
    // Both party forms end in the same ten parts; celebration puts three more in front, which
    // makes 13. The hot-air balloon also has ten parts, so the count cannot tell it from the plain
    // party form and the first part has to.
    const std::vector<Case> cases = {
        {"no appearance", std::nullopt, 10, std::nullopt},
        {"celebration", look(Detail::celebration), 13, 0x287999},
        {"no detail", look(), 10, 0xCB2C40},
        {"another detail", look(Detail::shop), 10, 0xCB2C40},
    };
    for (const auto& c : cases) {
        const auto parts = balloons(c.appearance);
        ASSERT_EQ(parts.size(), c.parts) << c.what;
        // An unset box colour also means that the first part must not be a box.
        EXPECT_EQ(kindOf(parts[0]) == GK::box, bool(c.box)) << c.what;
        if (c.box) {
            EXPECT_EQ(colorOf(parts[0]), *c.box) << c.what;
        }
    }
}

TEST(BalloonsCharm, PartyBalloonsRideTheirStrings) {
    const uint32_t colors[] = {kAccent, 0xE8AD53, 0xF24939, 0xFFEDC8, kShade};
    for (auto [appearance, spread] : {std::pair{std::optional<Appearance>{}, 0.28},
                                      std::pair{std::optional(look(Detail::celebration)), 0.353}}) {
        const auto all = balloons(appearance);
        // Counting from the end skips the three extra celebration parts, so one set of indices
        // serves both forms.
        const std::vector<NodePtr> parts(all.end() - 10, all.end());
        for (int i = -2; i <= 2; ++i) {
            SCOPED_TRACE(i);
            const auto& string = parts[std::size_t(2 * (i + 2))];
            const auto& balloon = parts[std::size_t(2 * (i + 2) + 1)];
            // The cylinder's height runs along its own y axis, so plus and minus L / 2 are its two
            // ends. Tilting further shortens the string: 0.28 * 2 = 0.56 gives 0.98 - 0.53 * 0.56
            // = 0.6832.
            const double a = i * spread, L = shapeOf<scene::Cylinder>(string).height;
            EXPECT_NEAR(L, 0.98 - 0.53 * std::abs(a), 1e-12);
            // The string runs from (0, 0.15) to the balloon's centre.
            const geo::Vec3d foot = inParent(string, {0, -L / 2, 0}),
                             top = inParent(string, {0, L / 2, 0});
            EXPECT_NEAR(foot.x, 0, 1e-12);
            EXPECT_NEAR(foot.y, 0.15, 1e-12);
            EXPECT_NEAR(top.x, balloon->position().x, 1e-12);
            EXPECT_NEAR(top.y, balloon->position().y, 1e-12);
            EXPECT_NEAR(balloon->position().z, i % 2 == 0 ? 0.075 : -0.12, 1e-12);
            EXPECT_EQ(colorOf(balloon), colors[i + 2]);
            EXPECT_EQ(balloon->scale(), (geo::Vec3d{1, 1.24, 1}));
            // Glazed after the part steps; the strings stay plain.
            EXPECT_EQ(balloon->geometry()->firstMaterial()->lightingModel,
                      scene::LightingModel::blinn);
            EXPECT_EQ(string->geometry()->firstMaterial()->lightingModel,
                      scene::LightingModel::lambert);
        }
    }
    const auto alone = balloons(std::nullopt);
    EXPECT_NEAR(shapeOf<scene::Cylinder>(alone[0]).height, 0.6832, 1e-12);  // |a| = 0.56
    // Index 5 is the balloon for i = 0: its string is untilted and 0.98 long, so it sits at 0.15 +
    // 0.98 = 1.13.
    expectNear(alone[5]->position(), {0, 1.13, 0.075}, 1e-12);              // straight up
}

TEST(BalloonsCharm, BalanceMovesTheHotAirBalloon) {
    // The shift is not proportional over the whole byte: 137, only nine above the middle, already
    // gives half of what 255 gives.
    for (auto [balance, x] : {std::pair{0, -0.109}, std::pair{128, 0.0}, std::pair{137, 0.109 / 2},
                              std::pair{255, 0.109}}) {
        const auto parts = balloons(look(std::nullopt, uint8_t(balance)));
        const auto& envelope = parts[3];
        EXPECT_NEAR(envelope->position().x, x, 1e-12) << balance;
        EXPECT_EQ(colorOf(envelope), kAccent);
        EXPECT_EQ(envelope->geometry()->firstMaterial()->lightingModel,
                  scene::LightingModel::lambert);
        for (int k = -2; k <= 2; ++k) {  // beads on the envelope's front
            // Bead k = 0 is part 6, straight in front at z = 0.38. At k = 2 the angle is 1.008,
            // about 0.321 to the side and 0.203 forward. Adding x to each bead shows that they
            // move with the envelope.
            expectNear(parts[std::size_t(6 + k)]->position(),
                       {x + 0.38 * std::sin(0.504 * k), 0.888, 0.38 * std::cos(0.504 * k)}, 1e-12);
        }
        expectNear(parts[9]->position(), {x, 0.455, 0}, 1e-12);
    }
}

}  // namespace
}  // namespace qv

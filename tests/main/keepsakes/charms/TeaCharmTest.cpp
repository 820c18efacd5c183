/*
 * Checks which of three forms the tea charm takes and how each is coloured and placed: a cup
 * without an appearance, a spoon and cup for the spoon detail, and a striped bowl for the other
 * looks tried. The tests build charms through tea() and pick parts by index, so they rely on the
 * order that DetailChoosesTheForm fixes; the spoon's two parts come first and shift the cup's
 * indices by two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "main/keepsakes/charms/CharmParts.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;
using GK = scene::Geometry::Kind;

// Passing std::nullopt means no appearance and gives the cup, while an empty look() gives the
// bowl.
SceneCharm tea(std::optional<Appearance> appearance, uint32_t accent = 0xC8553D,
               uint32_t shade = 0x2F4858) {
    return charmOf(Kind::tea, appearance, accent, shade);
}

TEST(TeaCharm, DetailChoosesTheForm) {
    const std::vector<GK> cup = {GK::mesh,     GK::mesh, GK::cylinder,
                                 GK::cylinder, GK::mesh, GK::torus};
    std::vector<GK> spoonAndCup = {GK::cylinder, GK::sphere};
    spoonAndCup.insert(spoonAndCup.end(), cup.begin(), cup.end());
    const std::vector<GK> bowl = {GK::mesh, GK::mesh, GK::mesh, GK::mesh, GK::cylinder};
    struct Case {
        std::string what;
        std::optional<Appearance> appearance;
        std::vector<GK> parts;
    };
    const std::vector<Case> cases = {
        {"no appearance", std::nullopt, cup},
        {"spoon", look(Detail::spoon), spoonAndCup},
        {"no detail", look(), bowl},
        {"another detail", look(Detail::glass), bowl},
    };
    for (const auto& c : cases) {
        std::vector<GK> kinds;
        for (const auto& part : partsOf(tea(c.appearance))) kinds.push_back(kindOf(part));
        EXPECT_EQ(kinds, c.parts) << c.what;
    }
}

TEST(TeaCharm, CupColoursFromAccentAndShade) {
    // The accent equals the porcelain colour, so mixing the two leaves it unchanged and the result
    // can be compared exactly.
    const auto parts = partsOf(tea(std::nullopt, 0xFFFAF4, 0x18334A));
    EXPECT_EQ(colorOf(parts[0]), 0xFFFAF4u);  // saucer, cup and handle in porcelain
    EXPECT_EQ(colorOf(parts[1]), 0xFFFAF4u);
    EXPECT_EQ(colorOf(parts[5]), 0xFFFAF4u);
    EXPECT_EQ(colorOf(parts[2]), 0x82912Eu);  // tea
    EXPECT_EQ(colorOf(parts[3]), 0x18334Au);  // band
    EXPECT_EQ(colorOf(parts[4]), charm::brass);
    // A black accent leaves about two thirds of each porcelain channel: 255 becomes 170, 250
    // becomes 167 and 244 becomes 163.
    EXPECT_EQ(colorOf(partsOf(tea(std::nullopt, 0x000000))[0]), 0xAAA7A3u);
}

TEST(TeaCharm, SpoonLeansLeftOnTheCup) {
    const auto parts = partsOf(tea(look(Detail::spoon)));
    const auto& handle = parts[0];
    const double half = shapeOf<scene::Cylinder>(handle).height / 2;
    const geo::Vec3d top = inParent(handle, {0, half, 0}), foot = inParent(handle, {0, -half, 0});
    EXPECT_LT(top.x, foot.x);
    // The handle's centre is at x = -0.202 and it is tilted by 0.63 radians, so its upper end
    // moves left by half its length times the sine.
    EXPECT_NEAR(top.x, -0.202 - half * std::sin(0.63), 1e-12);
    EXPECT_EQ(parts[1]->scale(), (geo::Vec3d{1, 1.38, 0.26}));
}

TEST(TeaCharm, HandleRingStandsUpFacingTheFront) {
    // The torus is the cup's last part. Its depth is only the pipe's thickness, 0.07, while its
    // height spans the ring and the pipe, 0.338, which holds only if the ring stands upright.
    const auto box = boundsInParent(partsOf(tea(std::nullopt)).back());
    EXPECT_NEAR(box.max.z - box.min.z, 2 * 0.035, 1e-9);
    EXPECT_NEAR(box.max.y - box.min.y, 2 * (0.134 + 0.035), 1e-9);
}

TEST(TeaCharm, BowlHasThreeStripesJustOutsideItsWall) {
    const auto parts = partsOf(tea(look(), 0x5A988E));
    EXPECT_EQ(colorOf(parts[0]), 0x5A988Eu);  // the glaze keeps its own colour
    EXPECT_EQ(colorOf(parts[4]), 0x96A850u);
    std::vector<NodePtr> stripes(parts.begin() + 1, parts.begin() + 4);
    // Sorting from the bottom up lets f number the stripes whatever order the charm lists them in.
    std::ranges::sort(stripes, {}, [](const NodePtr& n) { return boundsInParent(n).min.y; });
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(colorOf(stripes[f]), charm::cream);
        const auto corners = cornersOf(stripes[f]);
        EXPECT_EQ(corners.size(), 32u * 3);
        for (const auto& p : corners) {
            // The stripes' radii grow upwards, 0.301, 0.308 and 0.315, and each stripe keeps one
            // radius over its whole height.
            EXPECT_NEAR(std::hypot(p.x, p.z), 0.301 + 0.007 * f, 1e-6);
        }
        const auto box = boundsInParent(stripes[f]);
        EXPECT_NEAR(box.min.y, 0.456 + 0.128 * f, 1e-6);
        EXPECT_NEAR(box.max.y - box.min.y, 0.034, 1e-6);
    }
}

TEST(TeaCharm, ShadeColoursOnlyTheCupBand) {
    expectSameParts(tea(look(), 0xC8553D, 0x000000), tea(look(), 0xC8553D, 0xFFFFFF));
    const auto dark = partsOf(tea(std::nullopt, 0xC8553D, 0x000000));
    const auto light = partsOf(tea(std::nullopt, 0xC8553D, 0xFFFFFF));
    for (std::size_t i = 0; i < dark.size(); ++i) {
        // The two sides must agree for each part, so the band at index 3 has to change and the
        // others must not.
        EXPECT_EQ(colorOf(dark[i]) != colorOf(light[i]), i == 3) << i;
    }
}

}  // namespace
}  // namespace qv

/*
 * Checks the parts a parasol charm is built from against geometry, colours and seating worked out
 * by formula. One helper builds the charm with a fixed accent and shade and cuts its flat part
 * list into groups by position and geometry kind, so the tests depend on the order of the parts.
 * Other helpers reduce a group to a triangle count, a colour set or a list of names. The tests
 * then vary sky, balance and detail and compare these reduced forms with the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "main/keepsakes/charms/CharmParts.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;
using GK = scene::Geometry::Kind;

constexpr uint32_t kAccent = 0xC8553D, kShade = 0x2F4858;

// The parasol's nodes in their groups: stem, beads (one per gore), canopy meshes, seating.
struct Parasol {
    std::vector<NodePtr> stem, beads, canopy, seating;
};

// Cuts the list by runs, not by a search: three stem parts, then spheres, then meshes, and the
// rest is seating. A sphere or mesh that came later would land in the seating. The charm must have
// at least three parts, or the first range would reach past the end of the vector.
Parasol parasol(std::optional<Appearance> appearance) {
    const auto parts = partsOf(charmOf(Kind::parasol, appearance, kAccent, kShade));
    Parasol p;
    p.stem.assign(parts.begin(), parts.begin() + 3);
    std::size_t i = 3;
    for (; i < parts.size() && kindOf(parts[i]) == GK::sphere; ++i) p.beads.push_back(parts[i]);
    for (; i < parts.size() && kindOf(parts[i]) == GK::mesh; ++i) p.canopy.push_back(parts[i]);
    p.seating.assign(parts.begin() + i, parts.end());
    return p;
}

// Relies on every triangle having its own three vertices: 16 gores of four triangles are 192
// vertices, which gives 64.
std::size_t triangles(const std::vector<NodePtr>& meshes) {
    std::size_t corners = 0;
    for (const auto& m : meshes) corners += shapeOf<scene::Mesh>(m).vertexCount();
    return corners / 3;
}

std::set<uint32_t> colorsOf(const std::vector<NodePtr>& nodes) {
    std::set<uint32_t> colors;
    for (const auto& n : nodes) colors.insert(colorOf(n));
    return colors;
}

// Names the pieces in list order, by colour first and by size only where a colour is shared. Table
// and stem have the same brown, so a height below 0.1 marks the table. Among the boxes, dark trim
// is tested first, and the backrest test must precede the bench test because both are wider than
// 0.7.
std::vector<std::string> seatingOf(const Parasol& p) {
    std::vector<std::string> names;
    for (const auto& n : p.seating) {
        const uint32_t c = colorOf(n);
        if (kindOf(n) == GK::cylinder) {
            names.push_back(c == charm::cream ? "cup"
                            : c == SceneCharm::mixColor(0x754527, kAccent, 20)
                                ? (shapeOf<scene::Cylinder>(n).height < 0.1 ? "table" : "stem")
                            : c == charm::trimDark(kShade) ? "stool leg"
                                                           : "stool seat");
        } else {
            names.push_back(c == charm::trimDark(kShade) ? "leg"
                            : shapeOf<scene::Box>(n).width > 0.7 &&
                                    shapeOf<scene::Box>(n).height > 0.07
                                ? "backrest"
                            : shapeOf<scene::Box>(n).width > 0.7 ? "bench"
                                                                 : "post");
        }
    }
    return names;
}

// The gore colour of the even gores, the first one the canopy mesh was given.
uint32_t evenGore(uint32_t canopy) {
    return SceneCharm::mixColor(canopy, kAccent, 26);
}

TEST(ParasolCharm, WithoutAppearance) {
    const auto p = parasol(std::nullopt);
    EXPECT_EQ(p.stem.size(), 3u);
    // Asserted, not just expected, because beads 0 and 1 are indexed below.
    ASSERT_EQ(p.beads.size(), 16u);
    EXPECT_EQ(triangles(p.canopy), 4u * 16);
    EXPECT_EQ(colorsOf(p.canopy),
              (std::set<uint32_t>{evenGore(0xD82A41), SceneCharm::mixColor(0xFFEDC8, kAccent, 17),
                                  charm::trimDark(kShade)}));
    for (const auto& bead : p.beads) {  // a level rim of radius 0.63
        EXPECT_NEAR(std::hypot(bead->position().x, bead->position().z), 0.63, 1e-12);
        EXPECT_NEAR(bead->position().y, 0.779 - 0.037, 1e-12);
    }
    EXPECT_NEAR(p.beads[0]->position().z, 0.63, 1e-12);  // gore 0 to the front
    EXPECT_GT(p.beads[1]->position().x, 0);              // then towards +x
    EXPECT_EQ(seatingOf(p), (std::vector<std::string>{"bench", "leg", "leg"}));
    EXPECT_EQ(colorOf(p.seating[0]), SceneCharm::mixColor(0xBC2432, kAccent, 19));
}

// The gore count changes in one step between sky 51 and 52, while the rim rises linearly. At sky
// 255 the front bead lies at 0.779 + 0.133 − 0.037 = 0.875.
TEST(ParasolCharm, SkySetsTheGoresAndLiftsTheRim) {
    for (auto [sky, gores] :
         {std::pair{0, 18}, std::pair{51, 18}, std::pair{52, 12}, std::pair{255, 12}}) {
        const auto p = parasol(look(std::nullopt, 128, uint8_t(sky)));
        EXPECT_EQ(p.beads.size(), std::size_t(gores)) << sky;
        EXPECT_EQ(triangles(p.canopy), 4u * gores) << sky;
        EXPECT_NEAR(p.beads[0]->position().y, 0.779 + 0.133 * sky / 255 - 0.037, 1e-12);
    }
}

TEST(ParasolCharm, BalanceTiltsDroopsAndChoosesColourAndSeating) {
    struct Case {
        int balance;
        uint32_t canopy;
        double droop;
        std::vector<std::string> seating;
    };
    const std::vector<std::string> backrest = {"bench", "backrest", "post", "post", "leg", "leg"};
    const std::vector<std::string> cups = {"bench", "cup", "cup", "leg", "leg"};
    const std::vector<Case> cases = {
        {128, 0x16887F, 0, backrest},          {110, 0x16887F, 0.19, backrest},
        {129, 0x984B95, 0.22 / 18, backrest},  {139, 0x984B95, 0.22 * 11 / 18, backrest},
        {140, 0xBD2547, 0.22 * 12 / 18, cups}, {144, 0xBD2547, 0.19, cups},
        {255, 0xBD2547, 0.19, cups},
    };
    for (const auto& c : cases) {
        // Sky 0 keeps the rim lift at zero, so the height below shows the droop alone.
        const auto p = parasol(look(std::nullopt, uint8_t(c.balance), 0));
        EXPECT_EQ(colorsOf(p.canopy).count(evenGore(c.canopy)), 1u) << c.balance;
        EXPECT_EQ(seatingOf(p), c.seating) << c.balance;
        EXPECT_EQ(colorOf(p.seating[0]), SceneCharm::mixColor(c.canopy, kAccent, 18));
        // The front bead: radius R = 0.63 − 0.53 o, rim lowered by 0.41 o.
        EXPECT_NEAR(p.beads[0]->position().z, 0.63 - 0.53 * c.droop, 1e-12) << c.balance;
        EXPECT_NEAR(p.beads[0]->position().y, 0.779 - 0.41 * c.droop - 0.037, 1e-12);
    }
}

// Subtracting the front bead cancels the droop, which lowers all beads alike. The front lies on
// the tilt axis, where the sine is 0; with 18 beads, bead 3 is at 60° and rises by about 0.094 at
// full tilt.
TEST(ParasolCharm, FullTiltRaisesTheRimTowardsPlusX) {
    for (auto [balance, tilt] : {std::pair{146, 1.0}, std::pair{110, -1.0}, std::pair{128, 0.0}}) {
        const auto p = parasol(look(std::nullopt, uint8_t(balance), 0));
        const double front = p.beads[0]->position().y;
        const std::size_t n = p.beads.size();
        for (std::size_t v = 0; v < n; ++v) {
            const double a = 2 * std::numbers::pi * double(v) / double(n);
            EXPECT_NEAR(p.beads[v]->position().y - front, 0.109 * tilt * std::sin(a), 1e-12);
        }
    }
}

TEST(ParasolCharm, TulipGivesTableAndStools) {
    // Balances 128, 140 and 255 give a bench with a backrest or cups when there is no detail, so
    // equal results here show that the tulip overrides the balance for both colour and seating.
    for (uint8_t balance : {0, 128, 140, 255}) {
        const auto p = parasol(look(Detail::tulip, balance, 0));
        EXPECT_EQ(colorsOf(p.canopy).count(evenGore(0xFBAE21)), 1u);
        EXPECT_EQ(seatingOf(p), (std::vector<std::string>{"table", "stem", "stool seat",
                                                          "stool leg", "stool seat", "stool leg"}));
        EXPECT_EQ(colorOf(p.seating[2]), 0xFBAE21u);
    }
}

}  // namespace
}  // namespace qv

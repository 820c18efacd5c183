/*
 * Sorts the fan charm's parts into leaf, ribs, boss, blossoms and tassel, then checks each group
 * against formulas for angle, radius and colour. Most positions are polar around a pivot at (0,
 * 0.19), with angles measured from straight up and positive to the right. The half spread H, read
 * back from the first rib, links the groups: ribs, blossoms and tassel are all placed by it. Many
 * table rows are neighbouring byte values either side of a step.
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

// Light and detail stay fixed, so differences between the looks come from sky, saturation and
// balance alone.
Appearance fanLook(uint8_t sky, uint8_t saturation = 60, uint8_t balance = 128) {
    return {.light = 150, .saturation = saturation, .balance = balance, .sky = sky, .detail = {}};
}

// The fan's nodes in their groups: leaf meshes, ribs, the boss, blossoms (five petals and a centre
// each) and the tassel (cord, knot, tassel).
struct Fan {
    std::vector<NodePtr> leaf, ribs, blossoms, tassel;
    // Stays null when the parts run out before it, which is why a test asserts it before use.
    NodePtr boss;
};

Fan fan(std::optional<Appearance> appearance, uint32_t accent = kAccent) {
    const auto parts = partsOf(charmOf(Kind::fan, appearance, accent, kShade));
    Fan f;
    std::size_t i = 0;
    // The groups are told apart by build order plus one trait each: meshes, then parts of the rib
    // colour, one boss, then spheres, and whatever is left is the tassel. The loops share i, so
    // their order must match the order in which the charm adds its parts.
    for (; i < parts.size() && kindOf(parts[i]) == GK::mesh; ++i) f.leaf.push_back(parts[i]);
    for (; i < parts.size() && colorOf(parts[i]) == 0x985533; ++i) f.ribs.push_back(parts[i]);
    if (i < parts.size()) f.boss = parts[i++];
    for (; i < parts.size() && kindOf(parts[i]) == GK::sphere; ++i) f.blossoms.push_back(parts[i]);
    f.tassel.assign(parts.begin() + i, parts.end());
    return f;
}

std::size_t leafTriangles(const Fan& f) {
    std::size_t corners = 0;
    for (const auto& m : f.leaf) corners += cornersOf(m).size();
    // Corners are not shared between triangles, so three of them make one.
    return corners / 3;
}

// The first rib lies along the left end, turned about z by H.
double halfSpread(const Fan& f) {
    // A positive turn about z tips the upward axis towards negative x, so the left end reads as
    // plus H although its direction from the pivot is minus H. The fan must have at least one rib.
    return f.ribs.front()->eulerAngles().z;
}

// A blossom centre's direction from the pivot.
double direction(const NodePtr& centre) {
    // x comes first in atan2, so 0 is straight up and positive is to the right, matching positions
    // written as (R sin, 0.19 + R cos).
    return std::atan2(centre->position().x, centre->position().y - 0.19);
}

TEST(FanCharm, SkySetsPleatsAndRibs) {
    struct Case {
        std::optional<Appearance> appearance;
        int segments;
    };
    // Sky 153 is exactly 0.6 of 255, which is not above 0.6.
    const std::vector<Case> cases = {
        {std::nullopt, 20}, {fanLook(0), 24},   {fanLook(153), 24},
        {fanLook(154), 16}, {fanLook(255), 16},
    };
    for (const auto& c : cases) {
        const Fan f = fan(c.appearance);
        SCOPED_TRACE(c.segments);
        // Each segment has eight triangles and every second fold carries a rib, with both ends
        // included: 20 segments give 160 triangles and 11 ribs.
        EXPECT_EQ(leafTriangles(f), 8u * c.segments);
        EXPECT_EQ(f.ribs.size(), std::size_t(c.segments / 2 + 1));
        ASSERT_TRUE(f.boss);
        EXPECT_EQ(f.boss->position(), (geo::Vec3d{0, 0.195, 0.018}));
        EXPECT_EQ(f.tassel.size(), c.appearance ? 3u : 0u);
    }
}

TEST(FanCharm, HalfSpreadFromAccentOrSky) {
    struct Case {
        std::optional<Appearance> appearance;
        uint32_t accent;
        double spread;
    };
    // Without an appearance the spread is 0.96 plus 0.01 for each unit of accent mod 29, so 28 and
    // 29028 both give 1.24 and 19 gives 1.15. With one, sky sets it, from 0.73 to 1.34, and accent
    // 28 has no effect.
    const std::vector<Case> cases = {
        {std::nullopt, 0, 0.96},
        {std::nullopt, 28, 1.24},
        {std::nullopt, 29 * 1000 + 28, 1.24},
        {std::nullopt, 0xFFFFFFFF, 1.15},  // cut to 0xFFFFFF, which is 19 mod 29
        {fanLook(0), 28, 0.73},
        {fanLook(255), 28, 1.34},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(halfSpread(fan(c.appearance, c.accent)), c.spread, 1e-12) << c.accent;
    }
}

TEST(FanCharm, RibsPointAtTheirEndsAcrossTheSpread) {
    for (const auto& appearance :
         {std::optional<Appearance>{}, std::optional(fanLook(0)), std::optional(fanLook(255))}) {
        const Fan f = fan(appearance);
        const double H = halfSpread(f);
        // Recovers the segment count from the ribs: 11 ribs give 20. Below, b then runs from minus
        // H at n = 0, through 0 at n = 5, to plus H at n = 10.
        const int e = int(f.ribs.size() - 1) * 2;
        for (std::size_t n = 0; n < f.ribs.size(); ++n) {
            const double b = (2.0 * double(2 * n) / e - 1) * H;
            // The rib's outer end lies 0.395 along its own y axis. It must reach radius 0.79 at
            // the height of a forward fold, 0.065 times that radius.
            const geo::Vec3d end = inParent(f.ribs[n], {0, 0.395, 0});
            expectNear(end, {0.79 * std::sin(b), 0.19 + 0.79 * std::cos(b), 0.065 * 0.79}, 0.001);
        }
    }
}

TEST(FanCharm, LeafIsPleatedAndBanded) {
    const Fan f = fan(std::nullopt);
    std::set<uint32_t> colors;
    for (const auto& m : f.leaf) {
        colors.insert(colorOf(m));
        for (const auto& p : cornersOf(m)) {
            const double r = std::hypot(p.x, p.y - 0.19);
            // The folds deepen with distance from the pivot, and every corner lies on a forward or
            // a backward fold, none between. The tolerance is 1e-6 because mesh corners are read
            // back as floats.
            EXPECT_NEAR(std::abs(p.z), 0.065 * r, 1e-6);
            EXPECT_GE(r, 0.29 - 1e-6);
            EXPECT_LE(r, 0.82 + 1e-6);
        }
    }
    EXPECT_EQ(colors, (std::set<uint32_t>{charm::brass, SceneCharm::mixColor(0xFFEDC8, kAccent, 56),
                                          charm::trimDark(kShade)}));
    // Fold 0, the left end, stands forward.
    const double H = halfSpread(f);
    // Guards against an empty pass: if no corner matched the left end's angle, the check on z
    // would never run.
    bool seen = false;
    for (const auto& m : f.leaf) {
        for (const auto& p : cornersOf(m)) {
            if (std::abs(std::atan2(p.x, p.y - 0.19) + H) > 1e-6) continue;
            EXPECT_GT(p.z, 0);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
}

TEST(FanCharm, PaperColourFromSkyBalanceAndSaturation) {
    struct Case {
        uint8_t sky, saturation, balance;
        uint32_t paper;
    };
    // Above sky 153, balance picks the colour mixed into the accent, changing between 127 and 128.
    // From 92 to 153 both rows give one mix whatever the balance. At 91 and below the accent drops
    // out, and saturation 26 or 27 decides between two fixed colours.
    const std::vector<Case> cases = {
        {154, 60, 127, SceneCharm::mixColor(kAccent, 0x24548B, 54)},
        {154, 60, 128, SceneCharm::mixColor(kAccent, 0x93EEE1, 54)},
        {153, 60, 127, SceneCharm::mixColor(0xB33751, kAccent, 22)},
        {92, 0, 128, SceneCharm::mixColor(0xB33751, kAccent, 22)},
        {91, 27, 128, 0xF59E9B},
        {91, 26, 128, 0xFFEFD1},
        {0, 255, 255, 0xF59E9B},
    };
    for (const auto& c : cases) {
        std::set<uint32_t> colors;
        for (const auto& m : fan(fanLook(c.sky, c.saturation, c.balance)).leaf)
            colors.insert(colorOf(m));
        EXPECT_EQ(colors, (std::set<uint32_t>{charm::brass, c.paper, charm::trimDark(kShade)}))
            << int(c.sky) << " " << int(c.saturation) << " " << int(c.balance);
    }
}

TEST(FanCharm, BlossomsFromSaturation) {
    struct Case {
        std::optional<Appearance> appearance;
        int count;
    };
    // The pairs 17 and 18, 41 and 42 pin the steps from 2 to 3 and from 6 to 7 blossoms. The count
    // is 2 at saturation 0 and still 7 at 255.
    const std::vector<Case> cases = {
        {std::nullopt, 5},    {fanLook(80, 0), 2},  {fanLook(80, 17), 2},  {fanLook(80, 18), 3},
        {fanLook(80, 41), 6}, {fanLook(80, 42), 7}, {fanLook(80, 255), 7},
    };
    for (const auto& c : cases) {
        const Fan f = fan(c.appearance);
        const double H = halfSpread(f);
        SCOPED_TRACE(c.count);
        ASSERT_EQ(f.blossoms.size(), std::size_t(6 * c.count));
        for (int w = 0; w < c.count; ++w) {
            // Each blossom takes six nodes with the centre last, so blossom 1 has its petals at 6
            // to 10 and its centre at 11.
            const auto& centre = f.blossoms[std::size_t(6 * w + 5)];
            EXPECT_EQ(colorOf(centre), charm::brass);
            EXPECT_DOUBLE_EQ(shapeOf<scene::Sphere>(centre).radius, 0.023);
            // With an appearance the blossoms spread evenly between the two ends, each inset by
            // 0.23; dividing by count - 1 needs at least two. Without one the step is fixed at
            // 0.42, from -0.84 to 0.84.
            const double l =
                c.appearance ? -(H - 0.23) + w * 2 * (H - 0.23) / (c.count - 1) : 0.42 * (w - 2);
            EXPECT_NEAR(direction(centre), l, 1e-12);
            const double R = w % 2 == 0 ? 0.6 : 0.47;
            EXPECT_NEAR(std::hypot(centre->position().x, centre->position().y - 0.19), R, 1e-12);
            EXPECT_EQ(colorOf(f.blossoms[std::size_t(6 * w)]), w % 2 == 0 ? 0xFFF4DAu : 0xFC8690u);
        }
    }
    // Two blossoms sit 0.23 inside either end.
    const Fan two = fan(fanLook(255, 0));
    // Sky 255 gives H = 1.34, so the two directions are -1.11 and 1.11.
    EXPECT_NEAR(direction(two.blossoms[5]), -(1.34 - 0.23), 1e-12);
    EXPECT_NEAR(direction(two.blossoms[11]), 1.34 - 0.23, 1e-12);
}

TEST(FanCharm, PetalsPointAwayFromTheirCentre) {
    const Fan f = fan(std::nullopt);
    const geo::Vec3d centre = f.blossoms[5]->position();
    for (int j = 0; j < 5; ++j) {
        const auto& petal = f.blossoms[std::size_t(j)];
        EXPECT_EQ(petal->scale(), (geo::Vec3d{0.72, 1.18, 0.34}));
        // Subtracting the position leaves only the turned and scaled y axis, the petal's long
        // direction. Comparing angles makes its length irrelevant.
        const geo::Vec3d tip = inParent(petal, {0, 1, 0}) - petal->position();
        const geo::Vec3d out = petal->position() - centre;
        EXPECT_NEAR(std::atan2(tip.x, tip.y), std::atan2(out.x, out.y), 1e-9) << j;
    }
}

TEST(FanCharm, TasselHangsFromTheEndAwayFromTheBalance) {
    struct Case {
        uint8_t balance, sky;
        int side;
    };
    // Balance 128 still hangs the tassel on the right; 129 moves it to the left. Sky 255 and 0 add
    // the widest and narrowest spread.
    const std::vector<Case> cases = {{128, 80, +1}, {129, 80, -1}, {0, 255, +1}, {255, 0, -1}};
    for (const auto& c : cases) {
        const Fan f = fan(fanLook(c.sky, 60, c.balance));
        ASSERT_EQ(f.tassel.size(), 3u);
        const double beta = c.side * halfSpread(f);
        const geo::Vec3d t{0.8 * std::sin(beta), 0.19 + 0.8 * std::cos(beta), 0.052};
        const double cord = shapeOf<scene::Cylinder>(f.tassel[0]).height;
        // The cord is at most 0.36 long and otherwise stops at height 0.294. At H = 1.34 the fan's
        // end is at about 0.373, which leaves the shortest cord, 0.079.
        EXPECT_NEAR(cord, std::min(t.y - 0.294, 0.36), 1e-12);
        EXPECT_GE(cord, 0.079 - 1e-4);
        // The cylinder is placed by its middle, so half the cord below t puts its top on the fan's
        // end; the knot sits at its bottom.
        expectNear(f.tassel[0]->position(), {t.x, t.y - cord / 2, t.z}, 1e-12);
        expectNear(f.tassel[1]->position(), {t.x, t.y - cord, t.z}, 1e-12);
        expectNear(f.tassel[2]->position(), {t.x, t.y - cord - 0.072, t.z}, 1e-12);
        EXPECT_EQ(kindOf(f.tassel[2]), GK::cone);
        EXPECT_EQ(colorOf(f.tassel[2]), 0xBA253Du);
    }
}

TEST(FanCharm, WithAppearanceTheAccentChangesColoursOnly) {
    // Without an appearance these two accents would give spreads of 0.96 and 1.15 and so move the
    // parts.
    const auto a = partsOf(charmOf(Kind::fan, fanLook(200, 30, 140), 0x000000, kShade));
    const auto b = partsOf(charmOf(Kind::fan, fanLook(200, 30, 140), 0xFFFFFF, kShade));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->position(), b[i]->position()) << i;
}

}  // namespace
}  // namespace qv

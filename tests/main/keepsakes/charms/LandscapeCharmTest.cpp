/*
 * Checks the skyline and sunset charms, which share one layout: an optional disc with an optional
 * orb, a ground slab, and a scene chosen by kind and detail. The helper landscape() splits the
 * part list into those pieces, so the tests can address the scene without knowing what stands
 * before it. groupsOf() then names what a scene shows from telltale colours and shapes, and
 * levelsOf() counts the window strips of each skyline tower. Groups at the end of a scene are
 * indexed from its back, since the number of tower parts before them depends on the accent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "main/keepsakes/charms/CharmParts.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;
using GK = scene::Geometry::Kind;

constexpr uint32_t kAccent = 0xC8553D, kShade = 0x2F4858;

// The landscape's nodes: the disc (rim and sky face), the orb, the ground slab, then the scene.
struct Landscape {
    NodePtr rim, face, orb, ground;
    std::vector<NodePtr> scene;
};

// Sorts the leading parts by shape: a cylinder in front means rim and face, a sphere next means
// the orb, and the part after that is taken as the ground. Pieces that are absent stay null, so
// callers check rim and orb before using them. This works only while the ground is neither a
// cylinder nor a sphere.
Landscape landscape(Kind kind, std::optional<Appearance> appearance, uint32_t accent = kAccent) {
    const auto parts = partsOf(charmOf(kind, appearance, accent, kShade));
    Landscape l;
    std::size_t i = 0;
    if (kindOf(parts[i]) == GK::cylinder) {
        l.rim = parts[i++];
        l.face = parts[i++];
    }
    if (kindOf(parts[i]) == GK::sphere) l.orb = parts[i++];
    l.ground = parts[i++];
    l.scene.assign(parts.begin() + std::ptrdiff_t(i), parts.end());
    return l;
}

// The defaults are the middle balance, which centres the orb, and a sky of 80, which the expected
// orb heights below build on.
Appearance skyLook(std::optional<Detail> detail, uint8_t balance = 128, uint8_t sky = 80) {
    return look(detail, balance, sky);
}

TEST(LandscapeCharm, DiscAndOrbByDetail) {
    struct Orb {
        double x, y, radius;
        uint32_t color;
    };
    struct Case {
        std::string what;
        Kind kind;
        std::optional<Appearance> appearance;
        // Without a disc, x0, skyBase and weight are fillers that are not compared.
        std::optional<double> R;  // nothing: no disc
        double x0;
        uint32_t skyBase;
        int weight;
        std::optional<Orb> orb;
    };
    // Height of the orb above the disc's centre for the default sky of 80, about 0.241. The sky
    // byte adds up to 0.1 to 0.21, so 255 gives 0.31. The shop scenes use a fixed 0.18 instead,
    // the same for sky 0 and 255.
    const double rise = 0.21 + 0.1 * 80 / 255.0;
    const std::vector<Case> cases = {
        {"skyline", Kind::skyline, std::nullopt, 0.55, 0, 0x88C3E7, 38,
         Orb{0.195, 0.68 + 0.21, 0.106, 0xFFEDC8}},
        {"skyline/", Kind::skyline, skyLook(std::nullopt), 0.55, 0, 0x88C3E7, 18,
         Orb{0, 0.68 + rise, 0.106, 0xFFEDC8}},
        {"skyline/hill, balance 255, sky 255", Kind::skyline, skyLook(Detail::hill, 255, 255), 0.55,
         0, 0x88C3E7, 18, Orb{0.32, 0.68 + 0.31, 0.106, 0xFFEDC8}},
        {"skyline/lake, balance 0", Kind::skyline, skyLook(Detail::lake, 0), 0.55, 0, 0x88C3E7, 18,
         Orb{-0.32, 0.68 + rise, 0.106, 0xFFEDC8}},
        {"skyline/crossing", Kind::skyline, skyLook(Detail::crossing), 0.338, 0.145, 0x88C3E7, 18,
         std::nullopt},
        {"skyline/shop, sky 255", Kind::skyline, skyLook(Detail::shop, 128, 255), 0.467, 0,
         0x213B70, 18, Orb{0.16, 0.597 + 0.18, 0.106, 0xFFEDC8}},
        {"skyline/street", Kind::skyline, skyLook(Detail::street), std::nullopt, 0, 0, 0,
         std::nullopt},
        {"sunset", Kind::sunset, std::nullopt, 0.55, 0, 0xFFB881, 38,
         Orb{0.195, 0.68 + 0.21, 0.175, 0xFF5B29}},
        {"sunset/shop", Kind::sunset, skyLook(Detail::shop, 128, 0), 0.467, 0, 0xF79278, 18,
         Orb{0.16, 0.597 + 0.18, 0.145, 0xFF5B29}},
        {"sunset/crossing", Kind::sunset, skyLook(Detail::crossing), 0.338, 0.145, 0xFFB881, 18,
         std::nullopt},
        {"sunset/street", Kind::sunset, skyLook(Detail::street), std::nullopt, 0, 0, 0,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Landscape l = landscape(c.kind, c.appearance);
        // Stops the test when the disc's presence is wrong, because the checks below dereference
        // both the nodes and R.
        ASSERT_EQ(bool(l.rim), bool(c.R));
        if (c.R) {
            // The disc's lower edge stays at 0.13 whatever its radius, so a smaller disc sits
            // lower: R = 0.55 puts the centre at 0.68, and 0.467 puts it at 0.597.
            const double cy = 0.13 + *c.R;
            EXPECT_DOUBLE_EQ(shapeOf<scene::Cylinder>(l.rim).radius, *c.R);
            EXPECT_NEAR(shapeOf<scene::Cylinder>(l.face).radius, *c.R - 0.023, 1e-12);
            expectNear(l.rim->position(), {c.x0, cy, -0.2});
            expectNear(l.face->position(), {c.x0, cy, -0.19});
            EXPECT_EQ(colorOf(l.rim), charm::brass);
            // The accent weighs 38 without an appearance and 18 with one, so the sky keeps more of
            // its own base colour once a look is given.
            EXPECT_EQ(colorOf(l.face), SceneCharm::mixColor(c.skyBase, kAccent, c.weight));
            // Turned to face the front: thin along z.
            const auto box = boundsInParent(l.face);
            EXPECT_NEAR(box.max.z - box.min.z, 0.09, 1e-9);
        }
        ASSERT_EQ(bool(l.orb), bool(c.orb));
        if (c.orb) {
            expectNear(l.orb->position(), {c.orb->x, c.orb->y, -0.125}, 1e-12);
            EXPECT_DOUBLE_EQ(shapeOf<scene::Sphere>(l.orb).radius, c.orb->radius);
            EXPECT_EQ(colorOf(l.orb), c.orb->color);
            EXPECT_EQ(l.orb->scale(), (geo::Vec3d{1, 1, 0.4}));
        }
        EXPECT_EQ(colorOf(l.ground), SceneCharm::mixColor(0x316B85, kAccent, 32));
        expectNear(l.ground->position(), {0, 0.17, 0});
    }
}

// What a scene shows, by the parts only that group has.
std::vector<std::string> groupsOf(const std::vector<NodePtr>& scene) {
    // Colours that stand for one group each. Towers are missing here because their bodies take the
    // accent or the shade, so they are recognised by width instead.
    const std::map<uint32_t, std::string> marks = {
        {0x913E2E, "shops"},    {0xFF5053, "signposts"}, {0xAB4232, "village"},
        {0x171B24, "crossing"}, {0x477E66, "tram"},
    };
    std::vector<std::string> groups;
    // Adds a group once, at its first appearance, so the result also records the order in which
    // groups enter the scene.
    auto note = [&](const std::string& g) {
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    };
    for (const auto& part : scene) {
        if (kindOf(part) == GK::cone) note("hills");
        if (kindOf(part) == GK::box && shapeOf<scene::Box>(part).width == 0.144) note("towers");
        if (auto m = marks.find(colorOf(part)); m != marks.end()) note(m->second);
    }
    return groups;
}

TEST(LandscapeCharm, SceneByKindAndDetail) {
    using G = std::vector<std::string>;
    struct Case {
        Kind kind;
        std::optional<Appearance> appearance;
        G groups;
        std::size_t parts;  // 0: not counted here
    };
    // The counts are products of repeated units: five shops of 8 parts plus two signposts of 5
    // make 50, and four hills plus seven village units of 3 make 25. Scenes with towers are not
    // counted, as their size follows the accent.
    const std::vector<Case> cases = {
        {Kind::skyline, std::nullopt, {"towers"}, 0},
        {Kind::skyline, skyLook(Detail::glass), {"towers"}, 0},
        {Kind::skyline, skyLook(Detail::crossing), {"towers", "crossing"}, 0},
        {Kind::skyline, skyLook(Detail::street), {"towers", "tram"}, 0},
        {Kind::skyline, skyLook(Detail::shop), {"shops", "signposts"}, 5 * 8 + 2 * 5},
        {Kind::skyline, skyLook(Detail::hill), {"hills", "village"}, 4 + 7 * 3},
        {Kind::sunset, std::nullopt, {"hills"}, 4},
        {Kind::sunset, skyLook(Detail::crossing), {"hills"}, 4},
        {Kind::sunset, skyLook(Detail::street), {"hills"}, 4},
        {Kind::sunset, skyLook(Detail::hill), {"hills", "village"}, 4 + 7 * 3},
        {Kind::sunset, skyLook(Detail::shop), {"shops"}, 5 * 8},
    };
    for (const auto& c : cases) {
        const auto scene = landscape(c.kind, c.appearance).scene;
        const std::string what = json::encode(charmOf(c.kind, c.appearance));
        EXPECT_EQ(groupsOf(scene), c.groups) << what;
        if (c.parts) {
            EXPECT_EQ(scene.size(), c.parts) << what;
        }
    }
    // The sunset's shop row ends the scene with the last shop's right lamp.
    const auto last = landscape(Kind::sunset, skyLook(Detail::shop)).scene.back();
    EXPECT_EQ(colorOf(last), 0xED472Cu);
    expectNear(last->position(), {0.44 + 0.071, 0.429, 0.166});
}

TEST(LandscapeCharm, OnlyTheShopWindowsGlow) {
    const auto scene = landscape(Kind::skyline, skyLook(Detail::shop)).scene;
    int windows = 0;
    for (const auto& part : scene) {
        // Windows are found by their exact width. Each part is read as a box, which relies on the
        // shop scene being built of boxes throughout.
        const bool window = shapeOf<scene::Box>(part).width == 0.041;
        windows += window;
        EXPECT_EQ(emissionOf(part), window ? 0x8A4100u : 0u);
        if (window) {
            EXPECT_EQ(colorOf(part), charm::cream);
        }
    }
    // Three windows in each of the five shops.
    EXPECT_EQ(windows, 15);
    for (const auto& part : partsOf(charmOf(Kind::skyline, skyLook(std::nullopt)))) {
        EXPECT_EQ(emissionOf(part), 0u);
    }
}

TEST(LandscapeCharm, HillsAreNineSidedCones) {
    const auto scene = landscape(Kind::sunset, std::nullopt).scene;
    const double heights[] = {0.46, 0.66, 0.39, 0.3};
    const uint32_t colors[] = {0x4F708A, charm::trimDark(kShade), 0x72978D, 0x2E5152};
    for (int i = 0; i < 4; ++i) {
        const auto& cone = shapeOf<scene::Cone>(scene[std::size_t(i)]);
        EXPECT_EQ(cone.radialSegmentCount, 9);
        EXPECT_DOUBLE_EQ(cone.topRadius, 0.035);
        EXPECT_DOUBLE_EQ(cone.bottomRadius, 0.32);
        EXPECT_DOUBLE_EQ(cone.height, heights[i]);
        EXPECT_EQ(colorOf(scene[std::size_t(i)]), colors[i]);
        // A cone is placed by its centre, so half its height is added to the common base at 0.192:
        // the first hill, 0.46 high, sits at 0.422. Changing a height without this would sink or
        // lift the hill.
        EXPECT_NEAR(scene[std::size_t(i)]->position().y, heights[i] / 2 + 0.192, 1e-12);
        // The hills step forward by 0.057 from -0.076, so later ones stand in front of earlier
        // ones.
        EXPECT_NEAR(scene[std::size_t(i)]->position().z, 0.057 * i - 0.076, 1e-12);
    }
}

// Each tower's level count (its window strips), left to right; checks the strips on the way.
std::vector<int> levelsOf(const Landscape& l, uint32_t accent) {
    std::vector<int> levels;
    // G is the current tower and w its next strip. A strip is counted into levels.back(), so each
    // body has to come before its own strips; G starts at -1 because the first body raises it to
    // 0.
    int G = -1, w = 0;
    for (const auto& part : l.scene) {
        if (kindOf(part) != GK::box) continue;
        const double width = shapeOf<scene::Box>(part).width;
        if (width == 0.144) {  // a tower's body
            ++G;
            levels.push_back(0);
            w = 0;
            // Even towers are dark and stand in front, odd ones take the accent and stand behind.
            // The accent passed in must therefore be the one the landscape was built with.
            EXPECT_EQ(colorOf(part), G % 2 == 0 ? charm::trimDark(kShade) : accent) << G;
            EXPECT_NEAR(part->position().x, 0.15 * (G - 3), 1e-12);
            EXPECT_NEAR(part->position().z, G % 2 == 0 ? 0.054 : -0.013, 1e-12);
        } else if (width == 0.085) {
            // Tower and strip index are added, so the brass strips shift by one from tower to
            // tower: strips 0, 3, 6 on the first tower, 2, 5, 8 on the second.
            EXPECT_EQ(colorOf(part), (G + w) % 3 == 0 ? charm::brass : charm::cream)
                << G << " " << w;
            EXPECT_NEAR(part->position().y, 0.068 * w + 0.232, 1e-12);
            ++levels.back();
            ++w;
        }
    }
    return levels;
}

TEST(LandscapeCharm, TowerLevelsFromTheAccentBits) {
    struct Case {
        uint32_t accent;
        std::vector<int> levels;  // the tallest (index 2 without an appearance) has 10
    };
    // Tower i adds the two accent bits from 3 * i up to its own base count. For 0x000018 bits 3
    // and 4 are set, which is the value 3 for tower 1, so 6 becomes 9. The tallest ignores its
    // bits and stays at 10, above the 9 that the others can reach.
    const std::vector<Case> cases = {
        {0x000000, {3, 6, 10, 5, 3, 6, 2}}, {0xFFFFFF, {6, 9, 10, 8, 6, 9, 5}},
        {0x124924, {3, 6, 10, 5, 3, 6, 2}},  // bits 2, 5, … and 20 up are not read
        {0xE00000, {3, 6, 10, 5, 3, 6, 2}}, {0x000003, {6, 6, 10, 5, 3, 6, 2}},
        {0x0C0000, {3, 6, 10, 5, 3, 6, 5}},  // bits 18-19 for the last tower
        {0x000018, {3, 9, 10, 5, 3, 6, 2}},
    };
    for (const auto& c : cases) {
        const Landscape l = landscape(Kind::skyline, std::nullopt, c.accent);
        EXPECT_EQ(levelsOf(l, c.accent), c.levels) << std::hex << c.accent;
    }
    // With an appearance the balance picks the tallest; at accent 0 the others keep their counts.
    EXPECT_EQ(levelsOf(landscape(Kind::skyline, skyLook(std::nullopt, 0), 0), 0),
              (std::vector<int>{3, 10, 4, 5, 3, 6, 2}));
}

TEST(LandscapeCharm, BalanceChoosesTheTallestTower) {
    struct Case {
        std::optional<Appearance> appearance;
        int tallest;
    };
    // The boundaries fit bands of nine centred on 128: the offset from 128 is divided by nine,
    // rounded, limited to -2 to 2 and added to tower 3. So 132 gives 4 / 9, rounded to 0, and
    // stays on tower 3, while 133 gives 5 / 9, rounded to 1, and moves to tower 4.
    const std::vector<Case> cases = {
        {std::nullopt, 2},
        {skyLook(std::nullopt, 0), 1},
        {skyLook(std::nullopt, 123), 2},
        {skyLook(std::nullopt, 124), 3},
        {skyLook(std::nullopt, 128), 3},
        {skyLook(std::nullopt, 132), 3},
        {skyLook(std::nullopt, 133), 4},
        {skyLook(std::nullopt, 137), 4},
        {skyLook(std::nullopt, 141), 4},
        {skyLook(std::nullopt, 142), 5},
        {skyLook(std::nullopt, 255), 5},
    };
    for (const auto& c : cases) {
        const Landscape l = landscape(Kind::skyline, c.appearance);
        const std::vector<int> levels = levelsOf(l, kAccent);
        ASSERT_EQ(levels.size(), 7u);
        EXPECT_EQ(levels[std::size_t(c.tallest)], 10) << c.tallest;
        // The spire closes the scene and stands over the tallest tower: for index 2 its x is 0.15
        // * (2 - 3) = -0.15.
        const auto& spire = l.scene.back();
        EXPECT_EQ(kindOf(spire), GK::cylinder);
        expectNear(spire->position(), {0.15 * (c.tallest - 3), 0.99, 0});
    }
}

TEST(LandscapeCharm, CrossingAndTramParts) {
    const auto crossing = landscape(Kind::skyline, skyLook(Detail::crossing)).scene;
    // The last 15: road, 9 stripes, post, housing, three lights green to red bottom up.
    ASSERT_GE(crossing.size(), 15u);
    // Counted from the end, because the towers in front have a varying number of strips. The size
    // check above keeps the iterator inside the vector.
    const std::vector<NodePtr> tail(crossing.end() - 15, crossing.end());
    EXPECT_DOUBLE_EQ(shapeOf<scene::Box>(tail[0]).width, 1.146);
    for (int k = -4; k <= 4; ++k)
        expectNear(tail[std::size_t(k + 5)]->position(), {0.124 * k, 0.248, 0.192});
    const uint32_t lights[] = {0x25DB97, 0xE8AD53, 0xFF4531};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(colorOf(tail[std::size_t(12 + i)]), lights[i]);
        expectNear(tail[std::size_t(12 + i)]->position(), {0.434, 0.643 + 0.112 * i, 0.266});
    }
    const auto tram = landscape(Kind::skyline, skyLook(Detail::street)).scene;
    ASSERT_GE(tram.size(), 13u);
    // The tram's own 13 parts, again taken from the end. The five pieces at 7 to 11 are centred on
    // x = -0.122, not on the middle of the scene.
    const std::vector<NodePtr> car(tram.end() - 13, tram.end());
    expectNear(car[0]->position(), {-0.528, 0.523, 0.063});
    expectNear(car[3]->position(), {0.528, 0.823, 0.063});
    // Just over the 1.056 that lies between the x positions of car[0] and car[3].
    EXPECT_DOUBLE_EQ(shapeOf<scene::Box>(car[4]).width, 1.06);  // the wire
    EXPECT_EQ(colorOf(car[6]), charm::cream);                   // the car
    for (int k = -2; k <= 2; ++k)
        expectNear(car[std::size_t(k + 9)]->position(), {0.127 * k - 0.122, 0.426, 0.263});
    EXPECT_EQ(colorOf(car[12]), 0xDA4827u);
}

}  // namespace
}  // namespace qv

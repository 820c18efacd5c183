/*
 * Checks which topping the cone charm gets, by comparing the ordered list of part kinds with lists
 * put together from shared pieces, then checks the colours, sizes and places of chosen parts. The
 * glass detail gives a sundae, a missing appearance a swirl with a cherry, and otherwise the
 * accent decides between scoops and a swirl with a wafer. The later tests index into the same
 * layouts, so a change to a list here also shifts their indices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;
using GK = scene::Geometry::Kind;

std::vector<GK> kindsOf(const std::vector<NodePtr>& parts) {
    std::vector<GK> kinds;
    for (const auto& p : parts) kinds.push_back(kindOf(p));
    return kinds;
}

std::vector<GK> repeat(std::size_t n, GK kind) {
    return std::vector<GK>(n, kind);
}

std::vector<GK> join(std::initializer_list<std::vector<GK>> pieces) {
    std::vector<GK> all;
    for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The cone takes eight parts, so its topping starts at index 8. It must stay above the lists that
// join it, because these constants are initialised from top to bottom.
const std::vector<GK> kCone = join({{GK::mesh, GK::cone}, repeat(6, GK::cylinder)});
const std::vector<GK> kSundae = join({{GK::mesh, GK::mesh}, repeat(9, GK::sphere), {GK::cylinder}});
const std::vector<GK> kScoops = join({kCone, repeat(10, GK::sphere)});
const std::vector<GK> kSwirlCherry = join({kCone, repeat(6, GK::sphere)});
// As long as the cherry form, 14 parts; only the kind of the last part tells them apart.
const std::vector<GK> kSwirlWafer = join({kCone, repeat(5, GK::sphere), {GK::box}});

TEST(ConeCharm, ToppingByAppearanceDetailAndAccent) {
    struct Case {
        const char* what;
        SceneCharm charm;
        std::vector<GK> parts;
    };
    // 0x9B0000 and 0x9AFFFF are neighbouring values, so these two rows pin the exact step between
    // scoops and wafer. Without the cut to 24 bits, 0x01000000 would lie above that step and give
    // scoops.
    const std::vector<Case> cases = {
        {"sundae", charmOf(Kind::cone, look(Detail::glass)), kSundae},
        {"glass without appearance", charmOf(Kind::cone, std::nullopt), kSwirlCherry},
        {"no appearance, red accent", charmOf(Kind::cone, std::nullopt, 0xFF0000), kSwirlCherry},
        {"accent 0x9B0000", charmOf(Kind::cone, look(), 0x9B0000), kScoops},
        {"accent 0x9AFFFF", charmOf(Kind::cone, look(Detail::shop), 0x9AFFFF), kSwirlWafer},
        // Only the low 24 bits count: 0x01000000 is black.
        {"accent above 24 bits", charmOf(Kind::cone, look(), 0x01000000), kSwirlWafer},
    };
    for (const auto& c : cases) EXPECT_EQ(kindsOf(partsOf(c.charm)), c.parts) << c.what;
    EXPECT_EQ(kSundae.size(), 12u);
    EXPECT_EQ(kScoops.size(), 18u);
    EXPECT_EQ(kSwirlCherry.size(), 14u);
}

TEST(ConeCharm, SwirlColoursAlternateFromTheBottom) {
    const auto plain = partsOf(charmOf(Kind::cone, std::nullopt, 0xFFEDC8));
    for (int w = 0; w < 5; ++w) {
        EXPECT_EQ(colorOf(plain[8 + w]), 0xFFEDC8u);
        // Each ring is smaller than the one below: 0.277 at the bottom, 0.109 at the top. All five
        // share one colour with this accent.
        EXPECT_NEAR(shapeOf<scene::Sphere>(plain[8 + w]).radius, 0.277 - 0.042 * w, 1e-12);
        EXPECT_EQ(plain[8 + w]->scale(), (geo::Vec3d{1, 0.65, 1}));
    }
    const auto looked = partsOf(charmOf(Kind::cone, look(), 0x000000));
    for (int w = 0; w < 5; ++w) {
        // The bottom ring takes 40 percent of the accent, the next 68, and so on in turn. With
        // black, red 0x77 is 119 and becomes 71, then 38.
        EXPECT_EQ(colorOf(looked[8 + w]), SceneCharm::mixColor(0x779247, 0, w % 2 ? 68 : 40));
    }
}

TEST(ConeCharm, RingsAndBallsSitWhereTheProfilesSay) {
    const auto sundae = partsOf(charmOf(Kind::cone, look(Detail::glass)));
    // Each side of a band is two triangles, six corners, so the count is 6 * 32 * 6 = 1152.
    EXPECT_EQ(shapeOf<scene::Mesh>(sundae[0]).vertexCount(), 6u * 6 * 32);  // 6 bands of 32 sides
    EXPECT_EQ(colorOf(sundae[0]), 0x90C2C2u);
    // Two meshes come first, so the nine balls are parts 2 to 10 and the stick is 11.
    expectNear(sundae[2]->position(), {0, 0.822, 0.234});  // fruit ball 0 at the front
    EXPECT_EQ(colorOf(sundae[2]), 0x92A941u);
    EXPECT_EQ(colorOf(sundae[3]), 0xD44332u);

    const auto scoops = partsOf(charmOf(Kind::cone, look(), 0xFF0000));
    EXPECT_EQ(shapeOf<scene::Mesh>(scoops[0]).vertexCount(), 3u * 6 * 20);  // the holder
    // Parts 2 to 7 are the cone's six cylinders, widening upwards from 0.111 to 0.246.
    for (int t = 0; t < 6; ++t) {
        EXPECT_NEAR(shapeOf<scene::Cylinder>(scoops[2 + t]).radius, 0.111 + 0.027 * t, 1e-12);
    }
    expectNear(scoops[9]->position(), {0, 0.948, 0.203});  // small ball 0 at the front
    EXPECT_EQ(scoops[9]->scale(), (geo::Vec3d{1, 1.45, 1}));
    // Part 8 is the first sphere after the cone. A 14 percent share of red takes its green from
    // 218 down to 187.
    EXPECT_EQ(colorOf(scoops[8]), SceneCharm::mixColor(0xFFDA4F, 0xFF0000, 14));
}

TEST(ConeCharm, WafersSlantRight) {
    const auto sundae = partsOf(charmOf(Kind::cone, look(Detail::glass)));
    const auto& stick = sundae.back();
    // The point is the stick's upper end in its own space. An upright stick would give a
    // difference of 0 and one leaning left a negative one; more than 0.1 over a half length of
    // 0.295 needs a lean of about 20 degrees.
    EXPECT_GT(inParent(stick, {0, 0.295, 0}).x, stick->position().x + 0.1);
    const auto swirl = partsOf(charmOf(Kind::cone, look(), 0x000000));
    EXPECT_GT(inParent(swirl.back(), {0, 0.225, 0}).x, swirl.back()->position().x + 0.1);
}

}  // namespace
}  // namespace qv

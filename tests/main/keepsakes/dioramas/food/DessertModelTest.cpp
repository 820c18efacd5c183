/*
 * Builds dessert records from shared fixtures, turns each into a scene with model() and measures
 * the nodes that come back: names, materials, vertex rings and sphere positions. cone() and
 * sundae() give the two record shapes. The checks rely on the order of the children: glass, cream
 * and then one sphere per topping, or shell and then scoop. ringsOf() cuts a lathe's flat vertex
 * list into bands, so its count must match the points per ring of the part, 65 for glass and cream
 * and 129 for shell and scoop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodModelSupport.h"

namespace qv {
namespace {

using test::colorOf;
using test::finishOf;
using test::materialOf;
using test::primitive;
using test::PrintTo;
using Topping = DessertFit::Topping;
using NodePtr = std::shared_ptr<scene::Node>;

const geo::Rect bounds{{0.3, 0.1}, {0.4, 0.8}};
constexpr std::int64_t cream = 0xF5DCCA, wafer = 0xC88D55;
// Twelve widths listed from the top of the scoop down: the last, 0.7, shapes the bottom band, and
// the sixth, 1, the middle ring.
const std::vector<float> profile{0.4f,  0.7f,  0.85f, 0.95f, 1,     1,
                                 0.98f, 0.94f, 0.9f,  0.84f, 0.78f, 0.7f};

DessertFit cone(float height, std::vector<float> widths = profile) {
    return {bounds, std::move(widths), height, cream, wafer, {}};
}
// A sundae leaves the cone's fields empty or zero; a profile beside toppings would make the record
// invalid.
DessertFit sundae(std::vector<Topping> toppings) {
    return {bounds, {}, 0, cream, 0, std::move(toppings)};
}
const std::vector<Topping> threeToppings{
    {-0.2f, 0.3f, 0.09f, 0xC42332}, {0.15f, 0.2f, 0.07f, 0xF2E50E}, {0, 0.55f, 0.12f, 0x683724}};

// The rings of a lathe node: its vertices without the cap centres, `count` to a ring.
std::vector<std::vector<geo::Vec3f>> ringsOf(const scene::Node& node, std::size_t count) {
    const auto vertices = test::verticesOf(*primitive<scene::Mesh>(node));
    std::vector<std::vector<geo::Vec3f>> rings;
    // Stops when less than a full ring is left, which is how the cap centres drop out: 97 * 129 +
    // 2 vertices give 97 rings and a rest of 2. A count of zero would never end.
    for (std::size_t i = 0; i + count <= vertices.size(); i += count)
        rings.emplace_back(vertices.begin() + long(i), vertices.begin() + long(i + count));
    return rings;
}

TEST(DessertModelTest, InvalidRecordsGiveAnEmptyUnnamedNode) {
    // One fault each: eleven widths instead of twelve, a height below the lowest allowed 0.48, and
    // two toppings where three are enough.
    for (const auto& fit : {cone(1, std::vector<float>(11, 0.5f)), cone(0.4f),
                            sundae({threeToppings[0], threeToppings[1]})}) {
        ASSERT_FALSE(fit.valid());
        const auto root = fit.model();
        EXPECT_FALSE(root->name());
        EXPECT_TRUE(root->childNodes().empty());
    }
}

TEST(DessertModelTest, MaterialsAreMadeDirectlyWithoutTheHookSteps) {
    for (const auto& fit : {cone(0.8f), sundae(threeToppings)}) {
        // The root is held in a local because the part and material references below point into
        // its tree.
        const auto root = fit.model();
        EXPECT_EQ(root->name(), fit.toppings().empty() ? "cone" : "parfait");
        for (const auto& part : root->childNodes()) {
            const auto& material = materialOf(*part);
            EXPECT_FALSE(material.isDoubleSided);
            EXPECT_EQ(material.diffuse.color()->a, 1);
            EXPECT_EQ(material.emission.color()->r, 0);  // a fresh material's black
        }
        // The cream material dresses the sundae's cream or the cone's scoop.
        const auto& creamPart = *root->childNodes()[1];
        // Index 1 works for both shapes, since the glass or the shell comes first.
        EXPECT_EQ(colorOf(creamPart), cream);
        EXPECT_EQ(finishOf(materialOf(creamPart)), Finish::enamel);
    }
}

TEST(DessertModelTest, SundaeIsAGlassOfCreamWithItsToppings) {
    const auto root = sundae(threeToppings).model();
    const auto& parts = root->childNodes();
    ASSERT_EQ(parts.size(), 2u + 3);
    const auto& glass = materialOf(*parts[0]);
    EXPECT_EQ(colorOf(*parts[0]), 0xCABCA9);
    EXPECT_EQ(glass.transparency, 0.45);
    // The finish is compared at full opacity, so the 0.45 is undone on a copy and the model's own
    // material stays as it was.
    auto opaque = glass.copy();
    opaque->transparency = 1;
    EXPECT_EQ(finishOf(*opaque), Finish::glass);

    // Rings of 65 points from the back of the axis, the last repeating the first.
    const auto glassRings = ringsOf(*parts[0], 65);
    ASSERT_EQ(glassRings.size(), 8u);
    const float radii[] = {0.28f, 0.31f, 0.14f, 0.11f, 0.16f, 0.31f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(glassRings[i].front(), glassRings[i].back());
        EXPECT_NEAR(glassRings[i].front().z, -radii[i], 1e-6);
        // A ring has 64 steps, so point 16 is a quarter turn from the back and lies on the
        // negative x axis, for example at x = -0.31 in the second ring.
        EXPECT_NEAR(glassRings[i][16].x, -radii[i], 1e-6);
    }
    EXPECT_EQ(ringsOf(*parts[1], 65).size(), 5u);
    EXPECT_NEAR(ringsOf(*parts[1], 65).back().front().y, 0.5, 1e-7);

    for (std::size_t k = 0; k < 3; ++k) {
        const auto& topping = *parts[2 + k];
        EXPECT_EQ(primitive<scene::Sphere>(topping)->radius, threeToppings[k].radius);
        EXPECT_EQ(colorOf(topping), threeToppings[k].color);
        EXPECT_EQ(finishOf(materialOf(topping)), Finish::enamel);
        // The sphere sinks into the cream, whose top is at 0.5: a radius of 0.09 puts the centre
        // at 0.5403 and the lowest point at 0.4503.
        EXPECT_FLOAT_EQ(float(topping.position().y), 0.48f + 0.67f * threeToppings[k].radius);
    }
}

// A topping's place in the record and where it should end up. A greater y lies further back: y = 0
// gives a depth of 0.35, y = 1 gives -0.25.
struct ToppingCase {
    const char* name;
    float x, y;
    double distance;  // from the axis
    float zc;         // the depth before any pull
};

class SundaeToppingTest : public ::testing::TestWithParam<ToppingCase> {};

TEST_P(SundaeToppingTest, ToppingsArePulledInsideTheRim) {
    const auto& c = GetParam();
    auto toppings = threeToppings;
    // Only the place changes; the radius stays 0.07, on which the expected limit of 0.41 rests, as
    // 0.41 + 0.07 = 0.48 keeps the sphere within the glass's 0.5 rim.
    toppings[1].x = c.x, toppings[1].y = c.y;
    const auto root = sundae(toppings).model();
    // Topping 1 is child 3, after the glass, the cream and topping 0.
    const geo::Vec3d p = root->childNodes()[3]->position();
    EXPECT_NEAR(std::hypot(p.x, p.z), c.distance, 1e-6);
    // The direction is kept.
    EXPECT_NEAR(std::atan2(p.z, p.x), std::atan2(double(c.zc), double(c.x)), 1e-6);
}

// "frontEdge" would lie hypot(0.5, 0.35) = 0.61 from the axis and "farSide" 0.53, so both are
// pulled to 0.41. "topRow" at 0.27 and "middle" at 0.21 are inside already and must not move.
INSTANTIATE_TEST_SUITE_P(
    Places, SundaeToppingTest,
    ::testing::Values(ToppingCase{"frontEdge", 0.5f, 0, 0.41, 0.35f},
                      ToppingCase{"topRow", 0.1f, 1, std::hypot(0.1, 0.25), -0.25f},
                      ToppingCase{"middle", -0.2f, 0.4f, std::hypot(0.2, 0.05), 0.05f},
                      ToppingCase{"farSide", -0.5f, 0.6f, 0.41, -0.19f}),
    ::testing::PrintToStringParamName());

struct RimCase {
    const char* name;
    float height;
    bool scalloped;
};

class ConeRimTest : public ::testing::TestWithParam<RimCase> {};

TEST_P(ConeRimTest, OnlyATallScoopFlattensTheRimAndSwirls) {
    const float height = GetParam().height;
    const auto root = cone(height).model();
    ASSERT_EQ(root->childNodes().size(), 2u);
    const auto& shell = *root->childNodes()[0];
    EXPECT_EQ(colorOf(shell), wafer);
    EXPECT_EQ(finishOf(materialOf(shell)), Finish::enamel);

    const auto rings = ringsOf(shell, 129);
    ASSERT_EQ(rings.size(), 81u);
    // The tip at the axis, the rim at 1.1, scalloped seven times unless the scoop is tall.
    EXPECT_NEAR(std::hypot(rings[0][0].x, rings[0][0].z), 0.012, 1e-6);
    const auto& rim = rings.back();
    EXPECT_EQ(rim.front(), rim.back());
    // Compares by height alone, so the two iterators show how far the rim waves up and down.
    const auto [low, high] = std::minmax_element(
        rim.begin(), rim.end(), [](const geo::Vec3f& a, const geo::Vec3f& b) { return a.y < b.y; });
    if (GetParam().scalloped) {
        EXPECT_NEAR(high->y, 1.15, 1e-5);
        EXPECT_NEAR(low->y, 1.05, 1e-4);
        // The first point, at the seam, sits on a crest: 1.1 + 0.05.
        EXPECT_NEAR(rim[0].y, 1.15, 1e-6);
    } else {
        EXPECT_NEAR(high->y, 1.1, 1e-6);
        EXPECT_NEAR(low->y, 1.1, 1e-6);
    }

    // The scoop's ripple: 8 gentle lobes, or the tall swirl's deeper ones.
    const auto scoop = ringsOf(*root->childNodes()[1], 129);
    ASSERT_EQ(scoop.size(), 97u);
    // Ring 48 of 0 to 96 is halfway up, so it falls on step 6 of the twelve profile steps.
    const auto& band = scoop[48];
    // The start values lie outside the radii a scoop can have, so the first point replaces both.
    float lo = 1, hi = 0;
    for (const auto& p : band) {
        const float r = std::hypot(p.x, p.z);
        lo = std::min(lo, r), hi = std::max(hi, r);
    }
    // The middle ring (e = 6) is the full width, profile[5] = 1.
    if (GetParam().scalloped)
        EXPECT_NEAR(hi - lo, 2 * 0.018, 1e-3);
    else
        EXPECT_GT(hi - lo, 0.15);
}

// The limit itself still counts as short: 1.1 keeps the scallops and 1.11 loses them.
INSTANTIATE_TEST_SUITE_P(Heights, ConeRimTest,
                         ::testing::Values(RimCase{"short", 0.8f, true},
                                           RimCase{"exactlyTheLimit", 1.1f, true},
                                           RimCase{"justAbove", 1.11f, false},
                                           RimCase{"tallest", 2, false}),
                         ::testing::PrintToStringParamName());

TEST(DessertModelTest, ScoopRisesFromTheRimAndClosesToAPoint) {
    for (const float height : {0.48f, 1.3f, 2.0f}) {
        const auto root = cone(height).model();
        const auto& scoop = *root->childNodes()[1];
        const auto rings = ringsOf(scoop, 129);
        ASSERT_EQ(rings.size(), 97u);
        // 97 rings of 129 points, then the bottom and top centres.
        EXPECT_EQ(test::verticesOf(*primitive<scene::Mesh>(scoop)).size(), 97u * 129 + 2);
        // The scoop starts at 0.91, below even the lowest scallop at 1.05, so its bottom edge is
        // inside the shell. With this profile the cap decides the radius: 0.5 * 0.7 = 0.35 becomes
        // 0.25.
        for (const auto& p : rings.front()) {
            EXPECT_FLOAT_EQ(p.y, 0.91f);
            // The bottom band is the last profile value, halved and held to 0.25.
            EXPECT_NEAR(std::hypot(p.x, p.z), std::min(0.5f * profile[11], 0.25f), 1e-6);
        }
        for (const auto& p : rings.back()) {
            EXPECT_FLOAT_EQ(p.y, 0.91f + height);
            // The last ring keeps a tiny radius; the top centre vertex closes it.
            EXPECT_NEAR(std::hypot(p.x, p.z), 0.003, 1e-6);
        }
        for (const auto& ring : rings) {
            EXPECT_EQ(ring.front(), ring.back());
            // A full width of 1 is a radius of 0.5, which leaves ripple and swirl at most 0.05 on
            // top.
            for (const auto& p : ring) EXPECT_LE(std::hypot(p.x, p.z), 0.55f + 1e-6f);
        }
    }
}

}  // namespace
}  // namespace qv

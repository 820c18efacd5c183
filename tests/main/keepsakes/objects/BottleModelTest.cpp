/*
 * Tests the scene nodes built for bottles: the proportions of one bottle, the spacing of a row,
 * the empty result when nothing fits, and the plain cylinder made from a turned profile. The
 * proportions test fills in a Bottle record by hand and calls node() on it, which bypasses
 * fitting. The others draw into a Grid and pass its pixels and image to make() or upright(); the
 * row test also runs detail::fit itself to work out the spacing it expects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "main/keepsakes/objects/BottleDetail.h"
#include "main/keepsakes/objects/BottleModel.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/VesselGrid.h"

namespace qv {
namespace {

using BottleModel::detail::Bottle;
using test::vessel::Grid;
using Drawn = test::vessel::Bottle;

constexpr float infinity = std::numeric_limits<float>::infinity();

// The node must hold a Mesh with a vertex source, and must outlive the returned reference, which
// points into its geometry.
const scene::GeometrySource& vertices(const scene::Node& node) {
    return *node.geometry()->as<scene::Mesh>()->source(scene::Semantic::vertex);
}

// Measures from the y axis in the mesh's own coordinates; the node's position and scale are not
// applied.
float largestRadius(const scene::Node& node) {
    const auto& v = vertices(node);
    float r = 0;
    for (std::size_t i = 0; i < v.vectorCount(); ++i)
        r = std::max(r, std::hypot(v.vec3(i).x, v.vec3(i).z));
    return r;
}

// A straight bottle record of body width 20 with its cap a third as wide.
Bottle record(float length, float capShare, bool label) {
    Bottle b;
    // Image rows grow downwards, so up is (0, −1) and the base at row 145 is the low end.
    b.axis = {.base = {25, 145}, .up = {0, -1}, .radius = 8, .capTop = 133};
    b.length = length;
    b.capLength = capShare * length;
    b.capWidth = 7;
    b.body = 20;
    // With length 80 and a cap share of 0.09 this is 7.2 + 16 = 23.2, rounded to row 23.
    b.shoulder = std::round(b.capLength + 0.2f * length);
    // Rows 0 … length are both included, so a length of 80 needs 81 entries in widths and in
    // centers.
    const auto rows = std::size_t(length) + 1;
    b.widths.assign(rows, 20);
    b.centers.assign(rows, 0);
    if (label) b.label = std::pair{std::round(0.5f * length), std::round(0.7f * length)};
    b.capColor = {0.9f, 0.9f, 0.9f};
    return b;
}

const BottleSurface& plainSurface() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. One flat colour is enough, as the test that uses it looks at shapes.
    static const BottleSurface surface = [] {
        Grid grid(50, 150);
        grid.fill(0, 0, 50, 150, {90, 120, 200});
        return *BottleSurface::make(grid.image(), Mask(grid.pixels()));
    }();
    return surface;
}

TEST(BottleModelTest, BottleIsModelledWithinItsProportions) {
    struct Case {
        float length, capShare;
        bool label;
        float height, capHeight, radius;  // model height H, cap height, largest body radius
    };
    // Height is held between 2.5 and 3.5 body widths, so 60, three times the body of 20, stays as
    // it is. The cap's share is held between 0.07 and 0.11: 0.09 is kept, 0.2 drops to 0.11 and
    // 0.01 rises to 0.07. A label adds 1.2 % to the radius: 10 × 1.012 = 10.12.
    for (const Case& c : {
             Case{80, 0.09f, false, 70, 70 * 0.09f, 10},     // 4 × body: 3.5 × body high
             Case{40, 0.2f, true, 50, 50 * 0.11f, 10.12f},   // 2 × body: 2.5 × body high
             Case{60, 0.01f, true, 60, 60 * 0.07f, 10.12f},  // the label stands proud
         }) {
        SCOPED_TRACE(c.length);
        const auto node =
            record(c.length, c.capShare, c.label).node(plainSurface(), 1, infinity, 1);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->name(), "bottle");
        ASSERT_EQ(node->childNodes().size(), 2u);
        const auto& body = *node->childNodes()[0];
        const auto& cap = *node->childNodes()[1];
        EXPECT_EQ(body.name(), "body");
        EXPECT_EQ(cap.name(), "cap");
        EXPECT_EQ(vertices(body).vectorCount(), 241u * 65 + 1);  // open top
        // Two single points beyond the grid of vertices, against one for the body, because the cap
        // is closed at both ends.
        EXPECT_EQ(vertices(cap).vectorCount(), 25u * 113 + 2);
        const auto capBounds = cap.boundingBox();
        EXPECT_NEAR(capBounds.max.y, c.height, 1e-3f);
        // The cap reaches 0.01 of the height further down than its nominal size. For height 70 it
        // spans 6.3 + 0.7 = 7, from 63 to 70.
        EXPECT_NEAR(capBounds.max.y - capBounds.min.y, c.capHeight + 0.01f * c.height, 1e-3f);
        EXPECT_NEAR(largestRadius(body), c.radius, 1e-3f);
        EXPECT_NEAR(body.boundingBox().min.y, 0, 1e-6f);
    }
}

TEST(BottleModelTest, MakeStandsTheBottlesInARowCentredOnTheOrigin) {
    struct Case {
        std::string name;
        std::int64_t width;
        std::vector<Drawn> bottles;
    };
    for (const Case& c :
         {Case{"one", 50, {Drawn{}}}, Case{"two", 100, {Drawn{.x = 25}, Drawn{.x = 75}}},
          Case{
              "two of different widths", 110, {Drawn{.x = 25}, Drawn{.x = 80, .bodyWidth = 30}}}}) {
        SCOPED_TRACE(c.name);
        Grid grid(c.width, 150);
        for (const Drawn& b : c.bottles) b.draw(grid);
        const auto pixels = grid.pixels(SubjectPixels::Form::bottles);
        const auto fitted = BottleModel::detail::fit(Mask(pixels));
        ASSERT_TRUE(fitted);
        const auto model = BottleModel::make(pixels, grid.image());
        ASSERT_TRUE(model);
        EXPECT_EQ(model->name(), "bottles");
        ASSERT_EQ(model->childNodes().size(), c.bottles.size());
        float tallest = 0;
        // The whole row is scaled by its tallest bottle, which is why the model ends up 1 high and
        // the gap below is divided by the same number.
        for (const Bottle& b : *fitted) tallest = std::max(tallest, b.modelHeight());
        const auto& first = *model->childNodes().front();
        const auto& last = *model->childNodes().back();
        // Half of each body plus 1 % of the tallest height. Two bodies of 34 with a tallest height
        // of 119 give 34 + 1.19 = 35.19, or about 0.296 after scaling.
        const double gap = (fitted->front().body + fitted->back().body) / 2 + 0.01 * tallest;
        EXPECT_NEAR(last.position().x - first.position().x,
                    c.bottles.size() == 2 ? gap / tallest : 0, 1e-5);
        // The two centres lie equally far from the origin even when the widths differ, so it is
        // the centres that are balanced, not the outline. A single bottle is both first and last
        // and must stand at 0.
        EXPECT_NEAR(first.position().x + last.position().x, 0, 1e-5);
        EXPECT_NEAR(model->boundingBox().max.y, 1, 1e-5);
        for (const auto& bottle : model->childNodes()) {
            EXPECT_EQ(bottle->name(), "bottle");
            EXPECT_TRUE(bottle->childNode("body", false));
            EXPECT_TRUE(bottle->childNode("cap", false));
        }
    }
}

TEST(BottleModelTest, MakeGivesNothingWithoutAFit) {
    Grid upright(50, 150);
    // The angle is π, which turns the bottle over so that its cap is at the top, where the fit
    // does not accept it. The second grid is left empty.
    Drawn{.y = 5, .angle = std::acos(-1.0)}.draw(upright);
    EXPECT_FALSE(BottleModel::make(upright.pixels(SubjectPixels::Form::bottles), upright.image()));
    Grid tiny(10, 150);
    EXPECT_FALSE(BottleModel::make(tiny.pixels(SubjectPixels::Form::bottles), tiny.image()));
}

TEST(BottleModelTest, UprightWithEqualRadiiIsAStraightCylinderOneHigh) {
    Grid grid(40, 100);
    grid.fill(5, 0, 35, 100, {120, 60, 30});
    // There is one more radius than colours: 33 ring edges bound 32 bands. The colour 0x783C1E is
    // the strip's own {120, 60, 30}. The strip is 30 pixels wide and 100 high, so the expected
    // radius is 15 / 100 = 0.15.
    const TurnedProfile profile{.width = 40,
                                .height = 100,
                                .radii = std::vector<std::int64_t>(33, 30),
                                .colors = std::vector<std::int64_t>(32, 0x783C1E)};
    ASSERT_TRUE(profile.valid());
    const auto model = BottleModel::upright(grid.pixels(), profile, grid.image());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "bottles");
    ASSERT_EQ(model->childNodes().size(), 1u);
    const auto& body = *model->childNodes()[0];
    EXPECT_EQ(body.name(), "body");
    const auto& v = vertices(body);
    ASSERT_EQ(v.vectorCount(), 33u * 65 + 2);
    // Stops before the last two vertices, which close the ends and do not lie on the wall.
    for (std::size_t i = 0; i < 33 * 65; ++i) {
        EXPECT_NEAR(std::hypot(v.vec3(i).x, v.vec3(i).z), 0.15f, 1e-6f) << i;
    }
    const auto box = body.boundingBox();
    EXPECT_NEAR(box.min.y, 0, 1e-6);
    EXPECT_NEAR(box.max.y, 1, 1e-6);
    const auto* image = body.geometry()->firstMaterial()->diffuse.image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height(), 100);

    // One radius of 0 is enough for the profile to be refused, and upright() then returns nothing
    // although the pixels are unchanged.
    TurnedProfile invalid = profile;
    invalid.radii[3] = 0;
    EXPECT_FALSE(BottleModel::upright(grid.pixels(), invalid, grid.image()));
}

}  // namespace
}  // namespace qv

/*
 * Checks the shapes a recipe can ask for by a word and a list of numbers. A table of cases first
 * settles which operands are accepted and that build() agrees with accepts(). The tests after it
 * build one shape each into a fresh Model and inspect the resulting nodes: their geometry,
 * material, position and scale. Expected values are worked out from the operands, so a change to a
 * shape's proportions has to be matched here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main/recipes/RecipeShapes.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

using NodePtr = std::shared_ptr<scene::Node>;

struct AcceptCase {
    // PrintToStringParamName() takes the test's name from PrintTo, so this has to be unique and
    // made of letters, digits or underscores.
    const char* name;
    const char* word;
    std::vector<double> operands;
    bool accepted;
};

// Names the case in test names and failure messages.
void PrintTo(const AcceptCase& c, std::ostream* os) {
    *os << c.name;
}

class RecipeShapeAcceptTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(RecipeShapeAcceptTest, ChecksOperands) {
    const auto& c = GetParam();
    // Both entry points have to give the same verdict, since a caller may check the operands
    // without building anything.
    EXPECT_EQ(RecipeShapes::accepts(c.word, c.operands), c.accepted);
    Model model;
    EXPECT_EQ(RecipeShapes::build(c.word, model, 0x808080, c.operands), c.accepted);
    if (!c.accepted) {
        // A refused shape leaves nothing behind: the model has no child nodes, not a half-built
        // one.
        EXPECT_TRUE(model.node()->childNodes().empty());
    }
}

// Box, oval, arch, roof and spray take a fixed number of operands, while turn and plate end in
// pairs. A turn needs at least two pairs; a plate needs two leading numbers and three pairs, so 8
// operands pass while 6 and 9 don't. Sizes have to be above zero, but a turn's radius and a roof's
// curl may be negative. An arch's opening must be narrower than the arch, and a spray's count a
// whole number from 1 to 100.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RecipeShapeAcceptTest,
    ::testing::Values(
        AcceptCase{"box", "box", {0, 0, 0, 1, 1, 1, 0}, true},
        AcceptCase{"boxSixOperands", "box", {0, 0, 0, 1, 1, 1}, false},
        AcceptCase{"boxEightOperands", "box", {0, 0, 0, 1, 1, 1, 0, 0}, false},
        AcceptCase{"boxZeroWidth", "box", {0, 0, 0, 0, 1, 1, 0}, false},
        AcceptCase{"boxNegativeHeight", "box", {0, 0, 0, 1, -1, 1, 0}, false},
        AcceptCase{"boxZeroLength", "box", {0, 0, 0, 1, 1, 0, 0}, false},
        AcceptCase{"oval", "oval", {0, 0, 0, 1, 2, 3}, true},
        AcceptCase{"ovalZeroHeight", "oval", {0, 0, 0, 1, 0, 3}, false},
        AcceptCase{"ovalFiveOperands", "oval", {0, 0, 0, 1, 2}, false},
        AcceptCase{"turnTwoPoints", "turn", {0, 0, 1, 1}, true},
        AcceptCase{"turnThreePoints", "turn", {0, 0, 1, 1, 0, 2}, true},
        AcceptCase{"turnNegativeRadius", "turn", {-1, 0, 0, 1}, true},
        AcceptCase{"turnThreeOperands", "turn", {0, 0, 1}, false},
        AcceptCase{"turnFiveOperands", "turn", {0, 0, 1, 1, 2}, false},
        AcceptCase{"turnOnePoint", "turn", {0, 0}, false},
        AcceptCase{"plateTriangle", "plate", {0, 0.1, 0, 0, 1, 0, 0, 1}, true},
        AcceptCase{"plateTwoPoints", "plate", {0, 0.1, 0, 0, 1, 0}, false},
        AcceptCase{"plateNineOperands", "plate", {0, 0.1, 0, 0, 1, 0, 0, 1, 2}, false},
        AcceptCase{"plateZeroDepth", "plate", {0, 0, 0, 0, 1, 0, 0, 1}, false},
        AcceptCase{"plateCrossingItself", "plate", {0, 0.1, 0, 0, 1, 1, 1, 0, 0, 1}, true},
        AcceptCase{"arch", "arch", {1, 1, 0.2, 0.4}, true},
        AcceptCase{"archOpeningAsWide", "arch", {1, 1, 0.2, 1}, false},
        AcceptCase{"archZeroOpening", "arch", {1, 1, 0.2, 0}, false},
        AcceptCase{"archZeroDepth", "arch", {1, 1, 0, 0.4}, false},
        AcceptCase{"archThreeOperands", "arch", {1, 1, 0.2}, false},
        AcceptCase{"roofNegativeCurl", "roof", {40, 20, -5}, true},
        AcceptCase{"roofZeroRise", "roof", {40, 0, 5}, false},
        AcceptCase{"roofZeroRadius", "roof", {0, 20, 5}, false},
        AcceptCase{"roofTwoOperands", "roof", {40, 20}, false},
        AcceptCase{"sprayOneBall", "spray", {0, 0, 0, 1, 1}, true},
        AcceptCase{"sprayHundredBalls", "spray", {0, 0, 0, 1, 100}, true},
        AcceptCase{"sprayHundredAndOneBalls", "spray", {0, 0, 0, 1, 101}, false},
        AcceptCase{"sprayFractionalCount", "spray", {0, 0, 0, 1, 2.5}, false},
        AcceptCase{"sprayNoBalls", "spray", {0, 0, 0, 1, 0}, false},
        AcceptCase{"sprayZeroRadius", "spray", {0, 0, 0, 0, 5}, false},
        AcceptCase{"unknownWord", "cube", {1, 1, 1}, false}),
    ::testing::PrintToStringParamName());

// The only primitive child of a model holding one shape.
NodePtr onlyChild(const Model& model) {
    // A wrong count is reported without stopping, and at() then throws on an empty list where an
    // index would read past its end.
    EXPECT_EQ(model.node()->childNodes().size(), 1u);
    return model.node()->childNodes().at(0);
}

TEST(RecipeShapesTest, BoxChamferIsClampedToTheSmallestSide) {
    struct Case {
        double radius, expected;
    };
    // The smallest side is 0.2 and the limit 0.098, which is 0.49 of it, so a chamfer stays just
    // short of half the side. 0.02 passes unchanged, 0.3 and 1.0 are both cut to 0.098, and a
    // negative radius becomes 0.
    for (const auto& c : {Case{0.02, 0.02}, Case{0.3, 0.098}, Case{1.0, 0.098}, Case{-0.5, 0}}) {
        Model model;
        ASSERT_TRUE(RecipeShapes::build("box", model, 0x8b5a2b,
                                        std::vector{1.0, 2.0, 3.0, 0.5, 0.2, 0.9, c.radius}));
        const auto node = onlyChild(model);
        const auto* box = node->geometry()->as<scene::Box>();
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->chamferRadius, c.expected) << c.radius;
        EXPECT_EQ(box->chamferSegmentCount, 3);
        EXPECT_EQ(box->width, 0.5);
        EXPECT_EQ(box->height, 0.2);
        EXPECT_EQ(box->length, 0.9);
        EXPECT_EQ(node->position(), (geo::Vec3d{1, 2, 3}));
    }
}

TEST(RecipeShapesTest, PrimitivesGetTheStandardColourMaterial) {
    Model model;
    ASSERT_TRUE(
        RecipeShapes::build("oval", model, 0x8b5a2b, std::vector{0.0, 1.0, 0.0, 0.2, 0.3, 0.4}));
    const auto node = onlyChild(model);
    const auto& materials = node->geometry()->materials();
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0]->lightingModel, scene::LightingModel::lambert);
    // The colour is split into its bytes, 0x8b, 0x5a and 0x2b, each divided by 255.
    EXPECT_EQ(*materials[0]->diffuse.color(),
              scene::Color::sRGB(0x8b / 255.0, 0x5a / 255.0, 0x2b / 255.0));
    EXPECT_EQ(*materials[0]->emission.color(), scene::Color::sRGB(0, 0, 0));
    EXPECT_TRUE(materials[0]->isDoubleSided);
    const auto* sphere = node->geometry()->as<scene::Sphere>();
    ASSERT_NE(sphere, nullptr);
    // The sphere itself keeps radius 1 and the node's scale carries the three sizes, which are
    // therefore half-axes: this oval is 0.4 wide, not 0.2.
    EXPECT_EQ(sphere->radius, 1);
    EXPECT_EQ(sphere->segmentCount, 24);
    EXPECT_EQ(node->scale(), (geo::Vec3d{0.2, 0.3, 0.4}));
    EXPECT_EQ(node->position(), (geo::Vec3d{0, 1, 0}));
}

// The operands are pairs of radius and height: 0.5 at 0, 0.3 at 1.0 and 0 at 1.2. The last segment
// closes to a point on the axis but still counts its full 48 quads, so there are 192 triangles,
// not 144.
TEST(RecipeShapesTest, TurnIsOneFortyEightSidedRingPerProfile) {
    Model model;
    ASSERT_TRUE(
        RecipeShapes::build("turn", model, 0x334455, std::vector{0.5, 0.0, 0.3, 1.0, 0.0, 1.2}));
    const auto node = onlyChild(model);
    const auto* mesh = node->geometry()->as<scene::Mesh>();
    ASSERT_NE(mesh, nullptr);
    // Two segments of 48 quads, two triangles each.
    EXPECT_EQ(mesh->elements.at(0).triangleCount(), 2u * 48 * 2);
    const auto bounds = node->geometry()->bounds();
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->max.y, 1.2, 1e-6);
    EXPECT_NEAR(bounds->max.x, 0.5, 1e-6);
}

// The first operand is the plate's z, the second its depth, and the rest are the corners (0, 0),
// (1, 0) and (0, 2).
TEST(RecipeShapesTest, PlateExtrudesItsOutlineAtItsDepth) {
    Model model;
    ASSERT_TRUE(RecipeShapes::build("plate", model, 0x334455,
                                    std::vector{0.25, 0.5, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0}));
    const auto node = onlyChild(model);
    const auto* shape = node->geometry()->as<scene::Shape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->extrusionDepth, 0.5);
    // 0.08 is 0.16 of the depth. The same share of the deep plate's 5 would be 0.8, which is why
    // that one shows the limit.
    EXPECT_DOUBLE_EQ(shape->chamferRadius, 0.08);
    EXPECT_EQ(node->position(), (geo::Vec3d{0, 0, 0.25}));
    const auto contours = shape->path.flatten();
    ASSERT_EQ(contours.size(), 1u);
    // The outline closes by itself: the first corner isn't repeated at the end.
    EXPECT_EQ(contours[0], (std::vector<geo::Vec2d>{{0, 0}, {1, 0}, {0, 2}}));

    // A deep plate's chamfer stops at 0.65.
    Model deep;
    ASSERT_TRUE(
        RecipeShapes::build("plate", deep, 0, std::vector{0.0, 5.0, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0}));
    EXPECT_EQ(onlyChild(deep)->geometry()->as<scene::Shape>()->chamferRadius, 0.65);
}

TEST(RecipeShapesTest, ArchHasAnArchedOpeningThroughItsFoot) {
    Model model;
    ASSERT_TRUE(RecipeShapes::build("arch", model, 0x334455, std::vector{1.0, 1.0, 0.2, 0.4}));
    const auto node = onlyChild(model);
    const auto* shape = node->geometry()->as<scene::Shape>();
    ASSERT_NE(shape, nullptr);
    // 0.026 is 0.13 of the depth 0.2, a smaller share than a plate gets.
    EXPECT_DOUBLE_EQ(shape->chamferRadius, 0.026);
    EXPECT_EQ(shape->extrusionDepth, 0.2);
    EXPECT_EQ(node->position(), (geo::Vec3d{0, 0, 0}));
    const auto contours = shape->path.flatten();
    ASSERT_EQ(contours.size(), 1u);
    const auto& outline = contours[0];
    // Three points lead up to the start of the arc, 30 steps follow it, and four more finish the
    // outline. Arc point k is therefore outline[2 + k], from k = 0 at the left to k = 30 at the
    // right.
    ASSERT_EQ(outline.size(), 3u + 30 + 4);
    EXPECT_EQ(outline[0], (geo::Vec2d{-0.5, 0}));
    EXPECT_EQ(outline[1], (geo::Vec2d{-0.2, 0}));
    EXPECT_DOUBLE_EQ(outline[2].y, 0.14);
    // The crown of the opening (k = 15) at 0.78 of the height, the last arc point back at 0.14.
    EXPECT_NEAR(outline[2 + 15].x, 0, 1e-12);
    EXPECT_DOUBLE_EQ(outline[2 + 15].y, 0.78);
    EXPECT_NEAR(outline[2 + 30].x, 0.2, 1e-12);
    EXPECT_NEAR(outline[2 + 30].y, 0.14, 1e-12);
    // The top is narrower than the foot: its corners are at ±0.41, while the foot starts at -0.5.
    EXPECT_EQ(outline[35], (geo::Vec2d{0.41, 1}));
    EXPECT_EQ(outline[36], (geo::Vec2d{-0.41, 1}));
}

TEST(RecipeShapesTest, RoofIsFourRibbedFaces) {
    Model model;
    ASSERT_TRUE(RecipeShapes::build("roof", model, 0x404D60, std::vector{40.0, 20.0, 6.0}));
    // Each face is one child node that holds its own parts. The assertion also guards the index
    // below.
    ASSERT_EQ(model.node()->childNodes().size(), 4u);
    // 36 tile rows per face: an ornament on every third row.
    std::size_t ornaments = 0;
    // Ornaments are told from a face's other parts by being spheres of radius 0.55. Only the first
    // face is counted, and 36 / 3 gives 12.
    for (const auto& n : model.node()->childNodes()[0]->childNodes())
        if (const auto* s = n->geometry()->as<scene::Sphere>(); s && s->radius == 0.55) ++ornaments;
    EXPECT_EQ(ornaments, 12u);
}

TEST(RecipeShapesTest, SprayBallsFollowTheSpiral) {
    Model one;
    ASSERT_TRUE(RecipeShapes::build("spray", one, 0x6B803F, std::vector{1.0, 2.0, 3.0, 2.0, 1.0}));
    const auto ball = onlyChild(one);
    // Ball 0 has angle and fraction 0, so only the constants remain, times the spray's radius 2:
    // the ball's radius is (0.32 + 0.09) × 2 = 0.82, and it sits 0.5 × 2 = 1 above the given
    // centre, at y = 3.
    EXPECT_DOUBLE_EQ(ball->geometry()->as<scene::Sphere>()->radius, 0.41 * 2);
    EXPECT_EQ(ball->geometry()->as<scene::Sphere>()->segmentCount, 12);
    EXPECT_EQ(ball->position(), (geo::Vec3d{1, 3, 3}));
    EXPECT_EQ(ball->scale(), (geo::Vec3d{1, 0.77, 1}));

    Model many;
    ASSERT_TRUE(
        RecipeShapes::build("spray", many, 0x6B803F, std::vector{0.0, 0.0, 0.0, 1.0, 40.0}));
    ASSERT_EQ(many.node()->childNodes().size(), 40u);
    const auto& last = many.node()->childNodes()[39];
    // Ball i is turned by 2.39996 × i radians, and its fraction is i / count, so the last of 40
    // gets 39 / 40 = 0.975 and never quite 1. The distance from the axis grows with the square
    // root of the fraction while the height falls, from 0.5 to about 0 here, give or take the 0.12
    // ripple.
    const double a = 2.39996 * 39, f = 39.0 / 40;
    EXPECT_DOUBLE_EQ(last->position().x, std::sqrt(f) * std::cos(a));
    EXPECT_DOUBLE_EQ(last->position().y, 0.5 - 0.52 * f + 0.12 * std::sin(3 * a));
    EXPECT_DOUBLE_EQ(last->geometry()->as<scene::Sphere>()->radius, 0.32 + 0.09 * std::cos(4 * a));
}

}  // namespace
}  // namespace qv

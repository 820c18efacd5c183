/*
 * Checks the telescope model by building records into node trees and looking parts up by their
 * exact sizes. The parameterised test follows the post's height H and radius r from the record
 * through the pedestal, plates, collars and head. The plain tests pin the order of the root's and
 * the head's children, the lenses and glints inside the two barrels, and which parts take the
 * record's paint. Sizes serve as the parts' identity here, so changing a dimension in the builder
 * makes a lookup come back empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::boxes;
using test::colorOf;
using test::cylinders;
using test::Fields;
using test::finishOf;
using test::materialOf;
using test::primitives;
using test::spheres;
using test::Structure;

constexpr double pi = std::numbers::pi;

// A record and the post expected from it. The structure is left out of the rows, as the test sets
// it for each of them.
struct PostCase {
    const char* name;
    Fields fields;
    // Both shapes of record fit H = 0.44 + 0.28 s, where s is the rise or, without one, the height
    // of the bounds over their width. Rise 1 gives 0.72 and rise 0.04 gives 0.4512. The radius r
    // is 0.091 with a rise and 0.12 without.
    double H, r;
};

class StreetBinocularsTest : public ::testing::TestWithParam<PostCase> {};

TEST_P(StreetBinocularsTest, PostFollowsRiseOrTheRegionsShape) {
    const PostCase& c = GetParam();
    // A copy, since the parameter is const and the structure still has to be filled in.
    auto fields = c.fields;
    fields.structure = Structure::telescope;
    const auto root = fields.fit().model();
    const double H = c.H, r = c.r;

    // The turned pedestal is one mesh in the root, up to the post's cap.
    const auto meshes = primitives<scene::Mesh>(root);
    ASSERT_EQ(meshes.size(), 3u);  // the pedestal and two barrel shells
    // The pedestal comes first because it hangs directly in the root ahead of the head, whose
    // barrels hold the two shells.
    const auto& pedestal = meshes[0];
    EXPECT_EQ(pedestal->parent(), root);
    const auto bounds = *pedestal->geometry()->bounds();
    // Mesh coordinates are stored as floats, hence the wider tolerance than for node positions,
    // which are doubles.
    EXPECT_NEAR(bounds.max.y, H + 0.03, 1e-6);
    EXPECT_NEAR(bounds.min.y, 0, 1e-12);
    // The foot's reach stays 0.32 whatever the post's radius, so a thicker post does not widen the
    // base.
    EXPECT_NEAR(bounds.max.x, 0.32, 1e-6);

    // These plates sit on opposite sides of the post and move with its radius: at r = 0.091 this
    // one lies at z = 0.087 and the next at -0.081. Using at(0) makes a part that is not found
    // throw instead of reading past the end.
    EXPECT_NEAR(boxes(root, 0.138, 0.192, 0.035).at(0)->position().z, r - 0.004, 1e-12);
    EXPECT_NEAR(boxes(root, 0.143, 0.242, 0.056).at(0)->position().z, 0.01 - r, 1e-12);
    EXPECT_NEAR(boxes(root, 0.119, 0.213, 0.018).at(0)->position().y, H - 0.22, 1e-12);
    const auto knob = cylinders(root, 0.037, 0.028);
    ASSERT_EQ(knob.size(), 1u);
    EXPECT_NEAR(knob[0]->position().y, H - 0.238, 1e-12);
    EXPECT_NEAR(knob[0]->position().z, r + 0.023, 1e-12);
    // The collars are found by a radius 0.009 wider than the post, so the lookup itself checks
    // that they follow r: 0.1 for a post of 0.091.
    const auto collars = cylinders(root, r + 0.009, 0.022);
    ASSERT_EQ(collars.size(), 3u);
    EXPECT_NEAR(collars[1]->position().y, H - 0.07, 1e-12);
    EXPECT_NEAR(collars[2]->position().y, H, 1e-12);

    // The head carries the tilt; the yoke stays upright.
    const auto body = boxes(root, 0.33, 0.16, 0.22);
    ASSERT_EQ(body.size(), 1u);
    // The head is a grouping node without a size to search by, so it is reached through the body
    // box it carries.
    const auto head = body[0]->parent();
    EXPECT_EQ(head->parent(), root);
    EXPECT_NEAR(head->position().y, H + 0.23, 1e-12);
    EXPECT_EQ(head->eulerAngles(), (geo::Vec3d{0.27, 0, 0}));
    for (const auto& arm : boxes(root, 0.052, 0.21, 0.13)) {
        EXPECT_EQ(arm->parent(), root);
        EXPECT_EQ(arm->eulerAngles(), (geo::Vec3d{0, 0, 0}));
        EXPECT_NEAR(arm->position().y, H + 0.15, 1e-12);
    }

    // Nothing stands below the floor, and no plates.
    EXPECT_GE(root->boundingBox().min.y, -1e-12);
    EXPECT_TRUE(boxes(root, 1.3, 0.072, 0.94).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Posts, StreetBinocularsTest,
    ::testing::Values(PostCase{"rise1", {.rise = 1}, 0.72, 0.091},
                      PostCase{"squareRegion", {.bounds = {{0, 0}, {0.5, 0.5}}}, 0.72, 0.12},
                      PostCase{"lowestRise", {.rise = 0.04}, 0.4512, 0.091},
                      PostCase{"highestRise", {.rise = 4}, 1.56, 0.091},
                      // Valid bounds allow a shape of 25: the post is built as tall as that.
                      PostCase{"tallestRegion", {.bounds = {{0, 0}, {0.04, 1}}}, 7.44, 0.12},
                      PostCase{"wideRegion", {.bounds = {{0, 0.5}, {1, 0.04}}}, 0.4512, 0.12}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share this name with the parameterised class, since the instantiated runs are
// listed under the prefix "Posts/". It doesn't use the class and gets no parameter.
TEST(StreetBinocularsTest, EachSideIsBuiltWholeLeftFirst) {
    const auto root = Fields{.structure = Structure::telescope, .rise = 1}.fit().model();
    const auto& parts = root->childNodes();
    // Pedestal, 8 bolts, rows 3 to 9 (9 parts), 3 collars, the yoke base, the head, then three
    // yoke parts a side.
    ASSERT_EQ(parts.size(), 1u + 8 + 9 + 3 + 1 + 1 + 6);
    // The head's index is the sum of what precedes it: 1 + 8 + 9 + 3 + 1 = 22. The yoke parts then
    // fill 23 to 25 on the left and 26 to 28 on the right.
    const auto head = parts[22];
    EXPECT_EQ(head->childNodes().size(), 1u + 1 + 3 + 2);
    for (int side = 0; side < 2; ++side) {
        // Mirrors the x positions: the left side is built first and has negative x.
        const double m = side == 0 ? -1 : 1;
        const auto& arm = parts[23 + std::size_t(3 * side)];
        EXPECT_NEAR(arm->position().x, 0.243 * m, 1e-12);
        const auto& pivot = parts[24 + std::size_t(3 * side)];
        EXPECT_NEAR(pivot->position().x, 0.245 * m, 1e-12);
        // A quarter turn about z lays the cylinder's axis, which is y by default, along x.
        EXPECT_EQ(pivot->eulerAngles(), (geo::Vec3d{0, 0, pi / 2}));
        EXPECT_NEAR(parts[25 + std::size_t(3 * side)]->position().x, 0.289 * m, 1e-12);

        // Five children of the head come before the barrels, so these are at indices 5 and 6.
        const auto& barrel = head->childNodes()[5 + std::size_t(side)];
        EXPECT_EQ(barrel->position(), (geo::Vec3d{0.116 * m, 0, 0}));
        // The quarter turn about x carries the barrel's +y to the head's +z. Ends at negative y
        // therefore face away from the viewer once built.
        EXPECT_EQ(barrel->eulerAngles(), (geo::Vec3d{pi / 2, 0, 0}));
        // Shell, band, cup, then four parts at each end.
        EXPECT_EQ(barrel->childNodes().size(), 3u + 8);
    }
    // The sighting tube and its bands lie along the head's z.
    const auto tube = cylinders(root, 0.057, 0.104);
    ASSERT_EQ(tube.size(), 1u);
    EXPECT_EQ(tube[0]->parent(), head);
    EXPECT_EQ(tube[0]->eulerAngles(), (geo::Vec3d{pi / 2, 0, 0}));
    EXPECT_EQ(primitives<scene::Torus>(head).size(), 3u + 4);
}

TEST(StreetBinocularsTest, ObjectivesAreLargerThanEyepiecesAndAllLensesFlat) {
    const auto root = Fields{.structure = Structure::telescope}.fit().model();
    // A lens sphere has 0.7 times the size of its end, so 0.104 gives a radius of 0.0728 and 0.068
    // gives 0.0476. The two kinds can thus be told apart by radius.
    const auto objectives = spheres(root, 0.7 * 0.104);
    const auto eyepieces = spheres(root, 0.7 * 0.068);
    ASSERT_EQ(objectives.size(), 2u);
    ASSERT_EQ(eyepieces.size(), 2u);
    for (const auto& lens : {objectives[0], objectives[1], eyepieces[0], eyepieces[1]}) {
        // Squashing y alone flattens the sphere along the barrel's axis and leaves its round
        // outline, so the 0.0728 lens is about 0.021 deep from its centre.
        EXPECT_EQ(lens->scale(), (geo::Vec3d{1, 0.29, 1}));
        EXPECT_EQ(finishOf(materialOf(*lens)), Finish::glass);
    }
    // These positions are in the barrel's own frame, where the objective end is negative y and the
    // eyepiece end positive.
    EXPECT_NEAR(objectives[0]->position().y, -0.289 - 0.027, 1e-12);
    EXPECT_NEAR(eyepieces[0]->position().y, 0.214 + 0.027, 1e-12);
    // The glints follow the sign of their end.
    const auto big = spheres(root, 0.0104), small = spheres(root, 0.0068);
    ASSERT_EQ(big.size(), 2u);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(big[0]->position(),
              (geo::Vec3d{-0.28 * 0.104, -0.289 - 0.027 - 0.01664, -0.3 * 0.104}));
    EXPECT_EQ(small[0]->position(),
              (geo::Vec3d{-0.28 * 0.068, 0.214 + 0.027 + 0.01088, -0.3 * 0.068}));
    // The objectives point away from the viewer.
    const geo::Vec3d objective =
        objectives[0]->parent()->convertPosition(objectives[0]->position(), root.get());
    const geo::Vec3d eyepiece =
        eyepieces[0]->parent()->convertPosition(eyepieces[0]->position(), root.get());
    // Both points were brought into the root's frame first, so the comparison covers the barrel's
    // quarter turn and the head's tilt together, which the local y values can't show.
    EXPECT_LT(objective.z, eyepiece.z);
}

TEST(StreetBinocularsTest, PaintedPartsTakeThePaintsFinish) {
    const auto root =
        Fields{.structure = Structure::telescope, .paint = 0xD6A95C, .rise = 1}.fit().model();
    const auto pedestal = primitives<scene::Mesh>(root).at(0);
    EXPECT_EQ(colorOf(*pedestal), 0xD6A95C);
    // The finish is chosen from the paint, and this colour gives brass. The pedestal, the yoke
    // arms and the yoke base share it.
    EXPECT_EQ(finishOf(materialOf(*pedestal)), Finish::brass);
    for (const auto& n : boxes(root, 0.052, 0.21, 0.13)) {
        EXPECT_EQ(finishOf(materialOf(*n)), Finish::brass);
    }
    EXPECT_EQ(finishOf(materialOf(*boxes(root, 0.54, 0.075, 0.14).at(0))), Finish::brass);
    const auto shells = primitives<scene::Mesh>(root);
    // The barrel shells follow the pedestal in tree order and keep their own cream colour and
    // enamel, whatever the paint.
    EXPECT_EQ(colorOf(*shells.at(1)), 0xF3E7D3);
    EXPECT_EQ(finishOf(materialOf(*shells[1])), Finish::enamel);
}

}  // namespace
}  // namespace qv

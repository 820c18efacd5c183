/*
 * Checks a can model in three steps that build on each other: a pixel grid is judged by its
 * outline alone, then by outline and labels together, and finally turned into a scene node. Solid
 * rectangles serve as subjects, so height over width decides unless a test clears pixels first.
 * The last step judges the outline again and can return nothing.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/keepsakes/objects/CanModel.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/VesselGrid.h"

namespace qv {
namespace {

using test::vessel::Grid;

Grid solid(std::int64_t width, std::int64_t height) {
    Grid grid(width, height);
    grid.fill(0, 0, width, height, {200, 30, 30});
    return grid;
}

TEST(CanModelTest, FitsCansOfTheRightProportions) {
    struct Case {
        std::int64_t width, height;
        bool fits;
    };
    // The ratio is height over width, and both bounds, 1.15 and 2.65, are included. The 13 × 30
    // grid has a good ratio of 2.31, so its width alone turns it down.
    for (const Case& c : {Case{20, 23, true},                           // 1.15
                          Case{20, 53, true},                           // 2.65
                          Case{67, 77, false},                          // 1.149
                          Case{20, 54, false},                          // 2.7
                          Case{60, 120, true}, Case{13, 30, false}}) {  // too narrow to model
        EXPECT_EQ(CanModel::fits(solid(c.width, c.height).pixels()), c.fits)
            << c.width << " × " << c.height;
    }
}

TEST(CanModelTest, EachTestedRowIsAtLeast90PercentSubject) {
    // Rows (i · 40) / 10 = 4, 8, … 36 are tested; 18 of 20 pixels is exactly 90 %.
    struct Case {
        std::int64_t row, opaque;
        bool fits;
    };
    for (const Case& c :
         {Case{4, 18, true}, Case{4, 17, false}, Case{36, 17, false}, Case{5, 0, true}}) {
        Grid grid = solid(20, 40);
        // Keeps the left c.opaque pixels of one row and clears the rest: 17 left is 85 % and
        // fails. Row 5 is emptied completely yet still fits, because it lies between the tested
        // rows 4 and 8.
        for (std::int64_t x = c.opaque; x < 20; ++x) grid.clear(x, c.row);
        EXPECT_EQ(CanModel::fits(grid.pixels()), c.fits) << c.row << ": " << c.opaque;
    }
}

TEST(CanModelTest, RecognizesCanLabelsOnACanShape) {
    using Labels = std::set<std::string, std::less<>>;
    struct Case {
        Labels labels;
        bool can;
    };
    const auto pixels = solid(60, 120).pixels();
    // "container" or "drink" alone is not enough, but the pair is; "soda", "tin_can" and "can"
    // each suffice by themselves.
    for (const Case& c :
         {Case{{"container"}, false}, Case{{"container", "drink"}, true}, Case{{"soda"}, true},
          Case{{"tin_can"}, true}, Case{{"can"}, true}, Case{{"drink"}, false}, Case{{}, false}}) {
        EXPECT_EQ(CanModel::recognizes(pixels, c.labels), c.can) << c.labels.size();
    }
    // A ratio of 1 is out of range, so even the plainest label cannot override the shape.
    EXPECT_FALSE(CanModel::recognizes(solid(60, 60).pixels(), {"can"}));
}

TEST(CanModelTest, CanIsOneHighWithThePhotosProportions) {
    const Grid grid = solid(60, 120);  // r = 0.25
    const auto can = CanModel::make(grid.pixels(SubjectPixels::Form::can), grid.image());
    ASSERT_TRUE(can);
    EXPECT_EQ(can->name(), "can");
    ASSERT_EQ(can->childNodes().size(), 4u);
    const auto box = can->boundingBox();
    EXPECT_NEAR(box.min.y, 0, 1e-6);
    EXPECT_NEAR(box.max.y, 1, 1e-6);
    EXPECT_NEAR(box.max.x - box.min.x, 0.5, 1e-3);

    // The body carries the label; the rims and the lid are bare aluminium.
    const auto& body = *can->childNodes()[0];
    EXPECT_EQ(body.name(), "body");
    const auto* bodyMesh = body.geometry()->as<scene::Mesh>();
    EXPECT_TRUE(bodyMesh->source(scene::Semantic::texcoord));
    const auto& printed = *body.geometry()->firstMaterial();
    ASSERT_TRUE(printed.diffuse.image());
    EXPECT_EQ(printed.diffuse.intensity, 0.86);
    EXPECT_TRUE(printed.emission.image());
    for (std::size_t i : {1, 2}) {
        const auto& part = *can->childNodes()[i];
        EXPECT_FALSE(part.name());
        EXPECT_FALSE(part.geometry()->as<scene::Mesh>()->source(scene::Semantic::texcoord));
        EXPECT_EQ(*part.geometry()->firstMaterial()->diffuse.color(),
                  scene::Color::genericGray(0.81));
    }

    const auto& tab = *can->childNodes()[3];
    EXPECT_EQ(tab.position(), (geo::Vec3d{0, 0.989, 0}));
    const auto* tabBox = tab.geometry()->as<scene::Box>();
    ASSERT_NE(tabBox, nullptr);
    // Width and length follow r and come to 0.115 and 0.1875; thickness and chamfer are fixed
    // numbers.
    EXPECT_NEAR(tabBox->width, 0.46 * 0.25, 1e-7);
    EXPECT_NEAR(tabBox->length, 0.75 * 0.25, 1e-7);
    EXPECT_EQ(tabBox->height, 0.009);
    EXPECT_EQ(tabBox->chamferRadius, 0.004);
    EXPECT_EQ(*tab.geometry()->firstMaterial()->diffuse.color(), scene::Color::genericGray(0.59));

    // make tests the shape itself: the square grid gives no node although the image passed with it
    // is usable.
    EXPECT_FALSE(CanModel::make(solid(60, 60).pixels(SubjectPixels::Form::can), grid.image()));
}

}  // namespace
}  // namespace qv

/*
 * Checks how a dish is classed as plate or bowl and how its mesh is built, using small drawn grids
 * in place of photos. The helpers form a chain, since the outline is needed to sample the rim
 * colour and both lead to the shape; the tests call them in that order and then compare the result
 * with the finished model. The expected ring and triangle counts fix the mesh layout that the
 * vertex indices rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "main/keepsakes/objects/DishDetail.h"
#include "main/keepsakes/objects/DishModel.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/VesselGrid.h"

namespace qv {
namespace {

using DishModel::detail::outline;
using DishModel::detail::rimColor;
using DishModel::detail::shape;
using Form = SubjectPixels::Form;
using test::vessel::Grid;
using test::vessel::Rgb;

// Glaze is a neutral light grey and food a dark red, so they differ in both brightness and colour.
constexpr Rgb glaze{230, 230, 230};
constexpr Rgb food{150, 30, 30};

// Centre and radius are fractions of the grid, so on a grid that is not square the disc becomes an
// ellipse: r = 0.2 on 120 × 60 reaches 24 pixels sideways and 12 up. Pixels are tested at their
// centres, hence the 0.5.
void disc(Grid& grid, double cx, double cy, double r, Rgb color) {
    for (std::int64_t y = 0; y < grid.height; ++y) {
        for (std::int64_t x = 0; x < grid.width; ++x) {
            const double dx = (x + 0.5) / grid.width - cx, dy = (y + 0.5) / grid.height - cy;
            if (dx * dx + dy * dy < r * r) grid.set(x, y, color);
        }
    }
}

// A glazed dish seen from above with food in its middle, `width` × `height`.
Grid fromAbove(std::int64_t width, std::int64_t height) {
    // The food stays within 0.2 of the middle, which leaves the rim as plain glaze for the colour
    // sampling.
    Grid grid(width, height);
    grid.fill(0, 0, width, height, glaze);
    disc(grid, 0.5, 0.5, 0.2, food);
    return grid;
}

// A bowl seen from the side: food over the far inner wall, glaze on the near outer wall.
Grid farWall() {
    Grid grid(60, 60);
    grid.fill(0, 0, 60, 60, glaze);
    grid.fill(12, 6, 48, 24, food);
    return grid;
}

TEST(DishShapeTest, PlateOrBowlByFormFlagAndCues) {
    struct Case {
        std::string name;
        Grid grid;
        Form form;
        std::optional<bool> deepBowl;
        bool deep;
        double depth, rim;
    };
    // Depth follows 0.55 · height / width, held between 0.31 and 0.5: a square grid gives 0.55 and
    // is lowered, 0.7 gives 0.385, and 0.5 gives 0.275 and is raised. The flag outweighs the cues
    // for a round dish, so even an empty grid becomes a bowl, but a rectangular dish stays
    // shallow.
    const std::vector<Case> cases{
        {"seen from above", fromAbove(60, 60), Form::roundDish, std::nullopt, true, 0.5, 0.36},
        {"far wall", farWall(), Form::roundDish, std::nullopt, true, 0.5, 0.36},
        {"told shallow", fromAbove(60, 60), Form::roundDish, false, false, 0.5, 0.14},
        {"told deep", Grid(60, 60), Form::roundDish, true, true, 0.5, 0.36},
        {"rectangular, told deep", fromAbove(60, 60), Form::rectangularDish, true, false, 0.5,
         0.16},
        {"twice as wide", fromAbove(120, 60), Form::roundDish, std::nullopt, false, 0.31, 0.14},
        {"aD 0.7", fromAbove(100, 70), Form::roundDish, std::nullopt, false, 0.385, 0.14},
        {"plain glaze",
         [] {
             Grid g(60, 60);
             g.fill(0, 0, 60, 60, glaze);
             return g;
         }(),
         Form::roundDish, std::nullopt, false, 0.5, 0.14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pixels = c.grid.pixels(c.form, c.deepBowl);
        const auto s = shape(pixels, rimColor(pixels, outline(pixels)));
        EXPECT_EQ(s.deep, c.deep);
        // Depth is computed and gets a tolerance, while the values below are picked constants and
        // must match exactly.
        EXPECT_NEAR(s.depth, c.depth, 1e-12);
        EXPECT_EQ(s.rim, c.rim);
        EXPECT_EQ(s.tilt, c.deep ? 0.98 : 0.86);
        EXPECT_EQ(s.textureScale, c.deep ? 0.465 : 0.48);
        EXPECT_EQ(s.footShare, c.deep ? 0.42 : 0.72);
        const auto model = DishModel::make(pixels, c.grid.image());
        ASSERT_TRUE(model);
        EXPECT_EQ(model->name(), c.deep ? "bowl" : "plate");
    }
}

TEST(DishShapeTest, OutlineIsACircleOrARoundedSquare) {
    const auto round = outline(Grid(20, 20).pixels(Form::roundDish));
    const auto square = outline(Grid(20, 20).pixels(Form::rectangularDish));
    for (std::size_t k : {0, 16, 32, 80}) EXPECT_NEAR(geo::length(round[k]), 1, 1e-12);
    EXPECT_NEAR(geo::length(square[0]), 1, 1e-12);
    EXPECT_NEAR(geo::length(square[32]), 1, 1e-12);
    // The square is a superellipse of power 8. At 45° both coordinates are 2^(−1/8), so the length
    // is √2 · 2^(−1/8) = 8^(1/8), about 1.297.
    EXPECT_NEAR(geo::length(square[16]), std::pow(8.0, 1.0 / 8), 1e-12);  // 45°
}

TEST(DishShapeTest, RimColorIsTheUpperMedianOrGrey) {
    // 64 rim samples fall on each half: the upper median takes the lighter one.
    Grid halves(60, 60);
    halves.fill(0, 0, 30, 60, {100, 100, 100});
    halves.fill(30, 0, 60, 60, {200, 200, 200});
    const auto pixels = halves.pixels(Form::roundDish);
    // Of 128 sorted samples the one at index 64 is taken, the first of the lighter half, so 200
    // and not 100 or their mean.
    EXPECT_NEAR(rimColor(pixels, outline(pixels)).x, 200.0f / 255.0f, 1e-6f);

    // Nothing opaque on the rim ring: grey glaze, gold lines and a foot 0.66 times as dark.
    Grid small(60, 60);
    disc(small, 0.5, 0.5, 0.3, food);
    const auto model = DishModel::make(small.pixels(Form::roundDish), small.image());
    const auto& materials = model->geometry()->materials();
    ASSERT_EQ(materials.size(), 4u);
    EXPECT_EQ(materials[0]->diffuse.image()->width(), 60);
    EXPECT_EQ(*materials[1]->diffuse.color(), scene::Color::sRGB(0.91f, 0.91f, 0.91f));
    EXPECT_EQ(*materials[2]->diffuse.color(),
              scene::Color::sRGB(220.0 / 255.0, 163.0 / 255.0, 84.0 / 255.0));
    // The product is formed in float and then widened, about 0.6006, because the colours are
    // compared exactly.
    const double dark = double(0.91f * 0.66f);
    EXPECT_EQ(*materials[3]->diffuse.color(), scene::Color::sRGB(dark, dark, dark));
}

TEST(DishModelTest, OneMeshOf73RingsInFourLists) {
    for (const Form form : {Form::roundDish, Form::rectangularDish}) {
        const Grid grid = fromAbove(80, 60);
        const auto pixels = grid.pixels(form);
        const auto model = DishModel::make(pixels, grid.image());
        const auto& mesh = *model->geometry()->as<scene::Mesh>();
        ASSERT_EQ(mesh.vertexCount(), 73u * 128);
        ASSERT_EQ(mesh.elements.size(), 4u);
        // The 73 rings leave 72 gaps, split 48 + 19 + 3 + 2 among the photo, glaze, gold and foot
        // materials. A ring of 128 vertices closes on itself without a doubled seam, so a gap
        // holds 128 quads or 256 triangles.
        const std::vector<std::size_t> bands{48, 19, 3, 2};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(mesh.elements[i].triangleCount(), bands[i] * 256) << i;
        }
        // The well's outermost ring lies on the rim's inner height whatever the food, once the
        // dish plane's tilt is undone.
        const auto s = shape(pixels, rimColor(pixels, outline(pixels)));
        const auto& v = *mesh.source(scene::Semantic::vertex);
        for (std::size_t i = 48 * 128; i < 49 * 128; ++i) {
            const geo::Vec3f p = v.vec3(i);
            // Projecting onto (sin tilt, cos tilt) in y and z recovers the height above the dish's
            // own plane. Ring 48 ends the well, and a height that varied with the food would break
            // its join to the rim.
            EXPECT_NEAR(p.y * std::sin(s.tilt) + p.z * std::cos(s.tilt), s.rim - 0.023, 1e-5);
        }
        // The well's centre bulges above it by the food's bump and relief.
        const geo::Vec3f centre = v.vec3(0);
        EXPECT_GT(centre.y * std::sin(s.tilt) + centre.z * std::cos(s.tilt), s.rim - 0.023 + 0.012);
        const auto& normals = *mesh.source(scene::Semantic::normal);
        for (std::size_t i = 0; i < normals.vectorCount(); ++i) {
            // Stops at the first bad normal, as there are 9344 of them.
            ASSERT_NEAR(geo::length(normals.vec3(i)), 1, 1e-5) << i;
        }
    }
}

TEST(DishModelTest, InvalidGridGivesNoModel) {
    const Grid grid(10, 60);
    // The image comes from a grid that works elsewhere, so the refusal must come from the
    // 10-pixel-wide grid.
    EXPECT_FALSE(DishModel::make(grid.pixels(Form::roundDish), fromAbove(60, 60).image()));
}

}  // namespace
}  // namespace qv

/*
 * Checks how a dish drawn as a cut-out of a photo becomes a Sculpture. dishOf places the drawing
 * in the photo, lifts its pixel grid and hands cut-out, grid and choice to Sculptor::dish. The
 * tests then read the result's Cutout origin, whose pixels hold the finished dish grid and whose
 * texture holds the cut-out.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "main/analysis/Sculptor.h"
#include "tests/main/analysis/ShapeVision.h"

namespace qv {
namespace {

using test::cutoutOf;
using Pixel = std::array<std::uint8_t, 4>;

// Spans 0.2 to 0.2 + 0.5 = 0.7 of the photo on both axes, so its centre is 0.45; the clicks below
// are chosen against these limits.
const geo::Rect inside{{0.2, 0.2}, {0.5, 0.5}};

// Empty both when no grid can be lifted and when no dish is made, so a refused click means
// something only beside a click accepted on the same drawing.
std::optional<Sculpture> dishOf(const SubjectPixels& drawn, const SubjectChoice& choice,
                                std::optional<bool> soup = std::nullopt,
                                geo::Rect bounds = inside) {
    const auto cutout = cutoutOf(drawn, bounds);
    const auto grid = SubjectLifter::grid(cutout.image);
    if (!grid) return std::nullopt;
    return Sculptor::dish(cutout, grid->pixels, grid->box, choice, nullptr, false, soup);
}

// Rows follow each other, four bytes a pixel; x and y must lie inside the grid, as nothing checks
// them.
Pixel at(const SubjectPixels& grid, std::int64_t x, std::int64_t y) {
    const std::uint8_t* p = grid.rgba.data() + 4 * (y * grid.width + x);
    return {p[0], p[1], p[2], p[3]};
}

TEST(DishCutoutTest, ClickMustFallOnTheDish) {
    const SubjectPixels plate = test::plate(120, 90);
    EXPECT_TRUE(dishOf(plate, SubjectChoice::subject({0.45, 0.45})));
    // Outside the cut-out's kept part: a point outside the grid.
    EXPECT_FALSE(dishOf(plate, SubjectChoice::subject({0.1, 0.45})));
    EXPECT_FALSE(dishOf(plate, SubjectChoice::subject({0.45, 0.75})));
}

TEST(DishCutoutTest, RoundDishBoundsAndDeepBowlFlag) {
    const auto made = dishOf(test::plate(120, 90), SubjectChoice::automatic(), true);
    ASSERT_TRUE(made);
    const auto* cut = made->origin.get<Sculpture::Origin::Cutout>();
    EXPECT_EQ(cut->pixels.form, SubjectPixels::Form::roundDish);
    EXPECT_EQ(cut->pixels.deepBowl, true);
    EXPECT_TRUE(made->model);
    // The dish box in the photo: the whole cut-out here.
    EXPECT_NEAR(made->bounds.minX(), 0.2, 0.02);
    EXPECT_NEAR(made->bounds.width(), 0.5, 0.02);
    // A click on it is the same dish.
    EXPECT_EQ(dishOf(test::plate(120, 90), SubjectChoice::crop(inside), false)
                  ->origin.get<Sculpture::Origin::Cutout>()
                  ->pixels.deepBowl,
              false);
}

TEST(DishCutoutTest, TurnedTrayIsGriddedUpright) {
    // A tray 120 × 70 turned by 15°: the grid comes from the de-turned texture, square to its
    // axes with the rim all round, while the origin keeps the masked, still turned cut-out.
    const SubjectPixels tray = test::turnedTray(120, 70, 15);
    const auto made = dishOf(tray, SubjectChoice::automatic(), true);
    ASSERT_TRUE(made);
    const auto* cut = made->origin.get<Sculpture::Origin::Cutout>();
    const SubjectPixels& grid = cut->pixels;
    EXPECT_EQ(grid.form, SubjectPixels::Form::rectangularDish);
    // The soup answer passed in is true, yet a rectangular dish takes no deep-bowl flag from it.
    EXPECT_FALSE(grid.deepBowl);
    EXPECT_NEAR(grid.width, 120, 3);
    EXPECT_NEAR(grid.height, 70, 3);
    // The turned box, not the tray: 120 · cos 15° + 70 · sin 15° ≈ 134.03, rounded up to 135 wide,
    // and likewise 99 tall.
    EXPECT_NEAR(cut->texture.width(), tray.width, 2);
    EXPECT_NEAR(cut->texture.height(), tray.height, 2);

    const Pixel floor{220, 200, 160, 255};
    const std::int64_t midY = grid.height / 2, midX = grid.width / 2;
    // The rim is 4 pixels wide; starting at 8 leaves 4 more for the size tolerance.
    for (std::int64_t x = 8; x < grid.width - 8; ++x) EXPECT_EQ(at(grid, x, midY), floor) << x;
    for (std::int64_t y = 8; y < grid.height - 8; ++y) EXPECT_EQ(at(grid, midX, y), floor) << y;
    for (const auto& [x, y] : {std::pair{midX, std::int64_t(1)}, std::pair{midX, grid.height - 2},
                               std::pair{std::int64_t(1), midY}, std::pair{grid.width - 2, midY}})
        EXPECT_EQ(at(grid, x, y), (Pixel{120, 70, 40, 255})) << x << ", " << y;
}

}  // namespace
}  // namespace qv

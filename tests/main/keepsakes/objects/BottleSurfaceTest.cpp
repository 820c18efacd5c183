#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "main/keepsakes/objects/BottleModel.h"
#include "main/keepsakes/objects/BottleSurface.h"
#include "tests/main/keepsakes/objects/VesselGrid.h"

namespace qv {
namespace {

using geo::Vec2f;
using geo::Vec4f;
using test::vessel::Grid;

// A surface over a 4 × 3 bitmap whose pixel (x, y) is (10x, 10y, 0, 255), one texture pixel per
// grid pixel.
BottleSurface ramp() {
    BottleSurface surface{.scale = {1, 1}, .width = 4, .height = 3, .bytes = {}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            surface.bytes.insert(surface.bytes.end(),
                                 {std::uint8_t(10 * x), std::uint8_t(10 * y), 0, 255});
        }
    }
    return surface;
}

TEST(BottleSurfaceTest, SamplesBilinearlyInsideThePixelCentres) {
    const BottleSurface surface = ramp();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec2f point;  // grid point; the sample point q is 0.5 less
        bool inside;
        float red, green;
    };
    for (const Case& c : {
             Case{{0.5f, 0.5f}, true, 0, 0},
             Case{{1.25f, 2.0f}, true, 7.5f, 15},
             Case{{3.5f, 1.0f}, false, 0, 0},        // q.x = width − 1
             Case{{3.499f, 1.0f}, true, 29.99f, 5},  // q.x = width − 1.001
             Case{{1.0f, 2.5f}, false, 0, 0},        // q.y = height − 1
             Case{{0.49f, 1.0f}, false, 0, 0},       // q.x < 0
             Case{{nan, 1.0f}, false, 0, 0},
             Case{{1.0f, std::numeric_limits<float>::infinity()}, false, 0, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        const Vec4f s = surface.sample(c.point);
        if (!c.inside) {
            EXPECT_EQ(s, Vec4f{});
            continue;
        }
        EXPECT_NEAR(s.x, c.red, 1e-3f);
        EXPECT_NEAR(s.y, c.green, 1e-3f);
        EXPECT_EQ(s.w, 255.0f);
    }
}

TEST(BottleSurfaceTest, ImageIsTheBodysCircumferenceByItsLength) {
    BottleSurface surface = ramp();
    surface.scale = {4, 4};
    auto row = [](float) { return BottleSurface::Row{{1, 1}, {1, 0}, 1}; };
    struct Case {
        float diameter, length;
        std::int64_t width, height;  // 0: no image
    };
    for (const Case& c : {Case{50, 100, 629, 400}, Case{100, 300, 1024, 1024}, Case{0, 100, 0, 0},
                          Case{50, std::nanf(""), 0, 0}}) {
        const auto image = surface.wrap(c.diameter, c.length, {0, -1}, {}, std::nullopt, 0, row);
        ASSERT_EQ(bool(image), c.width > 0) << c.diameter;
        if (!image) continue;
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
    }
}

TEST(BottleSurfaceTest, FrontShowsThePhotoAndTheBackItsAverages) {
    // A photo whose left half is red and right half blue, wrapped with arc share 0: the front
    // columns show the row as it is, the back only the base colour.
    Grid grid(40, 40);
    grid.fill(0, 0, 20, 40, {200, 0, 0});
    grid.fill(20, 0, 40, 40, {0, 0, 200});
    const auto surface = *BottleSurface::make(grid.image(), Mask(grid.pixels()));
    auto row = [](float y) { return BottleSurface::Row{{20, 40 - y}, {16, 0}, 16}; };
    const auto image = *surface.wrap(40, 40, {0, -1}, {}, std::pair{0.0f, 40.0f}, 0, row);
    ASSERT_EQ(image.width(), 126);
    // θ = ±0.17 rad: t = sin θ samples 2.8 pixels right and left of the middle.
    const auto right = image.pixel(image.width() / 2 + 3, 20);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[2], 200);
    const auto left = image.pixel(image.width() / 2 - 4, 20);
    EXPECT_EQ(left[0], 200);
    EXPECT_EQ(left[2], 0);
    // Columns 1.51 rad or more from the front show only the base colour: the mean of the row.
    const auto back = image.pixel(0, 20), side = image.pixel(image.width() / 8, 20);
    EXPECT_EQ(back, side);
    EXPECT_NEAR(back[0], 100, 2);
    EXPECT_NEAR(back[2], 100, 2);
    EXPECT_EQ(back[3], 255);
}

TEST(BottleSurfaceTest, CanLabelRunsFromItsTopMarginToNear95Percent) {
    // Cut-out row y has red 20 + 2y; the front column samples it exactly.
    Grid grid(40, 100);
    for (std::int64_t y = 0; y < 100; ++y) {
        grid.fill(0, y, 40, y + 1, {std::uint8_t(20 + 2 * y), 100, 50});
    }
    const auto image = BottleModel::label(grid.pixels(), grid.image(), {0, 40}, 0.055f);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->height(), 100);
    const std::int64_t front = image->width() / 2;
    // Image row 0 samples the cut-out at 100 × (0.945 − 0.995 × 0.89) = 5.945, the last at
    // 100 × (0.945 − 0.005 × 0.89) = 94.055 (pixel centres 0.5 apart from the bytes' rows).
    EXPECT_EQ(image->pixel(front, 0)[0], 31);
    EXPECT_EQ(image->pixel(front, 99)[0], 207);
    EXPECT_FALSE(BottleModel::label(Grid(10, 10).pixels(), grid.image(), {0, 10}, 0.055f));
}

}  // namespace
}  // namespace qv

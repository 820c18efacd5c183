// The gate detector on drawn photos: the bitmap it draws them into, the cleared regions, the
// painted passes and the dark-silhouette search.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"
#include "platform/imageio/ImageSource.h"
#include "tests/main/keepsakes/dioramas/garden/GatePainter.h"
#include "tests/main/keepsakes/dioramas/garden/RecordPrinters.h"

namespace qv {
namespace {

using test::GateLayout;
using test::GatePicture;
using test::Rgba;

constexpr Rgba sky{200, 220, 245, 255};
constexpr Rgba wood{60, 45, 35, 255};
constexpr Rgba brassPaint{200, 150, 60, 255};

// A dark torii against the sky on a grid of 64 x 48 units of `unit` pixels, drawn without
// antialiasing (a soft edge ends the beam walk): the top lintel over unit columns 13...50 and
// rows 12...13, the tie beam over columns 15...48 and rows 19...20, the strut in columns 31...32
// and the posts in columns 19...20 and 43...44 down to the bottom edge. Brass squares of one unit
// may sit on the lintel's top row over unit columns 20, 32 and 44: the posts and the strut.
struct Torii {
    std::int64_t unit = 6;
    std::int64_t rows = 48;  // fewer crop the posts' feet
    bool strut = true;
    std::vector<std::int64_t> brass = {};

    GatePicture picture() const {
        GatePicture p(64 * unit, rows * unit);
        p.fill({0, p.width()}, {0, p.height()}, sky);
        const auto block = [&](std::int64_t c0, std::int64_t c1, std::int64_t r0, std::int64_t r1,
                               const Rgba& colour) {
            p.fill({c0 * unit, c1 * unit}, {r0 * unit, r1 * unit}, colour);
        };
        block(13, 51, 12, 14, wood);
        block(15, 49, 19, 21, wood);
        if (strut) block(31, 33, 14, 19, wood);
        block(19, 21, 14, 48, wood);
        block(43, 45, 14, 48, wood);
        for (const std::int64_t c : brass) block(c, c + 1, 12, 13, brassPaint);
        return p;
    }
    gfx::Image image() const { return imageOf(picture()); }

    static gfx::Image imageOf(const GatePicture& p) {
        const GateFit::Bitmap b = p.bitmap();
        return *gfx::Image::fromRGBA(b.rgba, b.width, b.height);
    }
};

std::optional<GateFit> detect(const gfx::Image& image, std::vector<geo::Rect> avoiding = {},
                              bool silhouette = true) {
    return GateFit::detect(image, avoiding, silhouette);
}

// --- The dark silhouette ---

TEST(GateSilhouette, TheFixtureIsAWoodenGateOfItsDrawnProportions) {
    const auto source = imageio::ImageSource::open(std::string(QUORVEL_FIXTURES_DIR) +
                                                   "/fits/torii-silhouette.png");
    ASSERT_TRUE(source);
    const auto image = source->image();
    ASSERT_TRUE(image);
    const auto fit = detect(*image);
    ASSERT_TRUE(fit);
    // 6 pixels a unit: post centres 120 and 264, beam tips 29 beyond them (91...293, 202
    // pixels), lintel pitch 120 - 78, 12-pixel beam and posts, the feet ending at the limit
    // 78 + 202. Bounds grown by 202 / 12 and 202 / 24 pixels.
    constexpr double sx = 1.0 / 384, sy = 1.0 / 288;
    const GateFit expected(geo::Rect{{75 * sx, 64 * sy}, {234 * sx, 224 * sy}}, 144.0 / 202,
                           24.0 / 404, 42.0 / 202, 12.0 / 202, 1.0, 0x805E46, true, false);
    EXPECT_EQ(*fit, expected);
    EXPECT_TRUE(fit->valid());
    // The drawing the fixture was made from.
    EXPECT_EQ(detect(Torii{}.image()), fit);
}

struct SilhouetteCase {
    const char* name;
    Torii torii;
    std::vector<geo::Rect> avoiding;
    bool silhouette;
    std::optional<bool> medallions;  // none for no gate
};

class GateSilhouette : public testing::TestWithParam<SilhouetteCase> {};

TEST_P(GateSilhouette, FoundOnlyWhenAskedForAndWhole) {
    const SilhouetteCase& c = GetParam();
    const auto fit = detect(c.torii.image(), c.avoiding, c.silhouette);
    if (!c.medallions) {
        EXPECT_FALSE(fit) << testing::PrintToString(*fit);
        return;
    }
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->medallions(), c.medallions);
    EXPECT_EQ(fit->wood(), true);
    EXPECT_TRUE(fit->valid());
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, GateSilhouette,
    testing::Values(
        SilhouetteCase{"gate", {}, {}, true, false},
        SilhouetteCase{"notAskedFor", {}, {}, false, std::nullopt},
        SilhouetteCase{"noStrut", {.strut = false}, {}, true, std::nullopt},
        SilhouetteCase{"threeMedallions", {.brass = {20, 32, 44}}, {}, true, true},
        SilhouetteCase{"twoMedallions", {.brass = {20, 44}}, {}, true, false},
        // A person in front of the gate: cleared pixels are neither dark nor light.
        SilhouetteCase{"avoided", {}, {geo::Rect{{0.1, 0.1}, {0.8, 0.8}}}, true, std::nullopt},
        SilhouetteCase{"avoidedBesideIt", {}, {geo::Rect{{0, 0}, {0.1, 0.2}}}, true, false},
        // Just the left post's foot: the posts must be dark below the beam.
        SilhouetteCase{"postFootAvoided",
                       {},
                       {geo::Rect{{18.0 / 64, 22.0 / 48}, {4.0 / 64, 4.0 / 48}}},
                       true,
                       std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(GateBitmap, ShortSideBelow80GivesNothing) {
    // Two pixels a unit: 128 x 96, and cropped to 80 rows, through the posts.
    EXPECT_TRUE(detect(Torii{.unit = 2}.image()));
    const GatePicture rows80 = Torii{.unit = 2, .rows = 40}.picture();
    EXPECT_TRUE(detect(Torii::imageOf(rows80)));
    GatePicture rows79(128, 79);
    for (std::int64_t y = 0; y < 79; ++y)
        for (std::int64_t x = 0; x < 128; ++x) rows79.set(x, y, rows80.at(x, y));
    EXPECT_FALSE(detect(Torii::imageOf(rows79)));
}

TEST(GateBitmap, LargePhotoIsMeasuredAt768) {
    // 25 pixels a unit scale to 12 exactly, so the gate's edges stay sharp.
    const auto large = detect(Torii{.unit = 25, .brass = {20, 32, 44}}.image());
    ASSERT_TRUE(large);
    EXPECT_EQ(large, detect(Torii{.unit = 12, .brass = {20, 32, 44}}.image()));
    EXPECT_EQ(large->medallions(), true);
}

// --- The painted passes ---

TEST(GatePainted, PaintedGateWinsBeforeTheSilhouette) {
    GatePicture p(640, 480);
    p.drawGate(GateLayout::large());
    const auto fit = detect(Torii::imageOf(p), {}, true);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit, p.search(false));
    EXPECT_EQ(fit->wood(), std::nullopt);
    // Sunlit paint is found in the second pass.
    GatePicture sunlit(640, 480);
    sunlit.drawGate(GateLayout::large(), test::sunlitPaint);
    EXPECT_EQ(detect(Torii::imageOf(sunlit), {}, false), sunlit.search(false, true));
    EXPECT_TRUE(detect(Torii::imageOf(sunlit), {}, false));
}

TEST(GatePainted, PassOutsideItsPixelCountRunsNoSearch) {
    // The large gate under a red sky from the top row down: with one red pixel less than a
    // third of the bitmap the search runs and finds the gate, with a third it does not run.
    GatePicture gate(640, 480);
    gate.drawGate(GateLayout::large());
    const auto own = std::int64_t(GateFit::redPixels(gate.bitmap(), false).points.size());
    const std::int64_t third = 640 * 480 / 3;
    for (const auto& [red, found] : {std::pair{third - 1, true}, {third, false}}) {
        GatePicture p = gate;
        for (std::int64_t i = 0; i < red - own; ++i) p.set(i % 640, i / 640, test::shadedPaint);
        ASSERT_EQ(std::int64_t(GateFit::redPixels(p.bitmap(), false).points.size()), red);
        EXPECT_EQ(detect(Torii::imageOf(p), {}, false).has_value(), found) << red;
    }
}

}  // namespace
}  // namespace qv

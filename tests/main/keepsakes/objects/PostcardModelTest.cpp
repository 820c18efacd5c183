/*
 * Checks the postcard's geometry, its refusals and its drawn back by building small grids and
 * reading the finished nodes and pixels. PostcardModel::make takes two inputs that play different
 * parts: the grid decides whether there is a card at all and which accent the stamp gets, while
 * the texture's proportions set the card's size. The back is read from the model's Back node or
 * straight from reverse, which needs only a size and an accent. It can be drawn only with a GUI
 * application, which the fixture sets up before its tests; the one test that wants none stays
 * outside the fixture.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <numbers>

#include "main/keepsakes/objects/PostcardModel.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/VesselGrid.h"

namespace qv {
namespace {

using test::vessel::Grid;

// An opaque postcard grid: one colour, or two halves of different colours.
Grid card(std::int64_t w, std::int64_t h, bool twoColours = false) {
    Grid grid(w, h);
    grid.fill(0, 0, w, h, {70, 120, 170});
    if (twoColours) grid.fill(0, h / 2, w, h, {200, 80, 40});
    return grid;
}

// The picture is the same plain card stretched to w × h, so only the proportions differ between
// textures and no colour difference in a result can come from here.
gfx::Image texture(std::int64_t w, std::int64_t h) {
    auto context = gfx::BitmapContext::create(w, h);
    context->draw(card(100, 50).image(), 0, 0, double(w), double(h));
    return *context->makeImage();
}

class PostcardModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(gfx::ensureGuiApplication(), nullptr); }
};

TEST_F(PostcardModelTest, CardSizeFollowsTheTexture) {
    const Grid grid = card(100, 50);
    const auto postcard =
        PostcardModel::make(grid.pixels(SubjectPixels::Form::postcard), texture(1000, 500));
    ASSERT_TRUE(postcard);
    EXPECT_EQ(postcard->name(), "Postcard");
    ASSERT_EQ(postcard->childNodes().size(), 2u);
    EXPECT_EQ(postcard->childNodes()[0]->name(), "Walnut stand");

    // Face 2.2 × 1.1, margin 0.055 · 1.1 = 0.0605.
    const auto& cardNode = *postcard->childNodes()[1];
    EXPECT_DOUBLE_EQ(cardNode.eulerAngles().x, -std::numbers::pi / 20);
    ASSERT_EQ(cardNode.childNodes().size(), 4u);
    const auto* body = cardNode.childNodes()[0]->geometry()->as<scene::Box>();
    EXPECT_NEAR(body->width, 2.321, 1e-12);
    EXPECT_NEAR(body->height, 1.221, 1e-12);
    EXPECT_EQ(body->chamferSegmentCount, 5);

    const auto keyline = cardNode.childNode("Keyline", false);
    const auto front = cardNode.childNode("Front", false);
    const auto back = cardNode.childNode("Back", false);
    ASSERT_TRUE(keyline && front && back);
    EXPECT_NEAR(front->position().z - keyline->position().z, 0.001, 1e-12);
    // The front's centre lies half the body's height above the card node's origin, so the node's
    // tilt turns the card about its bottom edge.
    EXPECT_NEAR(front->position().y, 1.221 / 2, 1e-12);
    EXPECT_DOUBLE_EQ(back->eulerAngles().y, std::numbers::pi);
    const auto* frontPlane = front->geometry()->as<scene::Plane>();
    EXPECT_NEAR(frontPlane->width, 2.2, 1e-12);
    EXPECT_NEAR(frontPlane->height, 1.1, 1e-12);

    const auto& backImage = *back->geometry()->firstMaterial()->diffuse.image();
    // The back keeps the proportions of the whole body, margin included: 1536 · 1.221 / 2.321 =
    // 808, where the bare 2 : 1 face would give 768.
    EXPECT_EQ(backImage.width(), 1536);
    EXPECT_EQ(backImage.height(), 808);
    for (const auto& plane : {keyline, front, back}) {
        const auto& material = *plane->geometry()->firstMaterial();
        EXPECT_EQ(material.lightingModel, scene::LightingModel::constant);
        EXPECT_EQ(material.diffuse.mipFilter, scene::FilterMode::linear);
        EXPECT_EQ(material.diffuse.maxAnisotropy, 8);
    }
}

TEST_F(PostcardModelTest, NarrowCardStandsInADeepStand) {
    // Face 0.88 × 2.2: the card is 0.9768 wide and the stand max(0.38 · 0.9768, 0.64) deep.
    const Grid grid = card(62, 100);
    // The texture's 0.4 sets the face, not the grid's 0.62; the grid only has to be wide enough to
    // be accepted.
    const auto postcard =
        PostcardModel::make(grid.pixels(SubjectPixels::Form::postcard), texture(400, 1000));
    ASSERT_TRUE(postcard);
    const auto& stand = *postcard->childNodes()[0];
    ASSERT_EQ(stand.childNodes().size(), 7u);
    const auto* base = stand.childNodes()[1]->geometry()->as<scene::Box>();
    EXPECT_NEAR(base->length, 0.64 - 0.02, 1e-12);
    EXPECT_EQ(base->chamferSegmentCount, 6);
    // The cheeks leave a slot 0.056 wide for the card.
    const auto& backCheek = *stand.childNodes()[3];
    const auto& frontCheek = *stand.childNodes()[4];
    // Positions are box centres, so half a cheek's depth is taken off each side; r is read from
    // the back cheek and stands for both.
    const double r = backCheek.geometry()->as<scene::Box>()->length;
    const double slot = (frontCheek.position().z - r / 2) - (backCheek.position().z + r / 2);
    EXPECT_NEAR(slot, 0.056, 1e-12);
}

TEST_F(PostcardModelTest, InvalidGridsGiveNoCard) {
    Grid translucent = card(100, 50);
    // Byte 7 is the second pixel's alpha, so one pixel a single step below opaque is enough for a
    // refusal.
    translucent.rgba[7] = 254;
    const Grid narrow = card(60, 100);  // 60.5 < 0.62 · 100
    // The cast gives both pointers the type const Grid*; without it the braced list has no common
    // type to deduce.
    for (const Grid* grid : {static_cast<const Grid*>(&translucent), &narrow}) {
        EXPECT_FALSE(
            PostcardModel::make(grid->pixels(SubjectPixels::Form::postcard), texture(100, 100)));
    }
}

// The back's colour at a point of the stamp in its own unit box (y up).
std::array<std::uint8_t, 4> stampPixel(const gfx::Image& back, double u, double v) {
    // The stamp is s wide and 1.18 · s high, its right edge at 0.95 · W and its top 0.08 · k below
    // the image's. Both u and v are scaled by s, and the last line turns y up into rows from the
    // top. For 1536 × 808, s is 210.08, and (0.5, 0.06) reads pixel (1354, 299).
    const double W = double(back.width()), H = double(back.height()), k = std::min(W, H);
    const double s = std::min(0.185 * W, 0.26 * H);
    const double x = 0.95 * W - s + u * s, yUp = H - 0.08 * k - 1.18 * s + v * s;
    return back.pixel(std::int64_t(x), std::int64_t(H - yUp));
}

TEST_F(PostcardModelTest, StampTakesThePhotosAccent) {
    // A grid of one colour has no scene sample: the accent is 0x597779, blended 36 % towards
    // the stamp shade (83, 62, 50).
    const Grid plain = card(100, 50);
    const auto postcard =
        PostcardModel::make(plain.pixels(SubjectPixels::Form::postcard), texture(1000, 500));
    ASSERT_TRUE(postcard);
    const auto& back =
        *postcard->childNode("Back", true)->geometry()->firstMaterial()->diffuse.image();
    const auto fill = stampPixel(back, 0.5, 0.06);
    // For red, 89 + (83 − 89) · 0.36 = 86.84; the tolerance of 1 leaves room for rounding to
    // bytes.
    auto blended = [](int from, int to) { return (from + (to - from) * 0.36); };
    EXPECT_NEAR(fill[0], blended(0x59, 83), 1);
    EXPECT_NEAR(fill[1], blended(0x77, 62), 1);
    EXPECT_NEAR(fill[2], blended(0x79, 50), 1);

    // The photo's accent shows otherwise.
    const Grid coloured = card(100, 50, true);
    // The texture is the same as before, so a different stamp can only come from the grid's
    // pixels.
    const auto other =
        PostcardModel::make(coloured.pixels(SubjectPixels::Form::postcard), texture(1000, 500));
    const auto& otherBack =
        *other->childNode("Back", true)->geometry()->firstMaterial()->diffuse.image();
    EXPECT_NE(stampPixel(otherBack, 0.5, 0.06), fill);
}

TEST_F(PostcardModelTest, BackIsDrawnYUp) {
    const auto back = PostcardModel::reverse(2, 1, 0x597779);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 1536);
    EXPECT_EQ(back->height(), 768);
    auto isPaper = [](const std::array<std::uint8_t, 4>& p) {
        return p[0] == 245 && p[1] == 239 && p[2] == 224 && p[3] == 255;
    };
    EXPECT_TRUE(isPaper(back->pixel(20, 20)));
    // The divider runs up the middle from 0.13 to 0.77 of the height (y up), so it misses the
    // top tenth and crosses the lower half.
    EXPECT_FALSE(isPaper(back->pixel(768, 768 - 200)));
    // This is the check that catches a flipped image: drawn y down, the divider would cover rows
    // 100 to 591 and so cross row 108, read here.
    EXPECT_TRUE(isPaper(back->pixel(768, 768 - 660)));
    // The title's ink lies centred above the divider, its baseline 0.135 · 768 below the top.
    int inkLeft = 1536, inkRight = 0;
    // (Left of the stamp, which starts at 0.95 · 1536 − 200.)
    for (std::int64_t y = 0; y < std::int64_t(0.135 * 768); ++y) {
        for (std::int64_t x = 0; x < 1200; ++x) {
            const auto p = back->pixel(x, y);
            if (p[0] < 180)
                inkLeft = std::min<int>(inkLeft, int(x)),
                inkRight = std::max<int>(inkRight, int(x));
        }
    }
    // The bounds start crossed over, so a title without any ink fails here instead of passing for
    // a centred one.
    ASSERT_LT(inkLeft, inkRight);
    EXPECT_NEAR((inkLeft + inkRight) / 2.0, 768, 12);
    // Capitals only: nothing of the title below its baseline.
    for (std::int64_t x = 0; x < 1200; ++x) {
        ASSERT_TRUE(isPaper(back->pixel(x, std::int64_t(0.135 * 768) + 3))) << x;
    }
}

TEST(PostcardReverseTest, NothingWithoutAGuiApplication) {
    // An application left by an earlier test in the same process would let the back be drawn, so
    // the check means something only when none exists.
    if (QCoreApplication::instance()) GTEST_SKIP() << "a GUI application is already running";
    EXPECT_FALSE(PostcardModel::reverse(2, 1, 0x597779));
}

TEST_F(PostcardModelTest, NothingForSizesWithoutPixels) {
    // The fixture's application is there, so the empty results come from the sizes alone. The last
    // width is positive and still gives nothing, so a check for zero would not be enough.
    EXPECT_FALSE(PostcardModel::reverse(0, 1, 0));
    EXPECT_FALSE(PostcardModel::reverse(1, std::nan(""), 0));
    EXPECT_FALSE(PostcardModel::reverse(1e-9, 1, 0));
}

}  // namespace
}  // namespace qv

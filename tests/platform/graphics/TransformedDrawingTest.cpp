/*
 * Draws small synthetic images into fresh bitmap contexts, through a transform, a polygon clip or
 * both, and compares the resulting bytes with values worked out by hand. The image builders make
 * RGBA input whose result is easy to predict, and the pixel reader looks straight into the
 * context's memory. A clip belongs to the context and lasts from one draw to the next until it is
 * reset, so the order of clip, draw and reset calls decides what the later checks see.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/geometry/Affine.h"
#include "platform/geometry/Point.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

namespace qv::gfx {
namespace {

using Pixel = std::array<uint8_t, 4>;

// Opaque pixels whose red byte is 10·x + y, so every pixel names its place.
Image numbered(int64_t w, int64_t h) {
    // Values stay distinct only while y is below 10 and 10·x + y fits in a byte. The 5 × 3 image
    // peaks at 42, for pixel (4, 2).
    std::vector<uint8_t> bytes;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) bytes.insert(bytes.end(), {uint8_t(10 * x + y), 0, 0, 255});
    return *Image::fromRGBA(bytes, w, h);
}

Image filled(int64_t w, int64_t h, Pixel px) {
    std::vector<uint8_t> bytes;
    for (int64_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), px.begin(), px.end());
    return *Image::fromRGBA(bytes, w, h);
}

// Rows are taken as tightly packed, four bytes a pixel: in a context 9 wide, pixel (2, 3) starts
// at byte 4 · (3 · 9 + 2) = 116. There is no range check, so x and y must lie inside the context.
Pixel at(const BitmapContext& ctx, int64_t x, int64_t y) {
    const uint8_t* p = ctx.bytes().data() + 4 * (y * ctx.width() + x);
    return {p[0], p[1], p[2], p[3]};
}

TEST(TransformedDrawingTest, WholePixelTranslationCopiesExactly) {
    const Image image = numbered(5, 3);
    auto byRect = BitmapContext::create(9, 7);
    auto byTransform = BitmapContext::create(9, 7);
    // The rectangle has the image's own size, so neither path scales and the two results can be
    // compared byte for byte.
    byRect->draw(image, 2, 3, 5, 3);
    byTransform->draw(image, geo::Affine::translation(2, 3));
    EXPECT_TRUE(std::ranges::equal(byRect->bytes(), byTransform->bytes()));
    EXPECT_EQ(at(*byTransform, 2, 3), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(*byTransform, 6, 5), (Pixel{42, 0, 0, 255}));
    EXPECT_EQ(at(*byTransform, 1, 3), (Pixel{0, 0, 0, 0}));
}

TEST(TransformedDrawingTest, QuarterTurnMovesEveryPixel) {
    // A 4 × 2 image turned by +90° (x, y) → (−y, x), then moved so it lands at (0, 0): 2 × 4.
    const Image image = numbered(4, 2);
    auto ctx = BitmapContext::create(2, 4);
    // The turn comes first and leaves the image at x −2…0, y 0…4; the move by 2 then brings it
    // into the context. The other order would leave it at negative x, outside.
    ctx->draw(image, geo::concat(geo::Affine::rotation(std::numbers::pi / 2),
                                 geo::Affine::translation(2, 0)));
    // Source pixel (x, y) ends in column 1 − y, row x: the one at (3, 0), red 30, is read back at
    // (1, 3).
    for (int64_t x = 0; x < 4; ++x)
        for (int64_t y = 0; y < 2; ++y)
            EXPECT_EQ(at(*ctx, 1 - y, x)[0], 10 * x + y) << x << ", " << y;
}

TEST(TransformedDrawingTest, ShrinkingAveragesTheFootprint) {
    // A one-pixel checkerboard shrunk to a quarter is one even grey, not a sample of it.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each 4 × 4 block holds eight black and eight white pixels, a mean of 127.5, so the
            // tolerance of 1 below admits rounding either way. Picking single pixels would give 0
            // or 255.
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    auto ctx = BitmapContext::create(2, 2);
    ctx->draw(*Image::fromRGBA(bytes, 8, 8), geo::Affine::scale(0.25, 0.25));
    for (int64_t y = 0; y < 2; ++y)
        for (int64_t x = 0; x < 2; ++x) EXPECT_NEAR(at(*ctx, x, y)[0], 128, 1);
}

TEST(TransformedDrawingTest, SingularTransformDrawsNothing) {
    auto ctx = BitmapContext::create(4, 4);
    ctx->draw(filled(2, 2, {9, 9, 9, 255}), geo::Affine::scale(1, 0));
    ctx->draw(filled(2, 2, {9, 9, 9, 255}), geo::Affine::translation(NAN, 0));
    for (uint8_t b : ctx->bytes()) EXPECT_EQ(b, 0);
}

TEST(TransformedDrawingTest, ClipKeepsTheInsideOfAMovedPolygon) {
    // The square (0, 0)…(4, 4) moved by (2, 1): pixels 2…5 × 1…4 are drawn, the rest untouched.
    const std::vector<geo::Point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    auto ctx = BitmapContext::create(8, 6);
    // The transform moves the polygon, not the later draw, which still fills the whole context.
    ctx->clipToPolygon(square, geo::Affine::translation(2, 1));
    ctx->draw(filled(8, 6, {200, 0, 0, 255}), 0, 0, 8, 6);
    for (int64_t y = 0; y < 6; ++y)
        for (int64_t x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 5;
            EXPECT_EQ(at(*ctx, x, y)[3], inside ? 255 : 0) << x << ", " << y;
        }
    // Pixel (0, 0) lay outside the clip, so blue there shows that the reset lifted it.
    ctx->resetClip();
    ctx->draw(filled(8, 6, {0, 0, 200, 255}), 0, 0, 8, 6);
    EXPECT_EQ(at(*ctx, 0, 0), (Pixel{0, 0, 200, 255}));
}

TEST(TransformedDrawingTest, ClipFillsByNonZeroWindingWithSoftEdges) {
    // A pentagram winds twice around its centre: inside by the non-zero rule (even-odd would
    // leave it out). A square edge through the middle of a pixel column covers it by half.
    std::vector<geo::Point> star;
    for (int k = 0; k < 5; ++k) {
        // Steps of 144° join every second corner of a regular pentagon, starting at the top point
        // (20, 2), so the closed path goes round twice.
        const double a = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        star.push_back({20 + 18 * std::cos(a), 20 + 18 * std::sin(a)});
    }
    auto ctx = BitmapContext::create(40, 40);
    ctx->clipToPolygon(star);
    ctx->draw(filled(40, 40, {255, 255, 255, 255}), 0, 0, 40, 40);
    EXPECT_EQ(at(*ctx, 20, 20)[3], 255);
    EXPECT_EQ(at(*ctx, 1, 1)[3], 0);

    const std::vector<geo::Point> half{{0, 0}, {2.5, 0}, {2.5, 4}, {0, 4}};
    auto soft = BitmapContext::create(4, 4);
    soft->clipToPolygon(half);
    soft->draw(filled(4, 4, {255, 255, 255, 255}), 0, 0, 4, 4);
    EXPECT_EQ(at(*soft, 1, 1)[3], 255);
    EXPECT_NEAR(at(*soft, 2, 1)[3], 128, 4);
    EXPECT_EQ(at(*soft, 3, 1)[3], 0);
}

TEST(TransformedDrawingTest, ClipsNarrowTransformedDrawsAndClears) {
    const std::vector<geo::Point> left{{0, 0}, {3, 0}, {3, 6}, {0, 6}};
    const std::vector<geo::Point> top{{0, 0}, {6, 0}, {6, 3}, {0, 3}};
    auto ctx = BitmapContext::create(6, 6);
    ctx->clipToPolygon(left);
    // A second clip intersects the first, leaving x < 3 and y < 3. Were it to replace the first,
    // (4, 1) would be drawn; a union would draw (1, 4) as well.
    ctx->clipToPolygon(top);
    ctx->draw(filled(6, 6, {50, 50, 50, 255}), geo::Affine::identity());
    EXPECT_EQ(at(*ctx, 1, 1)[3], 255);
    EXPECT_EQ(at(*ctx, 4, 1)[3], 0);
    EXPECT_EQ(at(*ctx, 1, 4)[3], 0);

    ctx->resetClip();
    // Fills the whole context first, so that the clear has opaque pixels both to remove and to
    // spare.
    ctx->draw(filled(6, 6, {50, 50, 50, 255}), 0, 0, 6, 6);
    ctx->clipToPolygon(left);
    ctx->clearRect(0, 0, 6, 6);
    EXPECT_EQ(at(*ctx, 1, 4)[3], 0);
    EXPECT_EQ(at(*ctx, 4, 4)[3], 255);
}

}  // namespace
}  // namespace qv::gfx

/*
 * Checks images, bitmap drawing and pixel buffer allocation against results worked out by hand.
 * Pixels are four bytes, red, green, blue and alpha, with the colour premultiplied, so no colour
 * byte may exceed its alpha. Most tests build an Image from bytes, draw it into a zero-filled
 * BitmapContext and read the result back with at(). Plain copies, averages and blends are compared
 * exactly; where resampling leaves rounding in the colour, a difference of 1 is allowed. Sizes
 * that are bad or too large have to give an empty result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelBuffer.h"

namespace qv::gfx {
namespace {

// Random premultiplied pixels; alpha 255 everywhere when opaque.
Image randomImage(int64_t w, int64_t h, bool opaque, unsigned seed = 7) {
    // The fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size_t(4 * w * h));
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint8_t a = opaque ? 255 : uint8_t(rng() % 256);
        // The remainder keeps colour within 0 to alpha, so fromRGBA has nothing to clamp and the
        // image holds exactly these bytes. The sum a + 1 is computed as an int, so alpha 255
        // divides by 256 instead of wrapping to zero.
        for (int c = 0; c < 3; ++c) bytes[i + c] = uint8_t(rng() % (a + 1));
        bytes[i + 3] = a;
    }
    return *Image::fromRGBA(bytes, w, h);
}

// Width and height must be positive, because the result of fromRGBA is dereferenced unchecked. A
// colour above its alpha would be clamped and no longer match px.
Image solid(int64_t w, int64_t h, std::array<uint8_t, 4> px) {
    std::vector<uint8_t> bytes;
    for (int64_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), px.begin(), px.end());
    return *Image::fromRGBA(bytes, w, h);
}

// Relies on rows being packed with no padding, which the zero-fill test below checks. In a context
// 20 wide, pixel (3, 1) starts at byte 4 * (20 + 3) = 92. The coordinates aren't checked, so
// callers must stay inside the context.
std::array<uint8_t, 4> at(const BitmapContext& ctx, int64_t x, int64_t y) {
    const uint8_t* p = ctx.bytes().data() + 4 * (y * ctx.width() + x);
    return {p[0], p[1], p[2], p[3]};
}

TEST(ImageTest, FromRGBAChecksTheSizeFirst) {
    // A square of this side would need 2^82 bytes, far beyond 64 bits, so the size check must not
    // trust a plain product. An empty image is refused even though its length of 0 matches, and 2
    // x 3 takes exactly 24 bytes, neither 23 nor 25.
    constexpr int64_t big = int64_t(1) << 40;
    struct Case {
        int64_t w, h;
        size_t length;
        bool ok;
    } cases[] = {
        {2, 3, 24, true},
        {-2, 3, 24, false},
        {2, -3, 24, false},
        {0, 3, 0, false},
        {2, 0, 0, false},
        {2, 3, 23, false},
        {2, 3, 25, false},
        {big, big, 16, false},
        {std::numeric_limits<int64_t>::max(), 1, 16, false},
        {1, 1, 4, true},
    };
    // Longer than the largest length in the table, so each span stays within the vector.
    std::vector<uint8_t> bytes(64, 9);
    for (const Case& c : cases) {
        const auto image = Image::fromRGBA(std::span(bytes.data(), c.length), c.w, c.h);
        EXPECT_EQ(image.has_value(), c.ok) << c.w << " x " << c.h << ", " << c.length;
        if (image) {
            EXPECT_EQ(image->width(), c.w);
            EXPECT_EQ(image->height(), c.h);
            EXPECT_EQ(image->bytesPerRow(), 4 * c.w);
        }
    }
}

TEST(ImageTest, FromRGBAKeepsBytesAndClampsColourToAlpha) {
    const std::vector<uint8_t> bytes = {10, 20, 30, 40,  200, 90, 250, 100,
                                        1,  2,  3,  255, 9,   9,  9,   0};
    const auto image = Image::fromRGBA(bytes, 2, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), (std::array<uint8_t, 4>{10, 20, 30, 40}));
    // Alpha 100 caps the 200 and the 250 and leaves the 90 alone. By the same rule a pixel with
    // alpha 0 loses all its colour.
    EXPECT_EQ(image->pixel(1, 0), (std::array<uint8_t, 4>{100, 90, 100, 100}));
    EXPECT_EQ(image->pixel(0, 1), (std::array<uint8_t, 4>{1, 2, 3, 255}));
    EXPECT_EQ(image->pixel(1, 1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(image->rgbaBytes().size(), 16u);
}

TEST(ImageTest, CropIsIntegralOutwardAndInsideTheImage) {
    const Image image = randomImage(10, 8, false);
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The rectangle is widened to whole pixels and then cut to the image. For x 1.5 and width 2 it
    // spans 1.5 to 3.5, which becomes columns 1 to 3. A negative size extends the other way: x 4
    // with width -2.5 spans 1.5 to 4, giving the same columns. A rectangle that is empty, lies
    // outside or has a NaN or infinite value gives nothing, and so does 1e308 + 1e308, which
    // overflows to infinity.
    struct Case {
        double x, y, w, h;
        int64_t ox, oy, ow, oh;  // ow 0: nothing
    } cases[] = {
        {1.5, 0.2, 2, 2, 1, 0, 3, 3},     {-3, -3, 5, 5, 0, 0, 2, 2},
        {4, 4, -2.5, -1, 1, 3, 3, 1},     {-1e300, -1e300, 2e300, 2e300, 0, 0, 10, 8},
        {10, 0, 3, 3, 0, 0, 0, 0},        {2, 2, 0, 3, 0, 0, 0, 0},
        {1e308, 0, 1e308, 1, 0, 0, 0, 0}, {nan, 0, 2, 2, 0, 0, 0, 0},
        {0, 0, inf, 2, 0, 0, 0, 0},       {9.99, 7.99, 0.001, 0.001, 9, 7, 1, 1},
    };
    for (const Case& c : cases) {
        const auto part = image.cropped(c.x, c.y, c.w, c.h);
        ASSERT_EQ(part.has_value(), c.ow > 0) << c.x << " " << c.y << " " << c.w << " " << c.h;
        if (!part) continue;
        ASSERT_EQ(part->width(), c.ow);
        ASSERT_EQ(part->height(), c.oh);
        // Matching two opposite corners against the source pins down both the origin and the
        // extent of the crop.
        EXPECT_EQ(part->pixel(0, 0), image.pixel(c.ox, c.oy));
        EXPECT_EQ(part->pixel(c.ow - 1, c.oh - 1), image.pixel(c.ox + c.ow - 1, c.oy + c.oh - 1));
    }
}

TEST(BitmapContextTest, IsZeroFilledWithPackedRowsAndRefusesBadSizes) {
    const auto ctx = BitmapContext::create(5, 3);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->bytesPerRow(), 20);
    ASSERT_EQ(ctx->bytes().size(), 60u);
    for (uint8_t b : ctx->bytes()) ASSERT_EQ(b, 0);
    // The last size asks for 2^62 bytes, which still fits a signed 64-bit count, so guarding
    // against overflow alone wouldn't refuse it.
    for (auto [w, h] : {std::pair<int64_t, int64_t>{0, 3}, {3, -1}, {int64_t(1) << 40, 1 << 20}})
        EXPECT_FALSE(BitmapContext::create(w, h)) << w << " x " << h;
}

// Stretching in any direction samples inside the image only, so an opaque
// photo drawn to fill never gets a translucent border.
TEST(BitmapContextTest, OpaqueImageDrawnToFillStaysOpaque) {
    const Image photo = randomImage(7, 5, true);
    // The targets enlarge, shrink, do one in each direction and keep the size, so each way of
    // resampling meets the image's border.
    for (auto [w, h] :
         {std::pair<int64_t, int64_t>{40, 33}, {3, 2}, {20, 3}, {7, 5}, {1, 1}, {300, 4}}) {
        auto ctx = BitmapContext::create(w, h);
        ASSERT_TRUE(ctx);
        // The rectangle covers the whole context, so each pixel must come out opaque. Blending in
        // clear pixels from beyond the border would lower the alpha along the edges.
        ctx->draw(photo, 0, 0, double(w), double(h));
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
                ASSERT_EQ(at(*ctx, x, y)[3], 255) << w << " x " << h << " at " << x << "," << y;
    }
}

// Resampling premultiplied data means a transparent neighbour adds nothing:
// the visible colour next to it stays white instead of fading to black.
TEST(BitmapContextTest, ResamplingHasNoDarkFringe) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint8_t v = (x + y) % 3 == 0 ? 0 : 255;
            // All four bytes are equal, so any weighted average keeps colour equal to alpha. That
            // makes the check below independent of the filter used.
            bytes.insert(bytes.end(), {v, v, v, v});
        }
    const Image image = *Image::fromRGBA(bytes, 6, 6);
    // Enlarging, shrinking and the unchanged size 6 are all drawn at a fractional offset, so even
    // the last one has to resample.
    for (double size : {17.0, 4.0, 6.0, 2.5}) {
        auto ctx = BitmapContext::create(20, 20);
        ctx->draw(image, 0.3, 0.7, size, size);
        int visible = 0;
        for (int64_t y = 0; y < 20; ++y)
            for (int64_t x = 0; x < 20; ++x) {
                const auto p = at(*ctx, x, y);
                if (p[3] == 0) continue;
                ++visible;
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(p[c], p[3], 1) << size << " " << x << "," << y;
            }
        // Clear pixels are skipped above, so without this a draw that did nothing would pass.
        EXPECT_GT(visible, 0);
    }
}

TEST(BitmapContextTest, ShrinkingAveragesTheArea) {
    // Columns white, black, black repeating: a point sampler shows stripes,
    // the area filter one grey.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint8_t v = x % 3 == 0 ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    // Each target pixel covers three columns, one white and two black, so it must be (255 + 0 + 0)
    // / 3 = 85. The three rows are alike and don't change the average.
    auto ctx = BitmapContext::create(10, 1);
    ctx->draw(*Image::fromRGBA(bytes, 30, 3), 0, 0, 10, 1);
    for (int64_t x = 0; x < 10; ++x)
        EXPECT_EQ(at(*ctx, x, 0), (std::array<uint8_t, 4>{85, 85, 85, 255}));
}

TEST(BitmapContextTest, SameSizeDrawAtWholeOffsetsIsAnExactCopy) {
    const Image image = randomImage(13, 9, false);
    auto ctx = BitmapContext::create(20, 12);
    // Copy replaces the target without blending, so translucent pixels can be compared byte for
    // byte.
    ctx->setBlendMode(BlendMode::copy);
    ctx->draw(image, 3, -2, 13, 9);
    for (int64_t y = 0; y < 12; ++y)
        for (int64_t x = 0; x < 20; ++x) {
            // The image covers columns 3 to 15 and rows -2 to 6. Its first two rows fall above the
            // context, so target (3, 0) shows image pixel (0, 2), and everything outside stays
            // zero.
            const bool inside = x >= 3 && x < 16 && y < 7;
            const auto expected = inside ? image.pixel(x - 3, y + 2) : std::array<uint8_t, 4>{};
            ASSERT_EQ(at(*ctx, x, y), expected) << x << "," << y;
        }
}

TEST(BitmapContextTest, FractionalOffsetInterpolatesBetweenNeighbours) {
    const std::vector<uint8_t> bytes = {0, 0, 0, 255, 200, 100, 40, 255, 100, 100, 100, 255};
    auto ctx = BitmapContext::create(3, 1);
    // The shift puts each target centre midway between two source pixels. Target 0 has its centre
    // at 0.5, which is 1.0 in the source, so red is (0 + 200) / 2 = 100; target 1 gets (200 + 100)
    // / 2 = 150.
    ctx->draw(*Image::fromRGBA(bytes, 3, 1), -0.5, 0, 3, 1);
    EXPECT_EQ(at(*ctx, 0, 0), (std::array<uint8_t, 4>{100, 50, 20, 255}));
    EXPECT_EQ(at(*ctx, 1, 0), (std::array<uint8_t, 4>{150, 100, 70, 255}));
    EXPECT_EQ(at(*ctx, 2, 0), (std::array<uint8_t, 4>{}));  // its centre is past the rect
    // Now the rectangle starts exactly at the first pixel's centre and that pixel is drawn,
    // whereas a centre on the right end was left out above: the left edge belongs to the rectangle
    // and the right edge doesn't. The results are opaque, so nothing of the first draw shows
    // through.
    ctx->draw(*Image::fromRGBA(bytes, 3, 1), 0.5, 0, 3, 1);
    EXPECT_EQ(at(*ctx, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));  // the edge repeats
    EXPECT_EQ(at(*ctx, 1, 0), (std::array<uint8_t, 4>{100, 50, 20, 255}));
    EXPECT_EQ(at(*ctx, 2, 0), (std::array<uint8_t, 4>{150, 100, 70, 255}));
}

TEST(BitmapContextTest, BlendModes) {
    const std::array<uint8_t, 4> dst = {40, 80, 120, 160};
    // Expected values follow from the premultiplied formulas, rounded to the nearest byte.
    // Source-over gives red 100 + 40 * (255 - 128) / 255 = 120, destination-in gives 40 * 128 /
    // 255 = 20, and source-in gives 100 * 160 / 255 = 63.
    struct Case {
        BlendMode mode;
        std::array<uint8_t, 4> src, expected;
    } cases[] = {
        {BlendMode::sourceOver, {100, 0, 50, 128}, {120, 40, 110, 208}},
        {BlendMode::copy, {100, 0, 50, 128}, {100, 0, 50, 128}},
        {BlendMode::clear, {100, 0, 50, 128}, {0, 0, 0, 0}},
        {BlendMode::destinationIn, {100, 0, 50, 128}, {20, 40, 60, 80}},
        {BlendMode::sourceIn, {100, 0, 50, 200}, {63, 0, 31, 125}},
    };
    for (const Case& c : cases) {
        auto ctx = BitmapContext::create(2, 1);
        // Fills both pixels, while the draw under test covers just the left one. The right pixel
        // then shows that modes which erase, such as clear and source-in, leave everything outside
        // the rectangle alone.
        ctx->draw(solid(1, 1, dst), 0, 0, 2, 1);
        ctx->setBlendMode(c.mode);
        ctx->draw(solid(1, 1, c.src), 0, 0, 1, 1);
        EXPECT_EQ(at(*ctx, 0, 0), c.expected) << int(c.mode);
        EXPECT_EQ(at(*ctx, 1, 0), dst) << "outside the drawn rect, mode " << int(c.mode);
    }
}

// The cut-out's texture step: a mask drawn to fill, then the photo at its
// own size at a fractional offset with source-in keeps the photo's colour
// only where the mask is, scaled by the mask's alpha.
TEST(BitmapContextTest, SourceInMasksThePhoto) {
    std::vector<uint8_t> mask;
    for (int x = 0; x < 4; ++x) {
        const uint8_t a = std::array<uint8_t, 4>{0, 64, 255, 255}[x];
        mask.insert(mask.end(), {a, a, a, a});
    }
    const Image photo = solid(10, 3, {200, 100, 50, 255});
    auto ctx = BitmapContext::create(8, 2);
    // Each mask pixel is stretched over two columns, so column 0 lies fully in the clear part and
    // column 7 fully in the opaque part.
    ctx->draw(*Image::fromRGBA(mask, 4, 1), 0, 0, 8, 2);
    ctx->setBlendMode(BlendMode::sourceIn);
    // The photo reaches from -1.25 to 8.75 across and from -0.5 to 2.5 down, covering the whole
    // context, so only the mask decides what remains. Being one flat colour, it isn't changed by
    // the fractional offset.
    ctx->draw(photo, -1.25, -0.5, 10, 3);
    for (int64_t y = 0; y < 2; ++y) {
        EXPECT_EQ(at(*ctx, 0, y), (std::array<uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(at(*ctx, 7, y), (std::array<uint8_t, 4>{200, 100, 50, 255}));
        const auto soft = at(*ctx, 3, y);  // half of mask pixel 1
        // Column 3 has its centre at 1.75 in the mask, between the pixels of alpha 64 and 255. The
        // test asks only for partial alpha, not for the exact value of the filter.
        EXPECT_GT(soft[3], 0);
        EXPECT_LT(soft[3], 255);
        // The colour must shrink by the same factor as the alpha, or the soft edge would look too
        // bright or too dark.
        EXPECT_NEAR(soft[0], 200 * soft[3] / 255.0, 1);
    }
}

TEST(BitmapContextTest, MakeImageIsASnapshotAndClearRectIsIntegral) {
    auto ctx = BitmapContext::create(6, 4);
    ctx->draw(solid(1, 1, {9, 9, 9, 255}), 0, 0, 6, 4);
    // Taken before the clearing, so it must still show pixel (2, 1) opaque after the context has
    // lost it.
    const auto before = ctx->makeImage();
    // The span 1.5 to 3.5 grows outward to 1 to 4, so half-covered pixels are cleared completely
    // rather than faded.
    ctx->clearRect(1.5, 0.5, 2, 1);  // pixels 1...3 of rows 0...1
    ASSERT_TRUE(before);
    EXPECT_EQ(before->pixel(2, 1)[3], 255);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 6; ++x)
            EXPECT_EQ(at(*ctx, x, y)[3], (x >= 1 && x <= 3 && y <= 1) ? 0 : 255) << x << "," << y;
}

TEST(PixelBufferTest, AllocateChecksSizes) {
    // Five floats need 20 bytes a row. A longer row such as 32 is kept as asked, 19 is too short
    // and refused, and leaving the row length out gives 5 for one-byte pixels.
    const auto buffer = PixelBuffer::allocate(PixelFormat::oneComponent32Float, 5, 3, 32);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->bytesPerRow(), 32);
    EXPECT_NE(buffer->baseAddress(), nullptr);
    EXPECT_EQ(PixelBuffer::allocate(PixelFormat::oneComponent8, 5, 3)->bytesPerRow(), 5);
    EXPECT_FALSE(PixelBuffer::allocate(PixelFormat::oneComponent32Float, 5, 3, 19));
    EXPECT_FALSE(PixelBuffer::allocate(PixelFormat::oneComponent8, 0, 3));
    // The cast makes a format value that allocate doesn't support, which must give no buffer
    // rather than a guessed pixel size.
    EXPECT_FALSE(PixelBuffer::allocate(PixelFormat(0x42475241), 5, 3));
}

}  // namespace
}  // namespace qv::gfx

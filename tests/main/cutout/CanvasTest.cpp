/*
 * Checks how a photo becomes the working canvas: scaled down to a limit on its longer side, never
 * up, and refused with the reason size when a side ends up too short. The canvas carries the same
 * pixels twice, as an image and as raw RGBA bytes, and the tests hold the two together. From those
 * bytes isCutout decides whether the photo brings its own transparency.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "main/cutout/Canvas.h"
#include "platform/imageio/ImageSource.h"

namespace qv {
namespace {

// The format has no alpha channel, so any alpha below 255 later on would come from scaling.
gfx::Image opaque(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return *gfx::Image::fromQImage(image);
}

TEST(CanvasTest, SizeIsTheScaledPhotoRoundedNeverEnlarged) {
    // The shorter side must be at least 16 after rounding. 2000 x 30 shrinks to 15.36, so 15, and
    // fails; 1025 x 16 shrinks to 15.98, so 16, and passes.
    struct Case {
        int w, h;
        int64_t limit;
        int64_t cw, ch;  // 0: fails with `size`
    } cases[] = {
        {4000, 3000, 1024, 1024, 768}, {1000, 20, 1024, 1000, 20}, {2000, 30, 1024, 0, 0},
        {30, 2000, 1024, 0, 0},        {16, 16, 1024, 16, 16},     {15, 300, 1024, 0, 0},
        {2048, 1025, 1024, 1024, 513},  // 512.5 rounds away from zero
        {641, 480, 320, 320, 240},     {1025, 16, 1024, 1024, 16}, {100, 100, 0, 0, 0},
        {100, 100, -5, 0, 0},
    };
    for (const Case& c : cases) {
        const auto canvas = Canvas::make(opaque(c.w, c.h), c.limit);
        // Zero marks a row that must be refused; the canvas must not be dereferenced there.
        if (c.cw == 0) {
            ASSERT_FALSE(canvas) << c.w << "x" << c.h << " at " << c.limit;
            EXPECT_EQ(canvas.reason(), SkipReason::size);
            continue;
        }
        ASSERT_TRUE(canvas) << c.w << "x" << c.h << " at " << c.limit;
        EXPECT_EQ(canvas->width, c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(canvas->height, c.ch) << c.w << "x" << c.h;
        EXPECT_EQ(canvas->image.width(), c.cw);
        EXPECT_EQ(canvas->image.height(), c.ch);
        ASSERT_EQ(canvas->rgba.size(), size_t(4 * c.cw * c.ch));
        EXPECT_EQ(canvas->rgba, canvas->image.rgbaBytes());
        // An opaque photo stays opaque at every size, edges included.
        for (size_t i = 3; i < canvas->rgba.size(); i += 4) ASSERT_EQ(canvas->rgba[i], 255);
        EXPECT_FALSE(canvas->isCutout());
    }
}

TEST(CanvasTest, CutoutNeedsOnePercentMostlyTransparentPixels) {
    // One percent of 100 x 100 is 100 pixels, so 99 are too few. Alpha 127 counts as mostly
    // transparent and 128 does not.
    struct Case {
        int count;
        uint8_t alpha;
        bool cutout;
    } cases[] = {
        {100, 127, true}, {99, 127, false}, {100, 128, false}, {100, 0, true}, {0, 0, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(4 * 100 * 100, 255);
        for (int i = 0; i < c.count; ++i) {
            // Steps of 97 scatter the pixels over the image; with at most 100 steps the index
            // stays below 10,000 and never repeats.
            uint8_t* p = &bytes[size_t(4 * (i * 97 % 10000))];
            // Colour equals alpha, so no colour byte exceeds its alpha, as premultiplied pixels
            // require.
            p[0] = p[1] = p[2] = p[3] = c.alpha;
        }
        const auto canvas = Canvas::make(*gfx::Image::fromRGBA(bytes, 100, 100), 1024);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->rgba, bytes) << "a same-size canvas is an exact copy";
        EXPECT_EQ(canvas->isCutout(), c.cutout) << c.count << " pixels of alpha " << int(c.alpha);
    }
}

TEST(CanvasTest, RealPhotos) {
    // An alpha channel alone does not make a cutout: the expected answer follows the pixels that
    // are really transparent.
    struct Case {
        const char* path;
        bool cutout;
    } cases[] = {
        {QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png", false},
        {QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/logo.png", false},  // RGBA, every pixel opaque
        {QUORVEL_TEST_PHOTOS_DIR "/tuxpaint-stamps-default/household/dishes/mug.png", true},
    };
    for (const Case& c : cases) {
        const auto source = imageio::ImageSource::open(c.path);
        ASSERT_TRUE(source) << c.path;
        const auto image = source->image();
        ASSERT_TRUE(image) << c.path;
        const auto canvas = Canvas::make(*image, 320);
        ASSERT_TRUE(canvas) << c.path;
        EXPECT_LE(std::max(canvas->width, canvas->height), 320);
        EXPECT_EQ(canvas->isCutout(), c.cutout) << c.path;
    }
}

}  // namespace
}  // namespace qv

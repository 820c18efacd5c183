#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/graphics/DropShadow.h"
#include "platform/graphics/Filters.h"
#include "platform/graphics/Image.h"

namespace qv::gfx {
namespace {

Image fromBytes(const std::vector<uint8_t>& bytes, int64_t w, int64_t h) {
    return *Image::fromRGBA(bytes, w, h);
}

// One-pixel black and white squares, opaque.
Image checkerboard(int64_t w, int64_t h) {
    std::vector<uint8_t> bytes;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    return fromBytes(bytes, w, h);
}

// Opaque vertical stripes, white on columns 2 ... 6 of every ten.
Image stripes(int64_t w, int64_t h) {
    std::vector<uint8_t> bytes;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t v = x % 10 >= 2 && x % 10 < 7 ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    return fromBytes(bytes, w, h);
}

TEST(LanczosScaled, ReducesToTheAskedSizeWithoutAliasing) {
    // A tenfold reduction of stripes ten pixels apart must average them to grey; a Lanczos
    // window that skips source pixels lands on the white ones every time.
    const auto scaled = lanczosScaled(stripes(120, 90), 12, 9);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), 12);
    EXPECT_EQ(scaled->height(), 9);
    for (int64_t y = 0; y < 9; ++y)
        for (int64_t x = 1; x + 1 < 12; ++x) {
            const auto p = scaled->pixel(x, y);
            EXPECT_NEAR(p[0], 128, 30) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
    const auto mild = lanczosScaled(checkerboard(120, 90), 61, 45);
    ASSERT_TRUE(mild);
    EXPECT_EQ(mild->width(), 61);
    EXPECT_EQ(mild->height(), 45);
}

TEST(LanczosScaled, KeepsPremultipliedColourAtMostItsAlpha) {
    // A hard opaque-to-clear edge rings; the ringing must not leave colour above alpha.
    std::vector<uint8_t> bytes;
    std::mt19937 rng(3);
    for (int i = 0; i < 40 * 40; ++i) {
        const bool on = (i % 40) < 20;
        const uint8_t a = on ? 255 : uint8_t(rng() % 40);
        bytes.insert(bytes.end(), {a, uint8_t(a / 2), a, a});
    }
    const auto scaled = lanczosScaled(fromBytes(bytes, 40, 40), 17, 17);
    ASSERT_TRUE(scaled);
    for (int64_t y = 0; y < 17; ++y)
        for (int64_t x = 0; x < 17; ++x) {
            const auto p = scaled->pixel(x, y);
            EXPECT_LE(p[0], p[3]);
            EXPECT_LE(p[1], p[3]);
            EXPECT_LE(p[2], p[3]);
        }
    EXPECT_FALSE(lanczosScaled(checkerboard(4, 4), 0, 3));
    EXPECT_FALSE(lanczosScaled(checkerboard(4, 4), 3, -1));
}

TEST(GaussianBlurred, ClampsAtTheEdges) {
    // An even colour stays even up to the border: the border repeats its pixels instead of
    // fading to black.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 30 * 20; ++i) bytes.insert(bytes.end(), {200, 100, 50, 255});
    const Image even = fromBytes(bytes, 30, 20);
    const Image blurred = gaussianBlurred(even, 4);
    EXPECT_EQ(blurred.width(), 30);
    EXPECT_EQ(blurred.rgbaBytes(), even.rgbaBytes());

    // A black-white step spreads across the edge.
    const Image board = checkerboard(30, 20);
    const auto smooth = gaussianBlurred(board, 2).pixel(10, 10);
    EXPECT_NEAR(smooth[0], 128, 8);
    for (const double sigma : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(gaussianBlurred(board, sigma).rgbaBytes(), board.rgbaBytes());
}

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(DropShadow, FallsBeneathTheContentAtItsOffset) {
    QImage image = canvas(40, 40);
    {
        QPainter painter(&image);
        // The offset is in device pixels: the doubled scale moves the square, not the shadow.
        painter.scale(2, 2);
        drawWithShadow(painter, QRectF(5, 5, 5, 5), {QColor(0, 0, 255), QPointF(3, 4), 0},
                       [](QPainter& p) { p.fillRect(QRectF(5, 5, 5, 5), Qt::white); });
    }
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 255, 255));  // the square, device (10 ... 20)
    EXPECT_EQ(image.pixel(22, 23), qRgb(0, 0, 255));      // its shadow at (13 ... 23, 14 ... 24)
    EXPECT_EQ(qAlpha(image.pixel(24, 25)), 0);
    EXPECT_EQ(qAlpha(image.pixel(11, 9)), 0);
}

TEST(DropShadow, CastsOneShadowForEverythingDrawn) {
    // Two overlapping squares under a half-transparent shadow: where they overlap, the shadow
    // is no darker than under one of them.
    QImage image = canvas(60, 40);
    {
        QPainter painter(&image);
        drawWithShadow(painter, QRectF(0, 0, 60, 40), {QColor(0, 0, 0, 128), QPointF(0, 20), 0},
                       [](QPainter& p) {
                           p.fillRect(QRectF(5, 5, 20, 10), Qt::white);
                           p.fillRect(QRectF(15, 5, 20, 10), Qt::white);
                       });
    }
    EXPECT_EQ(qAlpha(image.pixel(8, 30)), qAlpha(image.pixel(20, 30)));
    EXPECT_NEAR(qAlpha(image.pixel(20, 30)), 128, 1);
}

TEST(DropShadow, BlursByHalfTheRadius) {
    QImage sharp = canvas(80, 80), soft = canvas(80, 80);
    const auto square = [](QPainter& p) { p.fillRect(QRectF(30, 20, 20, 20), Qt::white); };
    {
        QPainter painter(&sharp);
        drawWithShadow(painter, QRectF(30, 20, 20, 20), {QColor(0, 0, 0), QPointF(0, 25), 0},
                       square);
    }
    {
        QPainter painter(&soft);
        drawWithShadow(painter, QRectF(30, 20, 20, 20), {QColor(0, 0, 0), QPointF(0, 25), 8},
                       square);
    }
    // Sigma 4: the shadow's edge at x = 30 falls to half there and reaches out about 3 sigma.
    EXPECT_EQ(qAlpha(sharp.pixel(28, 55)), 0);
    EXPECT_GT(qAlpha(soft.pixel(28, 55)), 40);
    EXPECT_NEAR(qAlpha(soft.pixel(30, 55)), 128, 24);
    EXPECT_EQ(qAlpha(soft.pixel(16, 55)), 0);
}

}  // namespace
}  // namespace qv::gfx

namespace qv::gfx {
namespace {

// Saturation moves colours away from their grey, never out of 0 … alpha; grey stays grey.
TEST(Saturated, ScalesTheDistanceFromGreyWithinAlpha) {
    struct Case {
        std::vector<uint8_t> in;
        double factor;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {{128, 128, 128, 255}, 1.2, {128, 128, 128, 255}},
        {{200, 100, 100, 255}, 1.2, {216, 96, 96, 255}},
        {{100, 50, 50, 128}, 1.2, {108, 48, 48, 128}},
        {{250, 10, 10, 255}, 2.0, {255, 0, 0, 255}},
        {{120, 60, 60, 120}, 3.0, {120, 34, 34, 120}},
        {{200, 100, 100, 255}, 0.0, {121, 121, 121, 255}},
    };
    for (const Case& c : cases) {
        const Image out = saturated(*Image::fromRGBA(c.in, 1, 1), c.factor);
        const auto p = out.pixel(0, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(int(p[size_t(k)]), int(c.out[size_t(k)]), 1)
                << "factor " << c.factor << " component " << k;
    }
}

}  // namespace
}  // namespace qv::gfx

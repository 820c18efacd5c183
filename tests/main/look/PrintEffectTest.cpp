#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "main/look/PrintEffect.h"

namespace qv {
namespace {

// Opaque: a diagonal ramp with a dark cross through the middle, so blur and scale show.
gfx::Image pattern(int64_t w, int64_t h) {
    std::vector<uint8_t> bytes;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const bool cross = std::abs(x - w / 2) < w / 12 || std::abs(y - h / 2) < h / 12;
            const auto v = uint8_t(cross ? 20 : 80 + (150 * (x + y)) / (w + h));
            bytes.insert(bytes.end(), {v, uint8_t(255 - v), 160, 255});
        }
    return *gfx::Image::fromRGBA(bytes, w, h);
}

TEST(PrintEffect, MakesItsBitmapsAtMostTheirPixelsPerPoint) {
    struct Case {
        const char* name;
        int64_t width, height;
        geo::Size points;
        int64_t sharpWidth, sharpHeight;
        bool sharpIsThumbnail;
        std::optional<std::pair<int64_t, int64_t>> softened;
    };
    const Case cases[] = {
        // A 768-pixel thumbnail on a 158 x 118.5 print: reduced to ceil(2.5 x points).
        {"reduced", 768, 576, {158, 118.5}, 395, 297, false, {{158, 118}}},
        // Already small enough in both directions: the thumbnail itself.
        {"small enough", 395, 296, {158, 118.5}, 395, 296, true, {{158, 118}}},
        // Reduced along one side only.
        {"one side", 300, 600, {150, 170}, 300, 425, false, {{150, 300}}},
        // A keepsake's crop on its 104 x 177 print.
        {"keepsake", 303, 516, {104, 177}, 260, 443, false, {{104, 177}}},
        // Never enlarged, neither is the softened copy.
        {"tiny", 40, 80, {85, 170}, 40, 80, true, {{40, 80}}},
        // Without a width in points there is nothing to soften.
        {"no size", 40, 80, {0, 0}, 40, 80, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const gfx::Image thumbnail = pattern(c.width, c.height);
        const PrintEffect effect(thumbnail, c.points);
        EXPECT_EQ(effect.sharp().width(), c.sharpWidth) << c.name;
        EXPECT_EQ(effect.sharp().height(), c.sharpHeight) << c.name;
        EXPECT_EQ(effect.sharp().constBits() == thumbnail.constBits(), c.sharpIsThumbnail)
            << c.name;
        ASSERT_EQ(effect.softened().has_value(), c.softened.has_value()) << c.name;
        if (!c.softened) continue;
        EXPECT_EQ(effect.softened()->width(), c.softened->first) << c.name;
        EXPECT_EQ(effect.softened()->height(), c.softened->second) << c.name;
    }
}

TEST(PrintEffect, SoftensByThreeAndAHalfPoints) {
    // A white line two pixels wide on black, at one pixel per point in the softened copy: a
    // Gaussian of 3.5 points spreads it to about a ninth of its brightness.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint8_t v = x == 100 || x == 101 ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    const PrintEffect effect(*gfx::Image::fromRGBA(bytes, 200, 100), {100, 50});
    const auto& soft = *effect.softened();
    ASSERT_EQ(soft.width(), 100);
    EXPECT_NEAR(soft.pixel(50, 25)[0], 29, 6);
    EXPECT_NEAR(soft.pixel(54, 25)[0], 15, 6);
    EXPECT_EQ(soft.pixel(50, 25)[3], 255);
}

// The print of a 60 x 40 picture at (20, 20) on a 100 x 90 grey canvas.
QImage drawn(const PrintEffect& effect, double bend, double blur) {
    QImage image(100, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xEC, 0xE6, 0xDC));
    QPainter painter(&image);
    effect.draw(painter, {{20, 20}, {60, 40}}, bend, blur);
    return image;
}

const std::string kGoldens = QUORVEL_FIXTURES_DIR "/prints";

// Compares with a golden picture, channel by channel within a tolerance (antialiasing and
// rounding may move by a level or two). QUORVEL_UPDATE_GOLDENS=1 writes the goldens instead.
void expectLikeGolden(const QImage& image, const std::string& name) {
    const std::string path = kGoldens + "/" + name + ".png";
    if (std::getenv("QUORVEL_UPDATE_GOLDENS")) {
        ASSERT_TRUE(image.save(QString::fromStdString(path)));
        return;
    }
    const QImage golden =
        QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(golden.size(), image.size()) << path;
    int off = 0, worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            worst = std::max(worst, d);
            if (d > 3) ++off;
        }
    EXPECT_LE(off, image.width() * image.height() / 200) << name << ", worst " << worst;
    EXPECT_LE(worst, 48) << name;
}

TEST(PrintEffect, DrawsTheFlatAndTheCurledPrint) {
    const PrintEffect effect(pattern(150, 100), {60, 40});
    expectLikeGolden(drawn(effect, 0, 0), "flat");
    expectLikeGolden(drawn(effect, 1, 0.5), "curled");

    const QImage flat = drawn(effect, 0, 0);
    // White paper 4 points around the picture, the shadow 2 points lower.
    EXPECT_EQ(flat.pixel(50, 17), qRgb(255, 255, 255));
    EXPECT_EQ(flat.pixel(17, 40), qRgb(255, 255, 255));
    EXPECT_LT(qRed(flat.pixel(50, 65)), 0xEC);             // below the paper's bottom edge at 64
    EXPECT_EQ(flat.pixel(50, 5), qRgb(0xEC, 0xE6, 0xDC));  // nothing well above it
}

TEST(PrintEffect, ClampsBendAndBlur) {
    const PrintEffect effect(pattern(150, 100), {60, 40});
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const QImage flat = drawn(effect, 0, 0), full = drawn(effect, 1, 1);
    EXPECT_EQ(drawn(effect, -0.5, -2), flat);
    EXPECT_EQ(drawn(effect, nan, nan), flat);
    EXPECT_EQ(drawn(effect, 7, 3), full);
    EXPECT_NE(drawn(effect, 0.5, 0), flat);
    // Blur 1 shows only the softened copy; blur 0 only the sharp one.
    EXPECT_NE(drawn(effect, 0, 1), flat);
    EXPECT_NE(drawn(effect, 0, 0.5), drawn(effect, 0, 1));
}

}  // namespace
}  // namespace qv

/*
 * Checks the written side of a postcard and the panel that shows an exported cut-out. The message
 * is compared as plain text, while the checkerboard and the cut-out are painted into an image and
 * sampled at chosen points. The card() helper supplies a card with a lantern on it, which serves
 * both as a source of messages and as the counterexample that has no cut-out to show.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <string>

#include "main/pages/PostcardBack.h"
#include "tests/main/pages/PagesTesting.h"

namespace qv {
namespace {

Postcard card(std::string note, std::optional<std::string> signOff) {
    return Postcard{.item = GiftItem(Keepsake::lantern),
                    .to = "Ana",
                    .from = "Ben",
                    .note = std::move(note),
                    .title = std::nullopt,
                    .signOff = std::move(signOff),
                    .theme = std::nullopt};
}

TEST(MessageSide, ReadsDearThenTheNoteThenTheSignature) {
    EXPECT_EQ(MessageSide::message(card("See you soon", std::nullopt)).toStdString(),
              "Dear Ana,\nSee you soon\nLove, Ben");
    // Line breaks in the note are kept, and a sign-off of the card's own replaces "Love" while the
    // comma and the sender stay.
    EXPECT_EQ(MessageSide::message(card("Two\nlines", "Cheers")).toStdString(),
              "Dear Ana,\nTwo\nlines\nCheers, Ben");
}

// 14 × 14 squares of 8 points on a 112-point canvas, grey where row + column is even.
TEST(Checkerboard, GreySquaresWhereRowAndColumnAddUpEven) {
    test::application();
    // A new QImage has uninitialised pixels, so the white squares have to be painted as well as
    // the grey ones.
    QImage image(112, 112, QImage::Format_RGB32);
    QPainter painter(&image);
    Checkerboard::draw(painter, QRectF(0, 0, 112, 112));
    painter.end();
    int grey = 0;
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 14; ++c) {
            // The sample is the middle of a square, away from its edges: row 0, column 1 is read
            // at (12, 4).
            const QRgb p = image.pixel(8 * c + 4, 8 * r + 4);
            const bool isGrey = qRed(p) == 224;
            EXPECT_EQ(isGrey, (r + c) % 2 == 0) << r << " " << c;
            grey += isGrey;
            if (!isGrey) {
                EXPECT_EQ(qRed(p), 255);
            }
        }
    EXPECT_EQ(grey, 98);
}

// A 16 × 24 cut-out fills 100 points of the 112-point frame's height, each pixel a sharp
// 4.17-point square.
TEST(ExportedCutout, TheFilesPixelsDrawnLargeAndUnsmoothed) {
    test::application();
    SubjectPixels pixels;
    pixels.width = 16;
    pixels.height = 24;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 16; ++x) {
            // Neighbours across and down are always opposites, pure blue (0, 0, 255) or pure red
            // (255, 0, 0), so any blending would show as a red value in between.
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            pixels.rgba.insert(pixels.rgba.end(), {v, 0, std::uint8_t(255 - v), 255});
        }
    const Postcard preview{.item = GiftItem(pixels),
                           .to = "Ana",
                           .from = "Ben",
                           .note = "Hi",
                           .title = std::nullopt,
                           .signOff = std::nullopt,
                           .theme = std::nullopt};
    // A panel needs both the flag and an item made of pixels; each of these two calls lacks one of
    // them.
    EXPECT_FALSE(ExportedCutout::of(preview, false));
    EXPECT_FALSE(ExportedCutout::of(card("Hi", std::nullopt), true));
    const auto panel = ExportedCutout::of(preview, true);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->sizeText().toStdString(), "16 × 24 px");
    EXPECT_EQ(panel->accessibleLabel().toStdString(),
              "Cutout in the gift file, 16 by 24 pixels. The recipient sees any faces, labels or "
              "text in it.");
    const QRectF picture = panel->pictureRect({0, 0});
    // The height sets the scale: 16 × 100 / 24 = 66.667, centred in the 112-point frame at 56.
    EXPECT_NEAR(picture.width(), 66.667, 0.01);
    EXPECT_NEAR(picture.height(), 100, 1e-9);
    EXPECT_NEAR(picture.center().x(), 56, 1e-9);

    // At 3 device pixels a point a cut-out pixel is 12.5 device pixels: inside one there is no
    // blend of its neighbours.
    QImage image(336, 420, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(3, 3);
    panel->draw(painter, {0, 0});
    painter.end();
    const QRectF p = QRectF(picture.topLeft() * 3, picture.size() * 3);
    const double side = p.width() / 16;
    for (int x = 0; x < 16; ++x) {
        // The two samples lie at 15% and 85% of the same cut-out pixel, about 1.9 and 10.6 of its
        // 12.5 device pixels, in the middle of row 5.
        const QRgb left = image.pixel(int(p.left() + side * (x + 0.15)), int(p.top() + side * 5.5));
        const QRgb right =
            image.pixel(int(p.left() + side * (x + 0.85)), int(p.top() + side * 5.5));
        EXPECT_EQ(left, right) << x;
        EXPECT_TRUE(qRed(left) == 0 || qRed(left) == 255) << x;
    }
}

}  // namespace
}  // namespace qv

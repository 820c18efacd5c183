#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>

#include "platform/graphics/FlippedDrawing.h"
#include "platform/graphics/GuiApplication.h"

namespace qv::gfx {
namespace {

// The rows and columns holding pixels of any alpha.
struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

Ink ink(const Image& image) {
    Ink box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y)[3] < 128) continue;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

TEST(FlippedDrawingTest, RectanglesAreGivenByTheirLowerLeftCorner) {
    auto context = BitmapContext::create(20, 20);
    {
        FlippedDrawing drawing(*context);
        drawing.painter().fillRect(QRectF(2, 0, 10, 5), Qt::black);
        // A translate-and-scale drawing space: its unit square lands 8 up, 4 across.
        drawing.painter().translate(4, 8);
        drawing.painter().scale(3, 3);
        drawing.painter().fillRect(QRectF(0, 0, 1, 1), Qt::red);
    }
    const auto image = *context->makeImage();
    EXPECT_EQ(image.pixel(2, 19)[3], 255);
    EXPECT_EQ(image.pixel(11, 15)[3], 255);
    EXPECT_EQ(image.pixel(11, 14)[3], 0);
    EXPECT_EQ(image.pixel(1, 19)[3], 0);
    // The red square covers y-up 8 … 11, rows 9 … 11 from the top.
    EXPECT_EQ(image.pixel(5, 10)[0], 255);
    EXPECT_EQ(image.pixel(5, 8)[3], 0);
    EXPECT_EQ(image.pixel(5, 12)[0], 0);
}

TEST(FlippedDrawingTest, StrokesScaleWithTheDrawingAndHaveButtEnds) {
    auto context = BitmapContext::create(40, 40);
    {
        FlippedDrawing drawing(*context);
        drawing.painter().scale(10, 10);
        drawing.painter().setPen(FlippedDrawing::stroke(Qt::black, 0.4));
        drawing.painter().drawLine(QPointF(1, 2), QPointF(3, 2));
    }
    const Ink box = ink(*context->makeImage());
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 29);
    EXPECT_EQ(box.top, 40 - 22);
    EXPECT_EQ(box.bottom, 40 - 19);
}

TEST(FlippedDrawingTest, TextLineIsCentredOnItsBaselineWithLetterSpacing) {
    ASSERT_TRUE(ensureGuiApplication());
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    auto draw = [&](double tracking) {
        auto context = BitmapContext::create(400, 200);
        FlippedDrawing drawing(*context);
        EXPECT_TRUE(drawing.centredLine("HIH", font, 40, tracking, Qt::black, 200, 60));
        return context;
    };
    auto plain = draw(0);
    const Ink tight = ink(*plain->makeImage());
    // Capitals stand on the baseline, 60 up from the bottom: their last row is 200 − 60 − 1.
    EXPECT_NEAR(tight.bottom, 139, 1);
    EXPECT_NEAR(tight.top, 139 - 29, 4);  // about 0.73 of 40 pixels high
    EXPECT_NEAR((tight.left + tight.right) / 2.0, 200, 2);
    // Ten pixels after every letter: the ink is 20 wider between the first and last letters and
    // moves 5 to the left, the spacing after the last letter being measured too.
    auto spaced = draw(10);
    const Ink wide = ink(*spaced->makeImage());
    EXPECT_NEAR(wide.right - wide.left, tight.right - tight.left + 20, 1);
    EXPECT_NEAR((wide.left + wide.right) / 2.0, (tight.left + tight.right) / 2.0 - 5, 1);
}

TEST(FlippedDrawingTest, NoTextWithoutAGuiApplication) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "a GUI application is already running";
    auto context = BitmapContext::create(40, 40);
    FlippedDrawing drawing(*context);
    EXPECT_FALSE(drawing.centredLine("A", QFont(), 20, 0, Qt::black, 20, 10));
}

}  // namespace
}  // namespace qv::gfx

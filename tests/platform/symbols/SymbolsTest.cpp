/*
 * Checks symbol icons by painting them offscreen and counting the pixels they cover, so no
 * reference images are needed. Each pictogram is drawn in black on a clear 48-pixel square, and
 * its count must lie in a loose range or exceed that of a related symbol. The suite first makes
 * sure that a QGuiApplication exists, because Qt's fonts and painting of icons depend on one.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/symbols/Symbols.h"

namespace qv {
namespace {

// The pixels a symbol leaves at least half covered on a 48 × 48 transparent square.
int inked(std::string_view name, QIcon::Mode mode = QIcon::Normal) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this fill, stray alpha would count as ink.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        symbolIcon(name, 48, QFont::Medium, Qt::black)
            .paint(&painter, image.rect(), Qt::AlignCenter, mode);
    }
    // Only alpha is tested, so the count does not depend on the ink's colour.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 127;
    return count;
}

class SymbolsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt keeps a reference to argc and the argv pointers for the application's whole life, so
        // all three must be static rather than locals of this function.
        static int argc = 1;
        static char name[] = "symbols_tests";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
};

TEST_F(SymbolsTest, EveryPictogramTheViewsNameDrawsInsideItsBox) {
    for (const char* name : {"arrow.uturn.backward",
                             "book",
                             "checkmark",
                             "checkmark.seal",
                             "chevron.left",
                             "chevron.right",
                             "exclamationmark.circle",
                             "eye",
                             "eye.slash",
                             "gift",
                             "lock",
                             "moon.stars",
                             "photo",
                             "photo.stack",
                             "pin",
                             "pin.fill",
                             "pin.slash",
                             "plus",
                             "square.and.arrow.down",
                             "square.and.arrow.up",
                             "trash"}) {
        EXPECT_TRUE(hasSymbol(name)) << name;
        const int ink = inked(name);
        // The square has 2304 pixels. A blank drawing fails the lower bound, and a solid box fails
        // the upper one of 1728.
        EXPECT_GT(ink, 20) << name;
        EXPECT_LT(ink, 48 * 48 * 3 / 4) << name;
    }
}

TEST_F(SymbolsTest, AnUnknownNameIsAnEmptyIcon) {
    EXPECT_FALSE(hasSymbol("pin.fil"));
    EXPECT_TRUE(symbolIcon("pin.fil", 16, QFont::Medium, Qt::black).isNull());
}

TEST_F(SymbolsTest, AFilledNameFillsItsOutline) {
    EXPECT_GT(inked("pin.fill"), inked("pin") + 100);
}

}  // namespace
}  // namespace qv

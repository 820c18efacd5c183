/*
 * Tests the shelf's button and overlay by rendering each into a transparent image and reading its
 * pixels, and asks Qt which child lies under a point to see where clicks would go. The application
 * is started by a global test environment, so it exists before the first test builds a widget.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include "main/shell/panel/Overlay.h"
#include "main/shell/panel/ShelfButton.h"
#include "tests/main/shell/drawing/RecordingDevice.h"

namespace qv {
namespace {

// Widgets need the QApplication before anything else makes a QGuiApplication.
struct Application : ::testing::Environment {
    void SetUp() override { test::application(); }
};
// Initialising this global registers the environment before the tests run; GoogleTest then owns
// and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new Application);

QImage grab(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty flags leave out the window background and child widgets, so what is not transparent
    // was painted by the widget itself.
    widget.render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

TEST(ShelfButton, CapsuleDarkensWhilePressed) {
    ShelfButton button(QStringLiteral("•••"));
    button.resize(60, 30);
    // On the middle row the capsule has its full width, and x 8 is near its left end, away from
    // the title.
    const QColor idle = grab(button).pixelColor(8, 15);
    // Sets the pressed look without a mouse and without emitting clicked().
    button.setDown(true);
    const QColor pressed = grab(button).pixelColor(8, 15);
    EXPECT_NEAR(idle.red(), 69, 1);
    EXPECT_NEAR(pressed.red(), 37, 1);
    EXPECT_NEAR(idle.alphaF(), 0.96, 0.01);
    EXPECT_LT(pressed.lightness(), idle.lightness());
    // Corners stay clear: a capsule, no bezel.
    EXPECT_EQ(grab(button).pixelColor(0, 0).alpha(), 0);
    // The title is drawn in white on the capsule; without one only the capsule.
    const auto whitePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() > 200) ++count;
        return count;
    };
    button.setDown(false);
    EXPECT_GT(whitePixels(grab(button)), 10);
    button.setText({});
    EXPECT_EQ(whitePixels(grab(button)), 0);
}

TEST(Overlay, NeverTakesAClickAndDrawsOnlyItsRing) {
    QWidget shelf;
    shelf.resize(400, 300);
    auto* below = new QPushButton(&shelf);
    below->setGeometry(10, 10, 100, 40);
    auto* overlay = new Overlay(&shelf);
    overlay->setGeometry(0, 0, 400, 300);
    overlay->raise();
    EXPECT_EQ(shelf.childAt(50, 30), below);
    // The overlay covers this point too, so childAt() would return it if it accepted the mouse.
    EXPECT_EQ(shelf.childAt(300, 200), nullptr);
    EXPECT_EQ(overlay->accessibleName(), "Shelf");

    const auto drawnPixels = [&] {
        const QImage image = grab(*overlay);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0) ++count;
        return count;
    };
    EXPECT_EQ(drawnPixels(), 0);
    overlay->setRing(QRectF(100, 100, 120, 80));
    // The outline is 2 * (120 + 80) = 400 long, so more than 800 pixels means a ring over two
    // pixels wide.
    EXPECT_GT(drawnPixels(), 2 * (120 + 80) * 2);
    // The point is on the ring's top edge, which runs from x 100 to 220 at y 100.
    EXPECT_EQ(shelf.childAt(150, 100), nullptr);  // not even on its ring
}

}  // namespace
}  // namespace qv

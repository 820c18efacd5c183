/*
 * Shows photo inspector pages as real windows, saves a screenshot of them and checks both the
 * page's state and the pixels that reached the display. A test opens a page through the inherited
 * fixture, makes its selection if it needs one, then calls shoot(), which shows the window and
 * returns what the screen held. miniatureDrawn() then reads that picture in the window's
 * coordinates, so it has to come from the same page.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <chrono>

#include "main/pages/MiniatureView.h"
#include "tests/main/shell/inspector/RealInspector.h"
#include "tests/main/shell/live/LiveApplication.h"
#include "tests/platform/desktop/live/NeededPiece.h"

namespace qv::test {
namespace {

// GoogleTest takes ownership of the registered environment. Registering it from a static
// initialiser puts it in place before the tests run, and the variable exists just to make that
// call happen.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(LiveApplication::instance = new LiveApplication);

// Inspector pages as top-level windows on the private display, photographed.
class InspectorWindow : public RealInspector {
protected:
    InspectorWindow() {
        // Set in the constructor, so the screen list is there before a test body opens its page.
        shell.panel.screenList = {{{{0, 0}, {1280, 800}}, {{0, 0}, {1280, 800}}, 1, {}}};
    }

    // The page shown, drawn and grabbed into <build>/screenshots/inspector-NAME.png.
    QImage shoot(const char* name) {
        page->setWindowTitle(QString::fromStdString(page->title()));
        page->show();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // windowHandle() is null until the native window exists, so it is tested first. After five
        // seconds the loop gives up and the grab goes ahead without an exposure.
        while (!(page->windowHandle() && page->windowHandle()->isExposed()) &&
               std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // repaint() paints at once instead of queueing, and the pass through the event loop lets
        // the result go out before the screen is read back.
        page->repaint();
        QCoreApplication::processEvents();
        const QImage picture = page->screen()->grabWindow(page->winId()).toImage();
        QDir().mkpath(QUORVEL_SCREENSHOTS_DIR);
        picture.save(QString(QUORVEL_SCREENSHOTS_DIR) + "/inspector-" + name + ".png");
        return picture;
    }
    // Whether the miniature drew anything: some pixel of its square differs from the page.
    static bool miniatureDrawn(const QImage& picture, const PhotoInspector& view) {
        // The picture covers the whole top-level window, so the miniature's corner is mapped from
        // the view to that window.
        const QPoint origin = view.mapTo(view.window(), view.miniature()->geometry().topLeft());
        // A pixel just inside the corner stands for the background, so no theme colour is fixed
        // here. The loops sample 20 to 96 in steps of 4, which is 20 by 20 points, and stop at the
        // first that differs.
        const QColor background = picture.pixelColor(origin + QPoint(2, 2));
        for (int y = 20; y < 100; y += 4)
            for (int x = 20; x < 100; x += 4)
                if (picture.pixelColor(origin + QPoint(x, y)) != background) return true;
        return false;
    }
};

TEST_F(InspectorWindow, ShowsTheCupsCropAndPreview) {
    QV_NEEDS_PIECE(LiveApplication::ready(), "an X server and window manager");
    PhotoInspector& view = open(kPhotos + "coffee.png", "coffee");
    view.select(SubjectChoice::crop({{0.26, 0.02}, {0.46, 0.78}}), false);
    settle();
    const QImage picture = shoot("coffee");
    EXPECT_EQ(status(), "Choose Apply to keep this miniature.");
    EXPECT_TRUE(miniatureDrawn(picture, view));
}

TEST_F(InspectorWindow, ShowsWhyTheCatStaysAPhoto) {
    QV_NEEDS_PIECE(LiveApplication::ready(), "an X server and window manager");
    PhotoInspector& view = open(kPhotos + "chelsea.png", "chelsea");
    // The returned picture isn't needed, since the miniature is expected to be hidden; the call
    // still leaves the screenshot on disk.
    shoot("chelsea");
    EXPECT_EQ(status(), "Pets, animals, and plants stay as photos");
    EXPECT_TRUE(view.miniature()->isHidden());
}

TEST_F(InspectorWindow, ShowsTheLanternsMiniature) {
    QV_NEEDS_PIECE(LiveApplication::ready(), "an X server and window manager");
    shell.stage.cardState.photos = Stage::demoPhotos(resources().filesystemPath());
    shell.stage.cardState.albumName = "Japan 2023";
    PhotoInspector& view = open(resources().appending("20230330_090428.jpg").path(), "Garden");
    const QImage picture = shoot("lantern");
    EXPECT_TRUE(miniatureDrawn(picture, view));
}

}  // namespace
}  // namespace qv::test

/*
 * Opens the stage in a real top-level window on an X server, puts it at three moments in turn and
 * grabs what the screen shows. Each picture is saved as a PNG, then checked by its difference from
 * another or by the colour of single pixels. The moments share one stage, so what is set for one
 * picture is still set for the next.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <chrono>

#include "main/shell/stage/Stage.h"
#include "main/shell/stage/StageCompositor.h"
#include "main/shell/stage/StageView.h"
#include "platform/files/Resources.h"
#include "platform/render/Renderer.h"
#include "tests/main/shell/live/LiveApplication.h"
#include "tests/platform/desktop/live/NeededPiece.h"

namespace qv {
namespace {

// GoogleTest takes ownership of the environment and deletes it. Registering it from a static's
// initialiser gets it in before RUN_ALL_TESTS runs.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(
    test::LiveApplication::instance = new test::LiveApplication);

// Runs the event loop until `done` or two seconds have passed.
template <class F>
bool waitFor(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition is tested before the clock, so one that holds at once succeeds without
    // handling any event.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

Reveal revealAt(const Stage& stage, double t) {
    Reveal reveal;
    reveal.time = t;
    reveal.count = std::int64_t(stage.album.photos.size());
    for (const Photo& photo : stage.album.photos) reveal.order.push_back(photo.index);
    return reveal;
}

TEST(StageWindow, ShowsCardLiftAndShelfInATopLevelWindow) {
    QV_NEEDS_PIECE(test::LiveApplication::ready(), "an X server and window manager");
    // The pictures come from the X server, where a plugin such as offscreen would show no window.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Stage stage;
    stage.prepare(files::resourcePath("Vaveduze.glb").parent_path(),
                  [](Keepsake) { return nullptr; });
    auto renderer = render::Renderer::create(0);
    QV_NEEDS_PIECE(renderer, "an OpenGL 3.3 context");
    // Locals are destroyed in reverse order, so the view goes before its compositor and the
    // compositor before the stage.
    StageCompositor compositor(stage, std::move(renderer));
    StageView view(compositor);
    view.setWindowTitle("Quorvel stage");
    view.setStyleSheet("background: rgb(222, 226, 232)");
    view.setAutoFillBackground(true);
    view.resize(1240, 640);
    view.show();
    // show() only asks for the window; until it is exposed, a grab may catch nothing of it.
    ASSERT_TRUE(waitFor([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));

    QDir().mkpath(QUORVEL_SCREENSHOTS_DIR);
    const auto shoot = [&](const char* name) {
        view.repaint();
        QCoreApplication::processEvents();
        const QImage picture =
            view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        picture.save(QString(QUORVEL_SCREENSHOTS_DIR) + "/stage-" + name + ".png");
        return picture;
    };

    stage.display(revealAt(stage, -1));
    stage.album.hovered = true;
    stage.album.setNeedsDisplay();
    const QImage card = shoot("card");
    // The grab is measured in device pixels, so this also needs a screen scale of 1.
    ASSERT_EQ(card.size(), QSize(1240, 640));
    EXPECT_EQ(card.pixelColor(56 + 578, 105 + 351), QColor(8, 94, 159));  // the hovered button

    // 1.6 lies between the marks 1.12 and 2.26, while the first figure crosses towards the shelf.
    stage.display(revealAt(stage, 1.6));
    const QImage lift = shoot("lift");
    EXPECT_NE(lift, card);

    stage.display(revealAt(stage, 11.7));
    stage.shelf.showReplay = true;
    stage.shelf.showsBook = true;
    // The badge runs from 792 to 888, centred on 840 like the middle one of three places.
    stage.shelf.giftSlots[1] = {.index = 1,
                                .width = 150,
                                .sender = "Ana",
                                .badge = {{792, 400}, {96, 22}},
                                .open = nullptr};
    const QImage shelf = shoot("shelf");
    // The replay control's dark capsule over the board, left of its title.
    const QColor control = shelf.pixelColor(1088, 467);
    EXPECT_NEAR(control.red(), 69, 8);
    EXPECT_NEAR(control.green(), 40, 8);
    EXPECT_NEAR(control.blue(), 27, 8);
    // No card any more.
    EXPECT_EQ(shelf.pixelColor(56 + 400, 105 + 150), QColor(222, 226, 232));
}

}  // namespace
}  // namespace qv

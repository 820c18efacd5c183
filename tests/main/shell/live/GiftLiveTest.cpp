/*
 * Shows gift pages in a real panel, plays their animations on a clock moved by hand and checks
 * phases, texts, pixels and accessibility. The suite shares one renderer and one prepared stage,
 * while the panel, session, clock and animation driver are new for each test. A test calls show()
 * first, clicks the main button to start the reveal, and then moves time on with runTo(), whose
 * moments count from the start and so have to grow from call to call. The screenshots from grab()
 * are saved for viewing, and one is also checked for its pixels.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTextEdit>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "main/pages/Recipient.h"
#include "main/shell/panel/DetailPage.h"
#include "main/shell/stage/GiftScene.h"
#include "main/shell/panel/PresentationPanel.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "platform/render/Renderer.h"
#include "tests/main/pages/ManualAnimationDriver.h"
#include "tests/main/shell/live/LiveApplication.h"

namespace qv {
namespace {

// A cut-out of the cup in skimage's coffee photo: the photo scaled down under an elliptical
// outline around the cup and saucer, premultiplied.
std::optional<SubjectPixels> coffeeCutout() {
    // A missing photo loads as a null image, and the empty result lets the test fail on its own
    // assertion.
    QImage photo(QStringLiteral(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png"));
    if (photo.isNull()) return std::nullopt;
    QImage small = photo.scaled(120, 94, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGBA8888);
    SubjectPixels pixels;
    pixels.width = small.width();
    pixels.height = small.height();
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            // Measures from the pixel's centre, hence the half. The outline is centred on (58, 47)
            // with radii 50 and 42, so dx² + dy² is 1 on the outline itself.
            const double dx = (x + 0.5 - 58) / 50.0, dy = (y + 0.5 - 47) / 42.0;
            // The factor 12 makes the edge about two pixels wide on the long axis. In row 46,
            // pixel 57 is clamped to 1, pixel 107 gives about 0.24, and pixel 108 lies outside and
            // gives 0.
            const double a = std::clamp((1 - (dx * dx + dy * dy)) * 12, 0.0, 1.0);
            const QRgb p = small.pixel(x, y);
            // With a = 0.237 a colour value of 200 is stored as 47, beside an alpha of 60.
            for (int c : {qRed(p), qGreen(p), qBlue(p)})
                pixels.rgba.push_back(std::uint8_t(std::lround(c * a)));
            pixels.rgba.push_back(std::uint8_t(std::lround(255 * a)));
        }
    return pixels;
}

// Holds what a gift page needs to run without real time: show() builds the page around a session,
// and runTo() moves the animations and the scene together.
class GiftLiveTest : public ::testing::Test {
protected:
    // The renderer and the prepared stage (its templates and lights), made once for the suite.
    static void SetUpTestSuite() {
        // Returns without a failure of its own; SetUp reports the missing display for each test.
        if (!test::LiveApplication::ready()) return;
        renderer = render::Renderer::create(1);
        stage = std::make_unique<Stage>();
        // The named file serves to find the resources folder. The builder returns null for each
        // keepsake, so no recipe is built for these tests.
        stage->prepare(files::resourcePath("Vaveduze.glb").parent_path(),
                       [](Keepsake) { return std::shared_ptr<scene::Node>(); });
    }
    // Released here and not left to the end of the program, because the environment with the
    // application is torn down after the suite and before static objects are destroyed.
    static void TearDownTestSuite() {
        stage.reset();
        renderer.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(test::LiveApplication::ready())
            << "Xvfb and openbox are needed (scripts/setup installs them)";
        ASSERT_TRUE(renderer) << "no OpenGL 3.3 context";
        // Installed before a page exists, so its animations are driven by the test from their
        // first step.
        driver.install();
        std::filesystem::create_directories(QUORVEL_SCREENSHOTS_DIR);
    }
    void TearDown() override {
        // Taken down from the outside in: the panel with the page, then the session the page works
        // on, and the driver once both have been let go.
        panel.reset();
        session.reset();
        driver.uninstall();
    }

    // The gift page of a card in the panel, shown and exposed.
    Recipient& show(const Postcard& card, bool preview) {
        // The scene object ends with this call, so the session's model takes over its root,
        // camera, figure and measures.
        const GiftScene scene(card.item, stage->templates, stage->models.root.get());
        session = std::make_shared<GiftSession>(
            card,
            GiftSession::Model{.scene = scene.root,
                               .camera = scene.camera,
                               .figure = scene.figure,
                               .width = scene.width,
                               .height = scene.height,
                               .yaw = scene.yaw},
            preview, [this] { ++actions; },
            GiftSession::Services{.renderer = renderer.get(), .clock = clock, .sharer = {}});
        // The recipient is handed to the page and the page to the panel. The returned reference is
        // good while that panel lives, which is until TearDown or another show().
        auto* recipient = new Recipient(session, [] { return false; });
        auto* page =
            new DetailPage(DetailPage::Gift{session}, preview ? "Gift preview" : "Postcard",
                           recipient, geo::Size{550, 522}, [] {});
        panel = std::make_unique<PresentationPanel>();
        panel->setFrame({{60, 40}, {550, 566}});
        panel->showPage(page, [] {});
        panel->setLevel(PanelMode::ready);
        panel->orderFront(true);
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and can't be used
        // in a function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return *recipient;
    }

    // Animations and the scene clock in 40 ms steps up to `seconds` after the start.
    void runTo(double seconds) {
        // The clock is set before the animator advances, so both work with the same moment. Going
        // from 0.12 to 0.40 covers 0.28 seconds, which is seven steps of 40 ms.
        driver.runTo(seconds, 40, [this](double now) {
            clock->set(now);
            session->animator().advance();
        });
    }

    QImage grab(const std::string& name) {
        // A few passes through the event loop let pending painting reach the screen before it is
        // read.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        // Naming QWidget picks its screen(), whatever the panel itself declares under that name.
        QImage picture = panel->QWidget::screen()->grabWindow(panel->winId()).toImage();
        picture.save(QString::fromStdString(std::string(QUORVEL_SCREENSHOTS_DIR) + "/gift-" + name +
                                            ".png"));
        return picture;
    }

    static inline std::unique_ptr<render::Renderer> renderer;
    static inline std::unique_ptr<Stage> stage;
    test::ManualAnimationDriver driver;
    // Shared with the session's services, so setting it in runTo() moves the time the scene sees.
    std::shared_ptr<scene::ManualClock> clock = std::make_shared<scene::ManualClock>();
    std::shared_ptr<GiftSession> session;
    std::unique_ptr<PresentationPanel> panel;
    int actions = 0;
};

TEST_F(GiftLiveTest, AReceivedLanternPostcardRevealsItsMiniature) {
    Recipient& page = show(Postcard{.item = GiftItem(Keepsake::lantern),
                                    .to = "Ana",
                                    .from = "Ben",
                                    .note = "See you soon",
                                    .title = std::nullopt,
                                    .signOff = std::nullopt,
                                    .theme = std::nullopt},
                           false);
    EXPECT_EQ(page.mainButton()->text(), "Flip to reveal");
    const QImage note = grab("note");
    EXPECT_FALSE(note.isNull());
    // Starts the reveal. The checks below follow it at chosen moments: turning straight after the
    // click, front at 0.40 seconds, rising at 0.80 and on the pedestal by 2.0.
    QTest::mouseClick(page.mainButton(), Qt::LeftButton);
    EXPECT_EQ(session->phase(), GiftSession::Phase::turning);
    EXPECT_FALSE(page.mainButton()->isEnabled());
    runTo(0.12);
    grab("turning");
    runTo(0.40);
    EXPECT_EQ(session->phase(), GiftSession::Phase::front);
    grab("front");
    runTo(0.80);
    EXPECT_EQ(session->phase(), GiftSession::Phase::rising);
    grab("rising");
    runTo(2.0);
    // Fatal, because the button, title and pixels checked below belong to the pedestal.
    ASSERT_EQ(session->phase(), GiftSession::Phase::pedestal);
    EXPECT_EQ(page.mainButton()->text(), "Add to my shelf");
    EXPECT_EQ(page.title(), "Garden lantern");
    const QImage pedestal = grab("pedestal");
    // The miniature's pixels differ from the background around it.
    const QPoint centre = page.mapTo(panel.get(), page.miniatureRect().center().toPoint());
    // Widget positions are multiplied by the device pixel ratio to reach the picture's pixels. The
    // middle of the miniature is compared with a point 5 pixels in from the lower left corner,
    // which shows plain background.
    EXPECT_NE(pedestal.pixel(centre * pedestal.devicePixelRatio()),
              pedestal.pixel(QPoint(5, pedestal.height() - 5)));
    // The same button that turned the card now runs the session's action, counted once.
    QTest::mouseClick(page.mainButton(), Qt::LeftButton);
    EXPECT_EQ(actions, 1);
}

TEST_F(GiftLiveTest, APreviewOfACutoutShowsItsPixelsOnThePedestal) {
    const auto pixels = coffeeCutout();
    // Covers both a photo that didn't load and pixel data that doesn't fit its width and height.
    ASSERT_TRUE(pixels && pixels->validShape());
    Recipient& page = show(Postcard{.item = GiftItem(*pixels),
                                    .to = "Ana",
                                    .from = "Ben",
                                    .note = "A cup for you",
                                    .title = std::nullopt,
                                    .signOff = std::nullopt,
                                    .theme = std::nullopt},
                           true);
    ASSERT_TRUE(page.cutout());
    EXPECT_TRUE(page.warning());
    QTest::mouseClick(page.mainButton(), Qt::LeftButton);
    runTo(2.0);
    ASSERT_EQ(session->phase(), GiftSession::Phase::pedestal);
    // The preview flag passed to show() gives the button this text where a received card has "Add
    // to my shelf".
    EXPECT_EQ(page.mainButton()->text(), "Save gift…");
    EXPECT_TRUE(page.shareButton()->isVisible());
    grab("preview");
}

// A note of 120 characters over many lines: the message side's text scrolls instead of being
// cut off, can be selected, and Ctrl+C still copies the whole message.
TEST_F(GiftLiveTest, ALongNoteScrollsAndCanBeSelected) {
    std::string note;
    for (int line = 0; note.size() < 120; ++line)
        note += (line ? "\n" : "") + std::string("Line ") + std::to_string(line) + " of the note";
    note.resize(120);
    const Postcard card{.item = GiftItem(Keepsake::lantern),
                        .to = "Ana",
                        .from = "Ben",
                        .note = note,
                        .title = std::nullopt,
                        .signOff = std::nullopt,
                        .theme = std::nullopt};
    Recipient& page = show(card, false);
    QTextEdit& message = *page.messageView();
    ASSERT_TRUE(message.isVisible());
    EXPECT_TRUE(message.isReadOnly());
    EXPECT_EQ(message.toPlainText(), MessageSide::message(card));
    QScrollBar& bar = *message.verticalScrollBar();
    // A scroll bar's maximum is 0 when everything fits, so a larger one proves that there is text
    // to scroll to.
    EXPECT_GT(bar.maximum(), 0) << "the note is taller than its area";
    bar.setValue(bar.maximum());
    grab("long-note");

    message.setFocus();
    // Emptied first, so that the text found afterwards must come from this key press. Nothing is
    // selected yet, which is the case where the whole message is copied.
    QApplication::clipboard()->clear();
    QTest::keyClick(&message, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), MessageSide::message(card));
    // Puts the cursor at the very start. End with Shift then selects to the end of that line, and
    // the next copy takes the selection instead of the message.
    QTest::keyClick(&message, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&message, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(message.textCursor().selectedText(), "Dear Ana,");
    QTest::keyClick(&message, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Dear Ana,");

    // While the card turns, the painted card shows the message and the text view is gone.
    QTest::mouseClick(page.mainButton(), Qt::LeftButton);
    runTo(0.12);
    EXPECT_FALSE(message.isVisible());
}

// The miniature on the pedestal is one adjustable element whose "Face front" turns it back.
TEST_F(GiftLiveTest, TheMiniatureOffersItsTurnsToAssistiveTechnology) {
    Recipient& page = show(Postcard{.item = GiftItem(Keepsake::pagoda),
                                    .to = "Ana",
                                    .from = "Ben",
                                    .note = "See you soon",
                                    .title = std::nullopt,
                                    .signOff = std::nullopt,
                                    .theme = std::nullopt},
                           false);
    QTest::mouseClick(page.mainButton(), Qt::LeftButton);
    runTo(2.0);
    ASSERT_EQ(session->phase(), GiftSession::Phase::pedestal);
    // Gives null when the widget offers no accessible interface, so it is checked before it is
    // used.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(page.miniatureElement());
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(QAccessible::Name), page.title());
    EXPECT_EQ(element->text(QAccessible::Description), "Adjust to turn the miniature");
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->actionNames(),
              (QStringList{QAccessibleActionInterface::increaseAction(),
                           QAccessibleActionInterface::decreaseAction(), "Face front"}));
    // Reads the turn from the figure in the scene, in radians, so the test sees what is drawn and
    // not a number kept by the page.
    const auto turn = [&] { return session->model().figure->eulerAngles().y; };
    const double rest = session->model().yaw;
    // One step is an eighth of a full turn, π/4 or 45 degrees. Half a second is given for the
    // movement, and the tolerance of 0.02 is a little over one degree.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    runTo(2.5);
    EXPECT_NEAR(turn(), rest + std::numbers::pi / 4, 0.02);
    // Brings the figure back to its resting angle, so the decrease that follows is measured from
    // there and ends 45 degrees to the other side.
    actions->doAction(QStringLiteral("Face front"));
    runTo(3.5);
    EXPECT_NEAR(turn(), rest, 0.02);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    runTo(4.0);
    EXPECT_NEAR(turn(), rest - std::numbers::pi / 4, 0.02);
}

}  // namespace
}  // namespace qv

/*
 * Feeds synthetic keys, gestures, wheel turns and drop data to the surface and the panel and
 * checks what they make of them. A recording input writes the surface's calls as short strings, so
 * a test compares a whole sequence and notices a wrong order or an extra call. Delivery is
 * synchronous, so results are checked straight after sending, but the widgets still need the live
 * application to exist.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QUrl>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "main/shell/panel/PresentationPanel.h"
#include "main/shell/panel/Surface.h"
#include "tests/main/shell/live/LiveApplication.h"

namespace qv {
namespace {

// Every call, in order.
class InputLog : public SurfaceInput {
public:
    std::vector<std::string> calls;
    // The answer handleShelfKey gives; true means the shelf has used the key and nothing further
    // should happen.
    bool takesShelfKeys = false;

    void hover(std::optional<geo::Point>) override { calls.push_back("hover"); }
    void click(geo::Point) override { calls.push_back("click"); }
    void drag(geo::Point, geo::Point) override { calls.push_back("drag"); }
    void endDrag(geo::Point) override { calls.push_back("endDrag"); }
    void contextMenu(geo::Point) override { calls.push_back("menu"); }
    void magnify(double magnification, GesturePhase phase, geo::Point at) override {
        // Indexed by the phase's integer value, so the order must match the enumerators of
        // GesturePhase.
        static const char* const names[] = {"began", "changed", "ended", "cancelled", "failed"};
        // QString::number keeps six significant digits, so a total such as 0.2 compares as written
        // despite binary rounding.
        calls.push_back(std::string("pinch ") + names[int(phase)] + " " +
                        QString::number(magnification).toStdString() + " at " +
                        QString::number(at.x).toStdString() + "," +
                        QString::number(at.y).toStdString());
    }
    bool handleShelfKey(const ShelfKey& key) override {
        // Logged before answering, so a key the shelf takes shows up as well as one it declines.
        calls.push_back("shelf " + std::to_string(key.code) + (key.alt ? " alt" : ""));
        return takesShelfKeys;
    }
    void play() override { calls.push_back("play"); }
    void escape() override { calls.push_back("escape"); }
    bool acceptsDrop() const override { return true; }
    bool drop(const std::vector<files::FileURL>&) override { return true; }
};

void press(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &event);
}

// Events sent straight to the widgets: they never pass the window system.
void application() {
    ASSERT_TRUE(test::LiveApplication::ready());
}

TEST(SurfaceInputTest, KeysGoToTheShelfFirstThenPlayOrEscape) {
    application();
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool shelfTakes;
        std::vector<std::string> calls;
    };
    // The shelf gets codes of its own, not Qt's: Return arrives as 36. If it declines, Return and
    // Space go on to play and Escape to escape. Keypad Enter and Alt+Right have no such second
    // step, and A causes no call at all.
    for (const Case& c : std::vector<Case>{
             {Qt::Key_Return, Qt::NoModifier, false, {"shelf 36", "play"}},
             {Qt::Key_Space, Qt::NoModifier, false, {"shelf 49", "play"}},
             {Qt::Key_Enter, Qt::KeypadModifier, false, {"shelf 76"}},
             {Qt::Key_Escape, Qt::NoModifier, false, {"shelf 53", "escape"}},
             {Qt::Key_Return, Qt::NoModifier, true, {"shelf 36"}},
             {Qt::Key_Escape, Qt::NoModifier, true, {"shelf 53"}},
             {Qt::Key_Right, Qt::AltModifier, false, {"shelf 124 alt"}},
             {Qt::Key_A, Qt::NoModifier, false, {}},
         }) {
        Surface surface;
        InputLog log;
        log.takesShelfKeys = c.shelfTakes;
        surface.setInput(&log);
        press(surface, c.key, c.modifiers);
        EXPECT_EQ(log.calls, c.calls) << c.key;
    }
}

TEST(SurfaceInputTest, PageShortcutsGoBackUnlessASheetIsAttached) {
    application();
    PresentationPanel panel;
    int backs = 0;
    auto* page = new QLineEdit;
    // Over the surface Ctrl+W is an ordinary key.
    press(*panel.surface(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(backs, 0);

    panel.showPage(page, [&] { ++backs; });
    // Escape, Ctrl+W and Ctrl+[ each go back once; the plain W is ordinary typing for the line
    // edit, so the count is 3, not 4.
    press(*page, Qt::Key_Escape);
    press(*page, Qt::Key_W, Qt::ControlModifier);
    press(*page, Qt::Key_BracketLeft, Qt::ControlModifier);
    press(*page, Qt::Key_W);
    EXPECT_EQ(backs, 3);

    auto* sheet = new QDialog;
    // Neither Accepted nor Rejected has the value -1, so a callback that never ran cannot look
    // like a result.
    int ended = -1;
    panel.openSheet(sheet, [&](int result) { ended = result; });
    EXPECT_TRUE(panel.hasSheet());
    press(*page, Qt::Key_Escape);
    EXPECT_EQ(backs, 3);
    // Finishing the dialog must detach it and report the result before done returns, as no events
    // are pumped before the checks.
    sheet->done(QDialog::Accepted);
    EXPECT_FALSE(panel.hasSheet());
    EXPECT_EQ(ended, QDialog::Accepted);
    delete sheet;

    panel.showSurface();
    press(*panel.surface(), Qt::Key_Escape);
    EXPECT_EQ(backs, 3);
}

void gesture(QWidget& target, Qt::NativeGestureType type, double value, QPointF at) {
    // The target has no parent here, so one point serves as both the local and the scene position.
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              target.mapToGlobal(at), value, QPointF());
    QApplication::sendEvent(&target, &event);
}

// The toolkit's zoom steps become the pinch's running total; Ctrl and the wheel a whole pinch
// per event.
TEST(SurfaceInputTest, PinchStepsAreSummedBetweenBeginAndEnd) {
    application();
    Surface surface;
    InputLog log;
    surface.setInput(&log);
    gesture(surface, Qt::BeginNativeGesture, 0, {40, 30});
    gesture(surface, Qt::ZoomNativeGesture, 0.25, {41, 30});
    gesture(surface, Qt::ZoomNativeGesture, -0.125, {42, 31});
    gesture(surface, Qt::EndNativeGesture, 0, {42, 31});
    // A gesture sequence that never zooms (a swipe) is no pinch.
    gesture(surface, Qt::BeginNativeGesture, 0, {1, 1});
    gesture(surface, Qt::EndNativeGesture, 0, {1, 1});
    // The total runs 0, 0.25, then 0.25 - 0.125 = 0.125, and the end repeats it. Since a begin and
    // end without zoom log nothing, "began" has to wait for the first zoom step, yet it still
    // carries the position of the begin event, 40,30.
    EXPECT_EQ(log.calls, (std::vector<std::string>{
                             "pinch began 0 at 40,30", "pinch changed 0.25 at 41,30",
                             "pinch changed 0.125 at 42,31", "pinch ended 0.125 at 42,31"}));

    log.calls.clear();
    // A delta of 240 gives 0.2 and -120 gives -0.1, so 1200 would be a whole unit. Nothing carries
    // over from one event to the next, and the turn without Ctrl is no pinch and adds no call.
    for (const auto& [delta, modifiers] :
         {std::pair{240, Qt::ControlModifier}, std::pair{-120, Qt::ControlModifier},
          std::pair{120, Qt::NoModifier}}) {
        QWheelEvent wheel(QPointF(5, 6), surface.mapToGlobal(QPointF(5, 6)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&surface, &wheel);
    }
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"pinch began 0 at 5,6", "pinch ended 0.2 at 5,6",
                                        "pinch began 0 at 5,6", "pinch ended -0.1 at 5,6"}));
}

TEST(SurfaceInputTest, DropsOnlyLocalFiles) {
    application();
    QMimeData local, mixed, none;
    local.setUrls({QUrl::fromLocalFile("/photos/a b.jpg"), QUrl::fromLocalFile("/photos/c.png")});
    mixed.setUrls({QUrl::fromLocalFile("/photos/a.jpg"), QUrl("https://example.com/b.jpg")});
    none.setText("just text");
    const auto files = droppedFiles(local);
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, (std::vector<files::FileURL>{files::FileURL::fromPath("/photos/a b.jpg"),
                                                   files::FileURL::fromPath("/photos/c.png")}));
    // One remote address refuses the whole drop; the local file beside it is not picked out. Data
    // without any URLs gives no value either, rather than an empty list.
    EXPECT_FALSE(droppedFiles(mixed));
    EXPECT_FALSE(droppedFiles(none));
}

}  // namespace
}  // namespace qv

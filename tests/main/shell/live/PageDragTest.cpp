#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <chrono>

#include "main/shell/panel/DetailPage.h"
#include "main/shell/panel/PresentationPanel.h"
#include "tests/main/shell/live/LiveApplication.h"

namespace qv {
namespace {

template <class F>
bool waitFor(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The frameless panel moves only by the page's title band, also while the page is drawn scaled
// down in a small panel; the page's content keeps its clicks.
TEST(PageDragTest, ThePanelMovesByThePagesTitleBand) {
    ASSERT_TRUE(test::LiveApplication::ready());
    struct Case {
        QSize panel;
        double scale;
    };
    for (const Case& c : std::vector<Case>{{{600, 400}, 1}, {{300, 200}, 0.5}}) {
        SCOPED_TRACE(c.scale);
        PresentationPanel panel;
        auto* content = new QPushButton(QStringLiteral("Inside"));
        int clicks = 0;
        QObject::connect(content, &QPushButton::clicked, [&] { ++clicks; });
        auto* page = new DetailPage(DetailPage::Book{}, "Collection", content, {600, 356}, [] {});
        panel.setFrame({{100, 100}, {double(c.panel.width()), double(c.panel.height())}});
        panel.showPage(page, [] {});
        panel.orderFront(false);
        ASSERT_TRUE(
            waitFor([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
        ASSERT_TRUE(waitFor([&] { return panel.pos() == QPoint(100, 100); }));

        // Through the panel's window, as the window system delivers them, at points of the page.
        QWindow* window = panel.windowHandle();
        const auto at = [&](int x, int y) { return QPoint(int(x * c.scale), int(y * c.scale)); };

        // Pressed in the band beside the title and dragged: the panel follows the pointer.
        QTest::mousePress(window, Qt::LeftButton, {}, at(300, 20));
        QTest::mouseMove(window, at(300, 20) + QPoint(40, 30));
        // The pointer is over the same point of the moved page when the button comes up.
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(300, 20));
        EXPECT_TRUE(waitFor([&] { return panel.pos() == QPoint(140, 130); }))
            << panel.pos().x() << "," << panel.pos().y();
        const QPoint moved = panel.pos();

        // Below the band the content takes the press, and a drag there moves nothing.
        QTest::mouseClick(window, Qt::LeftButton, {}, at(300, 200));
        EXPECT_EQ(clicks, 1);
        QTest::mousePress(window, Qt::LeftButton, {}, at(300, 200));
        QTest::mouseMove(window, at(300, 200) + QPoint(60, 60));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(300, 200) + QPoint(60, 60));
        QTest::qWait(100);
        EXPECT_EQ(panel.pos(), moved);
    }
}

}  // namespace
}  // namespace qv

/*
 * Puts a real panel under a running window manager and reads back what became of it: states,
 * workspace and active window. The fixture opens a probe on the private display, the test changes
 * the panel through its own methods, and the checks poll because the window manager answers later.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <memory>

#include "main/shell/panel/PresentationPanel.h"
#include "tests/main/shell/live/LiveApplication.h"

namespace qv {
namespace {

using test::XProbe;

class PanelLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::LiveApplication::ready())
            << "Xvfb and openbox are needed (scripts/setup installs them)";
        // A ready application implies a display, so the pointer is not null once the assertion has
        // passed.
        probe.emplace(test::LiveApplication::display()->name());
    }

    // The panel lives in this process, so its events must be handled between checks or it would
    // never answer the window manager.
    static bool pumpUntil(const std::function<bool()>& condition) {
        return test::eventually([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }

    // The desktop states the window manager keeps. Openbox has no STICKY state (it puts a window
    // on every workspace through _NET_WM_DESKTOP alone): the state counts only where supported.
    bool hasStates(xcb_window_t w, bool all) {
        const auto supported = probe->property(probe->root(), "_NET_SUPPORTED");
        const auto states = probe->property(w, "_NET_WM_STATE");
        const auto in = [&](const std::vector<std::uint32_t>& list, const char* name) {
            return std::find(list.begin(), list.end(), probe->atom(name)) != list.end();
        };
        // With STICKY unsupported, expected is 3 and present must be 3 too. The floor of 3 keeps
        // an empty support list from passing as 0 == 0. With all false one state is enough, so its
        // negation means none is left.
        int present = 0, expected = 0;
        for (const char* name : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY",
                                 "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
            if (!in(supported, name)) continue;
            ++expected;
            present += in(states, name);
        }
        return all ? present == expected && expected >= 3 : present > 0;
    }

    std::optional<XProbe> probe;
};

TEST_F(PanelLiveTest, OnTheDesktopBelowEverythingWithoutTheFocusAndBackAsAnOrdinaryWindow) {
    // Another application's window has the focus.
    test::Helper helper = test::Helper::start(QUORVEL_DESKTOP_HELPER, "Front");
    ASSERT_EQ(helper.windows.size(), 1u);
    const xcb_window_t front = helper.windows[0];
    ASSERT_TRUE(test::eventually([&] { return probe->isNormal(front); }));
    probe->activate(front);
    ASSERT_TRUE(test::eventually([&] { return probe->activeWindow() == front; }));

    PresentationPanel panel;
    panel.setFrame({{100, 120}, {480, 320}});
    panel.setLevel(PanelMode::desktop);
    panel.orderFront(false);
    const auto id = xcb_window_t(panel.winId());
    // The window manager sets the states and the workspace in steps of its own: wait for both.
    const auto onDesktop = [&](std::uint32_t workspace) {
        return probe->property(id, "_NET_WM_DESKTOP") == std::vector<std::uint32_t>{workspace};
    };
    EXPECT_TRUE(pumpUntil([&] { return hasStates(id, true); }));
    EXPECT_TRUE(pumpUntil([&] { return onDesktop(0xFFFFFFFFu); }));
    // Unchanged focus cannot be polled for, as the old value would pass at once; the window
    // manager must first catch up.
    ASSERT_TRUE(probe->syncWithWindowManager());
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->activeWindow(), front);

    // The same panel is reused, so the desktop states have to be taken off again.
    panel.setLevel(PanelMode::ready);
    panel.orderFront(true);
    EXPECT_TRUE(pumpUntil([&] { return !hasStates(id, false); }));
    EXPECT_TRUE(pumpUntil([&] { return probe->activeWindow() == id; }));
    EXPECT_TRUE(pumpUntil([&] { return onDesktop(0); }));
}

}  // namespace
}  // namespace qv

/*
 * Runs the X11 desktop system against a private X server with a real window manager and helper
 * programs as the applications. A test acts as the user through the probe, calls the system or
 * DesktopReveal, and then asks the X server what became of the windows. Window state changes
 * asynchronously, so the checks poll for what should happen. Where something must not happen, they
 * first let the window manager catch up. Records go to memory, except in the crash test, which
 * shares a settings file with a second program.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>

#include "main/shell/reveal/DesktopReveal.h"
#include "platform/desktop/LiveDesktop.h"
#include "platform/desktop/RevealStores.h"
#include "platform/settings/SettingsStore.h"
#include "tests/platform/desktop/live/PrivateDisplay.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::desktop {
namespace {

using test::Helper;
using test::XProbe;

// Each test gets its own server, window manager, probe and empty record store. Only the
// QCoreApplication is shared by the suite.
class LiveDesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, because QCoreApplication keeps referring to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "desktop_live_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // probe and the system.
        ASSERT_TRUE(display.ready()) << "Xvfb and openbox are needed (scripts/setup installs them)";
        probe.emplace(display.name());
        auto live = x11System(store, display.name().c_str());
        ASSERT_TRUE(live);
        system = std::move(*live);
    }

    // A helper whose windows the window manager has put on the screen and listed: openbox may
    // map a window and set its state a moment before the client list names it.
    Helper helper(const std::string& title, int windows = 1) {
        // Start has read one window id per line from the helper, and a helper that ended early
        // gives fewer. The count is checked first because tests index into windows.
        Helper h = Helper::start(QUORVEL_DESKTOP_HELPER, title, windows);
        EXPECT_EQ(int(h.windows.size()), windows) << title;
        for (const xcb_window_t w : h.windows)
            EXPECT_TRUE(test::eventually([&] {
                const auto listed = probe->property(probe->root(), "_NET_CLIENT_LIST");
                return probe->isNormal(w) && probe->isViewable(w) &&
                       std::find(listed.begin(), listed.end(), w) != listed.end();
            })) << title;
        return h;
    }

    // The pid's first entry, which in a front-first list is its frontmost window, or null if it
    // has none. The pointer leads into the list and is lost when the list is replaced.
    const WindowInfo* entryOf(const std::vector<WindowInfo>& list, std::int32_t pid) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const WindowInfo& w) {
            return w.contains("pid") && w["pid"] == pid;
        });
        return it == list.end() ? nullptr : &*it;
    }

    // Runs the toolkit's event loop until the condition holds.
    static bool pumpUntil(const std::function<bool()>& condition) {
        // Desktop events arrive through Qt's loop, so a test waiting for one has to run it. Waits
        // on X state alone can use eventually, since the probe asks the server itself.
        return test::eventually([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }

    // First, so that it is destroyed last: the system and the probe let go of the display before
    // its server is stopped.
    test::PrivateDisplay display;
    std::optional<XProbe> probe;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    DesktopSystem system;
};

TEST_F(LiveDesktopTest, ListsHelperWindowsFrontFirstWithTheirFrames) {
    const Helper back = helper("Back");
    const Helper front = helper("Front");
    // Activating a window raises it: the list then begins with it.
    probe->activate(front.windows[0]);
    std::vector<WindowInfo> list;
    // The list is fetched anew on each try. Both pointers lead into the same vector, so the
    // smaller one is the entry nearer the front.
    ASSERT_TRUE(test::eventually([&] {
        list = system.windows();
        return entryOf(list, back.pid()) && entryOf(list, front.pid()) &&
               entryOf(list, front.pid()) < entryOf(list, back.pid());
    }));
    for (const Helper* h : {&back, &front}) {
        const WindowInfo& w = *entryOf(list, h->pid());
        EXPECT_EQ(w["layer"], 0) << w;
        EXPECT_EQ(w["onscreen"], true) << w;
        EXPECT_FALSE(w.contains("alpha")) << w;
        // The probe measures the window's parent, which the window manager added around it, so the
        // bounds have to include the borders and title bar.
        const auto frame = probe->frameOf(h->windows[0]);
        EXPECT_EQ(
            w["bounds"],
            (json::Value{
                {"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}}));
        EXPECT_GT(frame.height, 160) << "the frame holds the title bar";
    }
    // The rectangle is the whole 1280x800 screen of the private server, so both helpers lie on it.
    EXPECT_EQ(DesktopReveal::candidates(list, {{0, 0}, {1280, 800}}, system.me.pid),
              (std::vector<std::int32_t>{front.pid(), back.pid()}));

    const auto app = system.app(front.pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(app->bundleIdentifier(), std::string(QUORVEL_DESKTOP_HELPER));
    EXPECT_TRUE(AppIdentity::of(*app).matches(*system.app(front.pid())));
    // A helper's window has the focus, and this program has none.
    EXPECT_FALSE(system.isActive());
}

// The user had minimised one window of the first helper: hiding takes the other and the second
// helper's window; restoring brings back those two and leaves the minimised one down.
TEST_F(LiveDesktopTest, RevealIconifiesAndRestoreMapsBackOnlyWhatItHid) {
    const Helper first = helper("First", 2);
    const Helper second = helper("Second");
    probe->iconify(first.windows[0]);
    // Without this wait the reveal could still find the window up, hide it itself and later bring
    // it back.
    ASSERT_TRUE(test::eventually([&] { return probe->isIconic(first.windows[0]); }));

    DesktopReveal reveal(system);
    reveal.reveal(system.screens().front());
    // This counts applications: the first helper is one entry although it has two windows.
    ASSERT_EQ(reveal.hidden().size(), 2u);
    ASSERT_TRUE(test::eventually(
        [&] { return probe->isIconic(first.windows[1]) && probe->isIconic(second.windows[0]); }));
    // The record is in the store while the windows are still hidden, so a run that ends now leaves
    // behind what the next start needs.
    const auto& bytes = store->entries().at(reveal.key());
    const auto record =
        json::decode<DesktopReveal::Record>(std::string(bytes.begin(), bytes.end()));
    // The window the user minimised is not in the record, and that is how restore knows to leave
    // it down.
    for (const auto& app : record.apps)
        EXPECT_EQ(app.windows, app.identity.pid == first.pid()
                                   ? std::vector<std::uint32_t>{first.windows[1]}
                                   : std::vector<std::uint32_t>{second.windows[0]});
    // Both of its windows are down now, one by the user and one by the reveal.
    EXPECT_TRUE(system.app(first.pid())->isHidden());

    reveal.restore();
    EXPECT_TRUE(reveal.hidden().empty());
    EXPECT_TRUE(store->entries().empty());
    ASSERT_TRUE(test::eventually(
        [&] { return probe->isNormal(first.windows[1]) && probe->isNormal(second.windows[0]); }));
    // Staying iconic can't be waited for. After this sync a mistaken request to map the window
    // would have been carried out and would show below.
    ASSERT_TRUE(probe->syncWithWindowManager());
    EXPECT_TRUE(probe->isIconic(first.windows[0]));
}

// Showing a hidden application again leaves the focus with the application the user turned to.
TEST_F(LiveDesktopTest, ShowingAgainKeepsTheFocusWhereItWas) {
    const Helper hidden = helper("Hidden");
    const Helper chosen = helper("Chosen");
    const auto app = system.app(hidden.pid());
    ASSERT_TRUE(app->hide());
    ASSERT_TRUE(test::eventually([&] { return probe->isIconic(hidden.windows[0]); }));
    probe->activate(chosen.windows[0]);
    // The focus must have settled before the other application is shown, or the last check would
    // prove nothing.
    ASSERT_TRUE(test::eventually([&] { return probe->activeWindow() == chosen.windows[0]; }));

    ASSERT_TRUE(app->unhide());
    ASSERT_TRUE(test::eventually([&] { return probe->isNormal(hidden.windows[0]); }));
    // A window manager may move the focus a moment after mapping a window, so it gets time to do
    // so before the check.
    ASSERT_TRUE(probe->syncWithWindowManager());
    EXPECT_EQ(probe->activeWindow(), chosen.windows[0]);
}

// A window manager that doesn't map the windows again (stopped here) leaves the application
// hidden: it stays in the reveal and its record, and the next restore tries it again.
TEST_F(LiveDesktopTest, AnApplicationNotShownAgainIsTriedAgain) {
    const Helper stays = helper("Stays");
    DesktopReveal reveal(system);
    reveal.reveal(system.screens().front());
    ASSERT_EQ(reveal.hidden().size(), 1u);
    ASSERT_TRUE(test::eventually([&] { return probe->isIconic(stays.windows[0]); }));

    // Requests still reach the X server, but the stopped window manager doesn't act on them, so
    // the window stays iconic.
    display.pauseWindowManager();
    reveal.restore();
    // Noted before the window manager resumes, because the window may come up soon after that.
    const bool kept = reveal.hidden().size() == 1 && store->entries().count(reveal.key()) == 1;
    display.resumeWindowManager();
    EXPECT_TRUE(kept) << "the refused application was dropped";

    // The request made during the pause is carried out late, so the second restore finds the
    // window already shown and has only to drop the application and its record.
    ASSERT_TRUE(test::eventually([&] { return probe->isNormal(stays.windows[0]); }));
    reveal.restore();
    EXPECT_TRUE(reveal.hidden().empty());
    EXPECT_TRUE(store->entries().empty());
}

TEST_F(LiveDesktopTest, ReportsActivationUnhidingAndTermination) {
    std::vector<std::pair<DesktopEvent::Kind, std::int32_t>> events;
    // Subscribed before the helpers start, so that nothing they cause is missed.
    const Subscription subscription = system.subscribe(
        [&](const DesktopEvent& e) { events.emplace_back(e.kind, e.app->processIdentifier()); });
    // Searches everything received so far, so an event that came before the call counts too. The
    // order of events is not checked.
    const auto saw = [&](DesktopEvent::Kind kind, std::int32_t pid) {
        return pumpUntil([&] {
            return std::find(events.begin(), events.end(), std::pair{kind, pid}) != events.end();
        });
    };
    Helper first = helper("First");
    const Helper second = helper("Second");

    probe->activate(first.windows[0]);
    EXPECT_TRUE(saw(DesktopEvent::Kind::activated, first.pid()));

    ASSERT_TRUE(system.app(second.pid())->hide());
    // Restoring before the window is down would leave nothing to report as unhidden.
    ASSERT_TRUE(pumpUntil([&] { return probe->isIconic(second.windows[0]); }));
    probe->restore(second.windows[0]);  // the user brings it back
    EXPECT_TRUE(saw(DesktopEvent::Kind::unhidden, second.pid()));

    // The pid and the application are taken while the process still runs, as both are asked about
    // after its end.
    const std::int32_t ended = first.pid();
    const auto app = system.app(ended);
    ASSERT_TRUE(app->hide());
    ASSERT_TRUE(pumpUntil([&] { return probe->isIconic(first.windows[0]); }));
    // Killed while hidden, so its windows vanish from the iconic state without having been shown.
    first.process->stop(SIGKILL);
    EXPECT_TRUE(saw(DesktopEvent::Kind::terminated, ended));
    EXPECT_TRUE(app->isTerminated());
    // The one unhiding is the second helper's. The end of the first must not be reported as
    // another.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& e) { return e.first == DesktopEvent::Kind::unhidden; }),
              1);
}

// A run that hid the helpers ended without restoring them: the next start shows them again, but
// only the windows recorded for a process that still owns them.
TEST_F(LiveDesktopTest, TheNextStartRestoresWhatACrashedRunHid) {
    // The variable points the settings at this folder. It is set before the tool starts, which
    // inherits it, and before standardFile is asked, so both use the same file.
    const test::TempFolder config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const Helper first = helper("First");
    const Helper second = helper("Second");

    // The tool prints a pid on each line and exits without restoring, which stands in for the
    // crash.
    test::Child crashed({QUORVEL_DESKTOP_TOOL, "reveal"}, true, true);
    std::vector<std::int32_t> pids;
    while (const auto line = crashed.readLine()) pids.push_back(std::stoi(*line));
    EXPECT_EQ(crashed.wait(), 0);
    // The order in which the tool names them is not what is tested, so both sides are sorted.
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (std::vector<std::int32_t>{std::min(first.pid(), second.pid()),
                                               std::max(first.pid(), second.pid())}));
    ASSERT_TRUE(test::eventually(
        [&] { return probe->isIconic(first.windows[0]) && probe->isIconic(second.windows[0]); }));

    // The record as the crashed run left it, but with the second helper's window listed under the
    // first: an identifier of a window that another process owns is never mapped.
    auto settings =
        std::make_shared<settings::SettingsStore>(settings::SettingsStore::standardFile());
    auto records = settings->byteEntries();
    ASSERT_EQ(records.size(), 1u);
    // References into records, which has to stay alive until the key is used for writing back.
    const auto& [key, bytes] = *records.begin();
    EXPECT_TRUE(key.starts_with("DesktopReveal."));
    auto record = json::decode<DesktopReveal::Record>(std::string(bytes.begin(), bytes.end()));
    // Without its own entry, the second helper's window can come back only through the false claim
    // added below.
    std::erase_if(record.apps, [&](const auto& app) { return app.identity.pid == second.pid(); });
    ASSERT_EQ(record.apps.size(), 1u);
    record.apps[0].windows.push_back(second.windows[0]);
    const std::string tampered = json::encode(record);
    // Written under the same key, so it replaces the crashed run's record instead of adding
    // another.
    settings->set(key, json::Bytes(tampered.begin(), tampered.end()));

    // Built on the settings file and not on the fixture's memory store, as a new run of the
    // application would be.
    auto next = x11System(std::make_shared<DefaultsStore>(settings), display.name().c_str());
    DesktopReveal reveal(std::move(*next));
    reveal.start(nullptr);
    EXPECT_TRUE(reveal.hidden().empty());
    // The record is finished with although one of its windows was refused: a window of another
    // process is no reason to try again.
    EXPECT_TRUE(settings->byteEntries().empty());
    ASSERT_TRUE(test::eventually([&] { return probe->isNormal(first.windows[0]); }));
    ASSERT_TRUE(probe->syncWithWindowManager());
    // Checked after the sync, so a request to map the foreign window would have taken effect by
    // now.
    EXPECT_TRUE(probe->isIconic(second.windows[0]));
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace qv::desktop

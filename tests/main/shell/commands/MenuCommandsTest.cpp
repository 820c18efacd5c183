/*
 * Drives the tray or panel menu's commands against a real controller whose surroundings are
 * recorders. The fixture builds the commands on first use, on the controller already present or on
 * a fresh one, and each title lookup asks for a new menu, so a test sees the state of that moment.
 * Tests change the controller, its settings or the recorded panel, then read the menu's items,
 * their checks and whether they validate. Anything handed to the constructor is fixed from then
 * on, so a test that changes it has to drop the commands and let them be built again.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "main/shell/controller/MenuCommands.h"
#include "tests/main/shell/commands/CommandsHarness.h"

namespace qv::test {
namespace {

class MenuCommandsTest : public CommandsTest {
protected:
    // Built at the first call, so a test may set up its own controller with make() beforehand. The
    // login item gets a configuration home inside the temporary folder, which keeps the real
    // autostart entries out of reach.
    MenuCommands& menu() {
        if (!menu_) {
            Quorvel& controller = app ? *app : make();
            menu_ = std::make_unique<MenuCommands>(
                controller, imports(),
                desktop::LoginItem({.configHome = temp / configHome,
                                    .configDirectories = {},
                                    .executable = std::filesystem::path("/usr/bin/quorvel")}),
                [this](const MenuItem& item) { others.push_back(item.title); });
        }
        return *menu_;
    }
    // The commands hold on to the controller, so they go before the base class releases it.
    ~MenuCommandsTest() override { menu_.reset(); }

    // The pointer reaches into `model`, which the next call replaces: use it at once and never
    // keep it across another lookup. Null means the menu has no such item.
    const MenuItem* item(const std::string& title) {
        model = menu().options();
        for (const MenuItem& i : model.items)
            if (i.title == title) return &i;
        return nullptr;
    }
    // A title that is missing counts as disabled, so a false answer alone does not prove that the
    // item is there.
    bool enabled(const std::string& title) {
        const MenuItem* i = item(title);
        return i && validateMenuItem(*i, menu().state());
    }

    // Read only while menu() builds the commands; a later change needs menu_.reset() first.
    std::string configHome = "config";
    std::vector<std::string> others;
    MenuModel model;
    std::unique_ptr<MenuCommands> menu_;
};

TEST_F(MenuCommandsTest, TheMenuOfTheControllersState) {
    // The demo album at launch: nothing of a folder album's own.
    EXPECT_FALSE(item("Choose Photos for Rotation…"));
    EXPECT_FALSE(item("Photo Order"));
    EXPECT_TRUE(item("Save Shelf…"));
    EXPECT_TRUE(item("Open at Login"));
    EXPECT_TRUE(enabled("Include Photo Frames"));

    app->shelf().setMode(Quorvel::Mode::playing);
    EXPECT_FALSE(enabled("Include Photo Frames"));
    EXPECT_TRUE(enabled("Next Memories"));
    app->shelf().setMode(Quorvel::Mode::ready);

    // A sheet over the panel disables every item, and perform() refuses as well, even when it is
    // called without validating first.
    panel.sheets = 1;
    for (const MenuItem& i : menu().options().items)
        EXPECT_FALSE(validateMenuItem(i, menu().state())) << i.title;
    const bool frames = app->loader().includeFrames();
    menu().perform(*item("Include Photo Frames"));
    EXPECT_EQ(app->loader().includeFrames(), frames);
    panel.sheets = 0;

    // "Open Gift…" is the controller's: its open panel, here cancelled.
    menu().perform(*item("Open Gift…"));
    EXPECT_EQ(dialogs.giftChoosers, 1);
    EXPECT_TRUE(others.empty());
}

TEST_F(MenuCommandsTest, ADemoRunWritesNothingAndLabelsItself) {
    rehearsal = true;
    make();
    EXPECT_TRUE(item("Demo • Changes last until quit"));
    EXPECT_FALSE(item("Open at Login"));
    EXPECT_FALSE(item("Save Shelf…"));
    menu().changeFrequency(4);
    EXPECT_EQ(app->rotation().frequency(), Frequency::fourHours);
    EXPECT_FALSE(settings->integerValue("rotationHours"));
}

TEST_F(MenuCommandsTest, RotationIntervalsByTag) {
    make();
    const Frequency before = app->rotation().frequency();
    const int builds = panel.menuBuilds;
    // No interval belongs to 3: the frequency, the stored setting and the menu all stay untouched.
    menu().changeFrequency(3);
    EXPECT_EQ(app->rotation().frequency(), before);
    EXPECT_FALSE(settings->integerValue("rotationHours"));
    EXPECT_EQ(panel.menuBuilds, builds);

    menu().changeFrequency(4);
    EXPECT_EQ(app->rotation().frequency(), Frequency::fourHours);
    EXPECT_EQ(settings->integerValue("rotationHours"), 4);
    EXPECT_GT(panel.menuBuilds, builds);
    EXPECT_TRUE(item("Every 4 hours")->checked);
    // Rescheduled four hours on from now (10:20 → 12:00 at the latest).
    ASSERT_TRUE(timers.nextDue());
    // The limit is 4 × 3600 = 14400 seconds after the manual clock's now; an earlier due time
    // passes too.
    EXPECT_LE(timers.nextDue()->sinceReferenceDate - timers.now().sinceReferenceDate, 4 * 3600.0);
}

TEST_F(MenuCommandsTest, FramesOnTheDemoAlbumAndAFailedReload) {
    make();
    menu().toggleFrames();
    EXPECT_TRUE(app->loader().includeFrames());
    EXPECT_EQ(settings->boolValue("includeFrames"), true);

    // A folder album whose folder has gone: the reload fails, the setting stays as it was.
    const files::FileURL folder = photos("Trip", {"a.png", "b.png"});
    app->loader().load(folderAlbum(folder), false, false, false, std::nullopt);
    settle();
    std::filesystem::remove_all(folder.filesystemPath());
    // Forgets earlier alerts, so the single one counted below is the failed reload's.
    dialogs.shown.clear();
    menu().toggleFrames();
    EXPECT_TRUE(app->loader().includeFrames());
    EXPECT_EQ(settings->boolValue("includeFrames"), true);
    ASSERT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(MenuCommandsTest, OpenAtLogin) {
    make();
    menu().toggleLogin();
    const auto entry = temp / "config" / "autostart" / "org.quorvel.Quorvel.desktop";
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(item("Open at Login")->checked);
    menu().toggleLogin();
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(item("Open at Login")->checked);

    // A file where the autostart folder must be: an alert, nothing changed.
    menu_.reset();
    configHome = "blocked";
    // A plain file stands where the configuration home should be, so no autostart folder can be
    // made beneath it.
    std::ofstream(temp / "blocked") << "";
    menu().toggleLogin();
    // Exactly one alert in the whole test, so the two successful toggles above raised none.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(item("Open at Login")->checked);
}

}  // namespace
}  // namespace qv::test

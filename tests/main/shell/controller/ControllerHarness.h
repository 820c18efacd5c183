/*
 * Gives the controller tests their common ground: a fixture that builds the controller on
 * recorders and manual clocks, and helpers that make photo folders, albums and gifts. A test may
 * first change the fixture's settings, then calls make() or loaded(), acts on the controller and
 * reads the recorders. Loading continues through the Qt event loop, so settle() has to run before
 * its results are checked.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QTimeZone>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "main/collection/Postcard.h"
#include "main/collection/ShelfLibrary.h"
#include "platform/calendar/Calendar.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/settings/SettingsStore.h"
#include "testing/shell/HeadlessShell.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::test {

// The build must define QUORVEL_SOURCE_DIR as a string literal, as it is joined to the path at
// compile time.
inline const files::FileURL kResources = files::FileURL::fromPath(QUORVEL_SOURCE_DIR "/resources");

// A moment of the UTC calendar.
inline json::Date utc(int year, int month, int day, int hour = 12, int minute = 0) {
    const QDateTime t(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    return json::Date::fromUnixSeconds(double(t.toSecsSinceEpoch()));
}

// A received lantern postcard from `from`.
inline Postcard lanternGift(std::string from) {
    return Postcard{.item = GiftItem(Keepsake::lantern),
                    .to = "You",
                    .from = std::move(from),
                    .note = "Hello",
                    .title = std::nullopt,
                    .signOff = std::nullopt,
                    .theme = std::nullopt};
}

// The controller on recorders, the fake desktop, a manual clock and frame clock and the scripted
// analysis, with a temporary collection folder and settings file.
class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() {
        gfx::ensureGuiApplication();
        settings = std::make_shared<settings::SettingsStore>(temp / "settings.json");
    }
    // The controller goes first, while the recorders it works on still stand; what it leaves
    // posted is delivered before they go too.
    ~ControllerTest() override {
        app.reset();
        QCoreApplication::sendPostedEvents();
    }

    Quorvel::Services services() {
        Quorvel::Services made =
            shell.services(CollectionStore{temp.url("Collection")}, kResources);
        // Copied when the controller is made, like the arguments: a test has to set them before
        // make(). `reduceMotion` is asked for anew at each use and may change later.
        made.rehearsal = rehearsal;
        made.settings = settings;
        made.reduceMotion = [this] { return reduceMotion; };
        // The manual clock with a UTC calendar keeps the days independent of the machine's time
        // zone.
        made.today = {timers.clock(), calendar::Calendar::utc()};
        made.arguments = arguments;
        made.temporaryFolder = temp.path();
        made.headless = false;
        return made;
    }

    // A second call replaces the controller, so references from an earlier make() or loaded() must
    // not be used again. The folder and the recorders stay as they were.
    Quorvel& make() {
        app = std::make_unique<Quorvel>(services());
        return *app;
    }

    // `names` as small photos of distinct colours in the folder `folder`.
    files::FileURL photos(const std::string& folder, const std::vector<std::string>& names) {
        std::filesystem::create_directories(temp / folder);
        int shade = 20;
        for (const std::string& name : names) {
            QImage image(48, 32, QImage::Format_RGB32);
            image.fill(qRgb(shade, 120, 200 - shade));
            // The red value runs 20, 57, 94, 131, 168, 5 and so on; as 37 and 200 share no factor,
            // it repeats only after 200 photos. Each call starts at 20 again.
            shade = (shade + 37) % 200;
            image.save(QString::fromStdString((temp / folder / name).string()), "PNG");
        }
        return temp.url(folder);
    }

    ShelfAlbum folderAlbum(const files::FileURL& folder, std::string name = "Trip") {
        // The id is random, so two albums of the same folder still count as different ones.
        return ShelfAlbum(crypto::Uuid::random(), std::move(name),
                          ShelfAlbum::Source::folder(folder), 7);
    }

    // A controller with a folder of `files` loaded and prepared.
    Quorvel& loaded(const std::vector<std::string>& files) {
        Quorvel& q = make();
        q.loader().load(folderAlbum(photos("Trip", files)), false, false, false, std::nullopt);
        settle();
        return q;
    }

    // Runs queued calls until the preparation ends.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        // Runs at least one pass, so queued calls are delivered even if no preparation is under
        // way. After ten seconds it gives up without failing, and the test's own checks then show
        // what is missing.
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (app && app->loader().preparation().isRunning() && clock.elapsed() < 10000);
        QCoreApplication::sendPostedEvents();
    }

    static std::vector<std::string> names(const std::vector<files::FileURL>& urls) {
        std::vector<std::string> out;
        for (const auto& url : urls) out.emplace_back(url.lastComponent());
        return out;
    }
    static std::vector<std::string> names(const std::vector<Photo>& photos) {
        std::vector<std::string> out;
        for (const auto& photo : photos) out.emplace_back(photo.url.lastComponent());
        return out;
    }
    std::vector<std::string> cardNames() const { return names(stage.cardState.photos); }

    // The members' order matters: the folder and the shell come before what refers to them, and
    // the controller is declared last.
    TempFolder temp;
    // The manual clock starts at 10:20 UTC, so due times can be stated exactly.
    HeadlessShell shell{utc(2026, 3, 10, 10, 20)};
    PanelRecorder& panel = shell.panel;
    DialogRecorder& dialogs = shell.dialogs;
    PagesRecorder& pages = shell.pages;
    StageRecorder& stage = shell.stage;
    tasks::ManualFrameClock& frames = shell.frames;
    tasks::ManualWallTimer& timers = shell.timers;
    ScriptedAnalysis& analysis = shell.analysis;
    std::shared_ptr<settings::SettingsStore> settings;
    std::vector<std::string> arguments{"quorvel"};
    bool rehearsal = false;
    bool reduceMotion = false;
    std::unique_ptr<Quorvel> app;
};

}  // namespace qv::test

#pragma once

#include "testing/shell/DialogRecorder.h"
#include "testing/shell/PagesRecorder.h"
#include "testing/shell/PanelRecorder.h"
#include "main/shell/controller/Quorvel.h"
#include "testing/shell/ScriptedAnalysis.h"
#include "testing/shell/StageRecorder.h"
#include "testing/platform/FakeDesktop.h"
#include "platform/tasks/FrameClock.h"
#include "platform/tasks/WallTimer.h"

namespace qv {

// Everything the controller reaches outside itself, without a window: the recorders, a frame
// clock and timers moved by hand, the fake desktop and the scripted analysis. Tests, `shell load`
// and the benchmark run the controller on it.
struct HeadlessShell {
    explicit HeadlessShell(json::Date now = json::Date::now()) : timers(now) {
        panel.visible = true;
    }

    // The services on these parts, with no stored settings, Reduce Motion on, no frame links
    // and no window activation (`headless`), and the timers' clock in the user's calendar.
    Quorvel::Services services(CollectionStore collection, files::FileURL resources) {
        return services(std::move(collection), std::move(resources), stage);
    }
    // The same on another stage (the real one, for its templates and lights).
    Quorvel::Services services(CollectionStore collection, files::FileURL resources,
                               ShelfStage& onStage) {
        return Quorvel::Services{
            .collection = std::move(collection),
            .rehearsal = false,
            .system = desktop.system(),
            .settings = nullptr,
            .panel = panel,
            .dialogs = dialogs,
            .pages = pages,
            .stage = onStage,
            .frames = frames,
            .timers = timers,
            .sculptors = analysis.sculptors(),
            .reduceMotion = [] { return true; },
            .renderPlayback = {},
            .drawDrop = {},
            .today = {timers.clock(), calendar::Calendar::current()},
            .resources = std::move(resources),
            .arguments = {},
            .temporaryFolder = std::filesystem::temp_directory_path(),
            .headless = true,
            .giftServices = {},
        };
    }

    PanelRecorder panel;
    DialogRecorder dialogs{&panel};
    PagesRecorder pages;
    StageRecorder stage;
    tasks::ManualFrameClock frames;
    tasks::ManualWallTimer timers;
    ScriptedAnalysis analysis;
    desktop::FakeDesktop desktop;
};

}  // namespace qv

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/collection/CollectionStore.h"
#include "main/collection/FolderPage.h"
#include "main/pages/GiftSession.h"
#include "main/shell/controller/AnalysisActor.h"
#include "main/shell/panel/Dialogs.h"
#include "main/shell/panel/PanelHost.h"
#include "main/shell/panel/ShelfStage.h"
#include "main/shell/panel/ShellPages.h"
#include "platform/desktop/DesktopSystem.h"
#include "platform/files/FileURL.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tasks/FrameClock.h"
#include "platform/tasks/WallTimer.h"

namespace qv {

class Quorvel;

// Everything the controller reaches outside itself. The references must outlive it.
struct ControllerServices {
    // What is stored, and whether anything is.
    CollectionStore collection;
    // A demonstration run: nothing stored is read or written.
    bool rehearsal = false;
    desktop::DesktopSystem system;
    // The user's settings; none reads every setting as absent and writes nothing.
    std::shared_ptr<settings::SettingsStore> settings;

    // The window, its sheets and pages, and the stage on it.
    PanelHost& panel;
    Dialogs& dialogs;
    ShellPages& pages;
    ShelfStage& stage;

    // Time: frames, timers.
    tasks::FrameClock& frames;
    tasks::WallTimer& timers;

    // A fresh analysis actor.
    ActorFactory sculptors;

    // The animations.
    // Asked each time an animation depends on the user's Reduce Motion setting.
    std::function<bool()> reduceMotion = [] { return false; };
    // Draws one frame of a playback t seconds in; true once it is over. None: the
    // playback is over at once.
    std::function<bool(Quorvel&, double t)> renderPlayback;
    // Draws one frame of the drop of the `dropping` photo, t seconds in.
    std::function<void(Quorvel&, double t)> drawDrop;

    // The run.
    FolderPage::Today today = FolderPage::Today::system();
    // The folder of the demo photos, recipes and the GLB model.
    files::FileURL resources;
    std::vector<std::string> arguments;
    // Where a demonstration run makes its collection folder.
    std::filesystem::path temporaryFolder = std::filesystem::temp_directory_path();
    // No window activation and no frame clock: only first frames are drawn.
    bool headless = false;
    // What a gift session needs beside its card: the renderer of its miniature, the clock of
    // its animator, its sharer. None: no renderer, the steady clock, a new sharer.
    std::function<GiftSession::Services()> giftServices;
};

}  // namespace qv

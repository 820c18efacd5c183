#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "main/app/Launch.h"
#include "main/shell/panel/LiveDialogs.h"
#include "main/shell/panel/LiveImportDialogs.h"
#include "main/shell/controller/PageStack.h"
#include "main/shell/panel/PresentationPanel.h"
#include "main/shell/stage/Stage.h"
#include "main/shell/panel/StageHost.h"
#include "platform/desktop/DesktopSystem.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tasks/FrameClock.h"
#include "platform/tasks/WallTimer.h"
#include "platform/tasks/Worker.h"

namespace qv {

namespace render {
class Renderer;
}

class GiftSession;
class ImportCommands;
class MenuCommands;
class PanelInput;
class Quorvel;
class StageCompositor;
class StageDisplay;
class StageView;

// The running application: the live panel with its surface and stage, the page stack, the
// controller and its commands, assembled once and driven by the application's events.
class Application : public QObject {
public:
    struct Options {
        LaunchArguments launch;
        // The demo photos, recipes and the GLB model.
        std::filesystem::path resources;
        // The collection folder of an ordinary run.
        std::filesystem::path collection;
        std::shared_ptr<settings::SettingsStore> settings;
        desktop::DesktopSystem system;
        // Ends the application (after an alert that stopped the launch).
        std::function<void()> quit;
        // The lantern's and the pagoda's models, built on a thread of their own once the card has
        // shown its first frame (until then the stage has its built-in models); none: the
        // recipes and their photos in `resources`.
        TemplateBuilder architecture;
    };

    explicit Application(Options options);
    ~Application() override;

    // The launch once the event loop runs: the menu, the surface, the stage (a stage that can't
    // be prepared or a demonstration run without its folder alerts and quits, nothing else
    // running), an unreadable settings file set aside (and said), the share recovery, the
    // desktop reveal, the session, the schedule and the screens watched. The renderer of the
    // figures is made once the card has shown its first frame; without OpenGL the application
    // then alerts and quits.
    void finishLaunching();
    // A second start asked this one to come forward.
    void reopen();
    // The user turned to another application.
    void resignActive();
    // At quit: shares finished, windows shown again, the shelf saved or the demo folder gone.
    void terminate();
    void screenChanged();

    // The panel's own actions.
    void restoreWindows();
    void compactMenu();
    void focusShelf();
    void showAlbum();
    void goBack();
    void demo();

    Quorvel& controller() { return *app_; }
    PresentationPanel& panel() { return panel_; }
    PageStack& pages() { return pages_; }
    Stage& stage() { return stage_; }
    bool launched() const { return launched_; }
    // The stage's painter; its renderer comes after the card's first frame.
    const StageCompositor& compositor() const { return *compositor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The figures' renderer, handed to the compositor; false (after the alert, asking to quit)
    // when there is no OpenGL 3.3.
    bool startRenderer();
    // The recipes' models off the main thread; each replaces its built-in model as it comes.
    void buildArchitecture();
    void configureSurface();
    void installShortcuts();
    void watchScreens();
    bool playbackFrame(Quorvel& app, double t);
    // The gift viewer's page for a session.
    DetailPage* giftPage(std::shared_ptr<GiftSession> session);
    // The settings file didn't read and was kept beside: said once a run.
    void tellSettingsSetAside(const std::filesystem::path& aside);

    Options options_;
    PresentationPanel panel_;
    LiveDialogs dialogs_{panel_};
    LiveImportDialogs importDialogs_{panel_};
    Stage stage_;
    StageHost stageHost_{stage_};
    PageStack pages_;
    std::unique_ptr<tasks::FrameClock> frames_;
    std::unique_ptr<tasks::WallTimer> timers_;
    std::unique_ptr<Quorvel> app_;
    std::unique_ptr<ImportCommands> imports_;
    std::unique_ptr<MenuCommands> menu_;
    std::unique_ptr<PanelInput> input_;
    std::unique_ptr<StageCompositor> compositor_;
    StageView* view_ = nullptr;
    std::unique_ptr<StageDisplay> display_;
    // Renders the gift viewer's miniatures and backdrops; made with the first gift page.
    std::unique_ptr<render::Renderer> giftRenderer_;
    bool launched_ = false;
    bool terminated_ = false;
    bool settingsTold_ = false;
    bool architectureAsked_ = false;
    // Builds the recipes' models; it goes first, waiting for a build under way.
    std::unique_ptr<tasks::Worker> architect_;
};

}  // namespace qv

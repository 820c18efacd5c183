/*
 * Owns the running program's parts and wires them together: the panel and its pages, the stage,
 * the `Quorvel` controller, the menu and the input. Construction only connects them;
 * `finishLaunching` then builds the surface, prepares the stage and restores the session. The
 * view's first paint starts the renderer, and after it the detailed architecture models, which are
 * built on a worker and handed back to the main thread. `launched_` and `terminated_` bound this
 * life: callbacks that arrive late check `terminated_`, and `terminate` does its work once, either
 * saving the shelf or removing the demonstration folder.
 */
#include "main/app/Application.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "main/collection/GiftSharer.h"
#include "main/pages/Recipient.h"
#include "main/shell/controller/ImportCommands.h"
#include "main/shell/controller/MenuCommands.h"
#include "main/shell/controller/PanelInput.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/controller/SculptorActor.h"
#include "main/shell/panel/Overlay.h"
#include "main/shell/panel/Surface.h"
#include "main/shell/stage/Playback.h"
#include "main/shell/stage/RecipeTemplates.h"
#include "main/shell/stage/StageCompositor.h"
#include "main/shell/stage/StageDisplay.h"
#include "main/shell/stage/StageView.h"
#include "main/sources/GoogleDriveAuth.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/Process.h"
#include "platform/desktop/ReduceMotion.h"
#include "platform/files/FileError.h"
#include "platform/http/CurlClient.h"
#include "platform/render/Renderer.h"

namespace qv {

// The page callbacks reach `app_` through `this`, and `app_` is made only in the body below. None
// of them may run before that.
Application::Application(Options options)
    : options_(std::move(options)),
      pages_(panel_,
             PageStack::Services{
                 .show = [this](QWidget* page,
                                std::function<void()> back) { panel_.showPage(page, back); },
                 .showSurface = [this] { panel_.showSurface(); },
                 .rebuildMenu = [this] { panel_.rebuildMenu(); },
                 .mayActivate = true,
                 .book = {},
                 .photo =
                     [this](PageStack& stack, const files::FileURL& url, const std::string& title) {
                         return app_->photoPage(url, title, [&stack] { stack.previousPage(); });
                     },
                 .gift =
                     [this](PageStack&, std::shared_ptr<GiftSession> session) {
                         return giftPage(std::move(session));
                     },
             }),
      frames_(tasks::liveFrameClock()),
      timers_(tasks::liveWallTimer()) {
    // Told later, from the event loop: the change that found the damage may be anywhere.
    if (options_.settings)
        options_.settings->setAside = [this](const std::filesystem::path& aside) {
            // `aside` is copied because the reference ends with the callback. With `this` as the
            // timer's context, Qt drops the message if the application is destroyed first.
            QTimer::singleShot(0, this, [this, aside] { tellSettingsSetAside(aside); });
        };
    const auto resources = files::FileURL::fromPath(options_.resources.string());
    app_ = std::make_unique<Quorvel>(Quorvel::Services{
        .collection = CollectionStore{files::FileURL::fromPath(options_.collection.string())},
        .rehearsal = options_.launch.demo,
        .system = options_.system,
        .settings = options_.settings,
        .panel = panel_,
        .dialogs = dialogs_,
        .pages = pages_,
        .stage = stageHost_,
        .frames = *frames_,
        .timers = *timers_,
        .sculptors = sculptorActors(),
        .reduceMotion = [] { return desktop::reduceMotion(); },
        .renderPlayback = [this](Quorvel& app, double t) { return playbackFrame(app, t); },
        .drawDrop =
            [this](Quorvel& app, double t) {
                if (app.shelf().dropping())
                    qv::drawDrop(stage_, *app.shelf().dropping(), app.shelf().settled(), t);
            },
        .today = FolderPage::Today::system(),
        .resources = resources,
        .arguments = options_.launch.remaining,
        .temporaryFolder = std::filesystem::temp_directory_path(),
        .headless = false,
        .giftServices =
            [this] {
                // Made for the first gift session and reused by later ones. The session gets a
                // plain pointer, so the renderer has to outlive it; after a failed creation the
                // pointer is null and the next session tries again.
                if (!giftRenderer_) giftRenderer_ = render::Renderer::create(1);
                return GiftSession::Services{.renderer = giftRenderer_.get(),
                                             .clock = std::make_shared<scene::SteadyClock>(),
                                             .sharer = GiftSharer::make()};
            },
    });
    // Only the first gift of the command line is taken. It waits here until `finishLaunching`
    // opens it.
    if (!options_.launch.gifts.empty())
        app_->setPendingGift(files::FileURL::fromPath(options_.launch.gifts.front()));
    // The page stack was constructed before the controller existed, so it learns of it here.
    pages_.attach(*app_);
    imports_ = std::make_unique<ImportCommands>(
        *app_, ImportCommands::Services{.dialogs = importDialogs_,
                                        .http = http::CurlClient::shared(),
                                        .auth = GoogleDriveAuth::Services::live()});
    menu_ = std::make_unique<MenuCommands>(*app_, *imports_, desktop::LoginItem(),
                                           [this](const MenuItem& item) {
                                               // Handles only the actions that need the application
                                               // itself; any other action that arrives here does
                                               // nothing.
                                               switch (item.action) {
                                                   case MenuAction::restoreWindows:
                                                       restoreWindows();
                                                       break;
                                                   case MenuAction::focusShelf:
                                                       focusShelf();
                                                       break;
                                                   case MenuAction::quit:
                                                       if (options_.quit) options_.quit();
                                                       break;
                                                   case MenuAction::showBook:
                                                       app_->showBook();
                                                       break;
                                                   default:
                                                       break;
                                               }
                                           });
    input_ = std::make_unique<PanelInput>(
        *app_, *imports_,
        PanelInput::Services{
            .popUpMenu = [this](geo::Point at) { panel_.popUpMenu(at); },
            .startWindowDrag = [this] { panel_.startWindowDrag(); },
            .giftBadges =
                [this] {
                    std::vector<std::pair<std::int64_t, geo::Rect>> badges;
                    for (const auto& [place, slot] : stage_.shelf.giftSlots)
                        badges.emplace_back(place, slot.badge);
                    return badges;
                },
            .openGift =
                [this](std::int64_t place) {
                    // The slot is looked up again at the moment of opening, since it may have gone
                    // after the badges were listed. `find` adds no empty slot for an unknown
                    // place, and a slot without an `open` function is passed over.
                    if (const auto slot = stage_.shelf.giftSlots.find(place);
                        slot != stage_.shelf.giftSlots.end() && slot->second.open)
                        slot->second.open();
                },
        });
}

Application::~Application() {
    // Does nothing when a quit has already run it, or when launching never began.
    terminate();
    // The callback captures `this`, and the settings object may live on after the application.
    if (options_.settings) options_.settings->setAside = nullptr;
    // The view paints from the compositor: it goes first.
    display_.reset();
    // Deleted only after `display_`, which was built on this view. Qt takes a deleted child off
    // its parent's list, so the surface won't delete it a second time.
    delete view_;
}

void Application::finishLaunching() {
    if (launched_) return;
    // Set before any work, so a second call returns at once and `terminate` has something to undo
    // from here on.
    launched_ = true;
    installShortcuts();
    configureSurface();
    std::optional<Alert> stop;
    try {
        // The controller kept this error from its construction. Rethrowing it here lets one
        // handler turn it and a failed `prepare` into the same kind of alert.
        if (app_->demoFolderError()) std::rethrow_exception(app_->demoFolderError());
        // The recipes' silhouettes take the vision models seconds: they are measured once the
        // card has shown (eventFilter), and the built-in models stand in until then.
        stage_.prepare(options_.resources, {});
    } catch (const std::exception& error) {
        stop = Alert::of(error);
    }
    if (stop) {
        dialogs_.runModal(*stop);
        terminated_ = true;  // nothing was started that a quit would have to undo
        if (options_.quit) options_.quit();
        return;
    }
    // A demonstration leaves the settings file alone. If the damaged file can't be moved, that is
    // only logged and the start goes on.
    if (options_.settings && !options_.launch.demo) {
        try {
            options_.settings->setAsideUnreadable();
        } catch (const files::FileError& error) {
            qWarning("the unreadable settings file could not be set aside: %s", error.what());
        }
    }
    // The callback tells whether information can still be had about a process id, that is, whether
    // a share's process is still there.
    GiftSharer::recoverShares(GiftSharer::shareRoot(), [](std::int32_t pid) {
        return desktop::processInfo(pid).has_value();
    });
    // The callback may come after the controller is gone; the `QPointer` is null by then and the
    // call is skipped.
    app_->shelf().desktop().start([self = QPointer<Quorvel>(app_.get())] {
        if (self) self->shelf().updateControls();
    });
    app_->loader().restoreSession();
    app_->rotation().schedule(true);
    // Comes after the session has been restored. A start that stopped at the alert above never
    // reaches it.
    app_->openPendingGift();
    watchScreens();
}

void Application::tellSettingsSetAside(const std::filesystem::path& aside) {
    // Shown once per run, however often damage is reported, and not at all after the quit, when a
    // queued timer may still fire.
    if (settingsTold_ || terminated_) return;
    settingsTold_ = true;
    dialogs_.runModal(Alert{
        .message = "Your settings could not be read.",
        .informative = "Quorvel kept the damaged file as “" + aside.filename().string() + "” in " +
                       aside.parent_path().string() + " and goes on with its default settings.",
        .buttons = {},
        .field = std::nullopt});
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    // The flag is set at the first paint, so later paints don't start the renderer again. The
    // event itself is passed on, and the view paints this first frame without a renderer.
    if (watched == view_ && event->type() == QEvent::Paint && !architectureAsked_ && !terminated_) {
        architectureAsked_ = true;
        // After this paint has been delivered.
        QTimer::singleShot(0, this, [this] {
            // Without a renderer the architecture models would have nothing to draw them, so they
            // are not even begun.
            if (!startRenderer()) return;
            buildArchitecture();
        });
    }
    return QObject::eventFilter(watched, event);
}

// Gives the compositor, built with a null renderer, its real one and asks for a repaint so the
// figures appear. On failure the user is told the reason, a quit is requested, and false keeps the
// caller from going on.
bool Application::startRenderer() {
    if (terminated_) return false;
    std::string unavailable;
    if (auto renderer = render::Renderer::create(0, &unavailable)) {
        compositor_->setRenderer(std::move(renderer));
        view_->update();
        return true;
    }
    dialogs_.runModal(Alert{.message = "Quorvel can’t draw its keepsakes on this computer.",
                            .informative = unavailable + " Quorvel needs OpenGL 3.3.",
                            .buttons = {},
                            .field = std::nullopt});
    if (options_.quit) options_.quit();
    return false;
}

void Application::buildArchitecture() {
    if (terminated_) return;
    // A builder given in the options takes the place of the one made from the resources.
    TemplateBuilder build =
        options_.architecture ? options_.architecture : recipeTemplates(options_.resources);
    architect_ = std::make_unique<tasks::Worker>("architecture");
    // Each kind is a job of its own and replaces its own template, so one finished model doesn't
    // wait for the other. A null model leaves the built-in template in place.
    for (const Keepsake kind : {Keepsake::lantern, Keepsake::pagoda}) {
        // The `QPointer` is only carried through the worker and tested on the main thread, where
        // the application lives and `stage_` may be changed. A result that comes after the quit is
        // dropped.
        architect_->post([self = QPointer<Application>(this), build, kind] {
            std::shared_ptr<scene::Node> model = build(kind);
            if (!model) return;
            tasks::onMainThread([self, kind, model = std::move(model)]() mutable {
                if (self && !self->terminated_)
                    self->stage_.replaceTemplate(kind, std::move(model));
            });
        });
    }
}

DetailPage* Application::giftPage(std::shared_ptr<GiftSession> session) {
    // The title and the recipient are made before the page, because the page's construction moves
    // `session` away.
    const std::string title = session->preview() ? "Gift preview" : "Postcard";
    auto* recipient = new Recipient(session, [] { return desktop::reduceMotion(); });
    return new DetailPage(
        DetailPage::Gift{std::move(session)}, title, recipient,
        geo::Size{double(Recipient::fixedSize.width()), double(Recipient::fixedSize.height())},
        [this] { pages_.previousPage(); });
}

void Application::configureSurface() {
    Surface* surface = panel_.surface();
    panel_.setWindowTitle(QStringLiteral("Quorvel"));
    panel_.setMenu([this] { return menu_->state(); },
                   [this](const MenuItem& item) { menu_->perform(item); });
    surface->setInput(input_.get());
    // Making the renderer (its contexts and shaders) takes a few hundred milliseconds on a busy
    // machine: the card's first frame is drawn without it, the figures come with the next.
    compositor_ = std::make_unique<StageCompositor>(stage_, nullptr);
    view_ = new StageView(*compositor_, surface);
    // This filter is what notices the view's first paint and starts the renderer.
    view_->installEventFilter(this);
    view_->setGeometry(surface->rect());
    // Puts the stage's drawing behind the surface's other children, or it would cover the buttons.
    view_->lower();
    // The keepsakes' accessibility and focus ring, over the stage's drawing.
    auto* overlay = new Overlay(surface, [this] { return stage_.frame; });
    overlay->hide();
    app_->shelf().handling().overlay = overlay;
    display_ = std::make_unique<StageDisplay>(stage_, *view_, *frames_);
    surface->setAcceptDrops(true);
    QPushButton* more = surface->more();
    more->setText(QStringLiteral("•••"));
    more->setAccessibleName(QStringLiteral("Shelf options"));
    more->setFlat(true);
    more->setFixedSize(34, 22);
    more->hide();
    connect(more, &QPushButton::clicked, this, [this] { compactMenu(); });
    QPushButton* restore = surface->restore();
    restore->setText(QStringLiteral("Restore Windows"));
    restore->setFlat(true);
    restore->setFixedSize(126, 22);
    restore->hide();
    connect(restore, &QPushButton::clicked, this, [this] { restoreWindows(); });
    stage_.album.showsBook = true;
    stage_.shelf.showsBook = true;
}

void Application::installShortcuts() {
    // The frameless panel has no menu bar: the application menu's keys work everywhere.
    const auto add = [this](QKeySequence keys, std::function<void()> run) {
        // The panel owns the action, so it goes when the panel goes.
        auto* action = new QAction(&panel_);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        panel_.addAction(action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        // A sheet blocks playing, and `showAlbum` checks for one itself. Quitting below has no
        // such test and works while a sheet is open.
        if (!panel_.hasSheet()) app_->shelf().play();
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { showAlbum(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        if (options_.quit) options_.quit();
    });
}

void Application::watchScreens() {
    const auto follow = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { screenChanged(); });
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { screenChanged(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) follow(screen);
    // `follow` is captured by value because this slot outlives the function. A new screen is
    // followed first, so its later changes are noticed as well.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen* screen) {
        follow(screen);
        screenChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { screenChanged(); });
}

bool Application::playbackFrame(Quorvel& app, double t) {
    // Draws the shelf's state as it is now for time `t`. The controller's playback service and
    // `restoreWindows` both draw through here.
    return renderPlayback(stage_, t, app.shelf().crossfade(), app.shelf().settled(),
                          app.shelf().playback());
}

void Application::screenChanged() {
    // Before launching there is no configured surface to lay out, and after the quit none is
    // wanted.
    if (!launched_ || terminated_) return;
    if (!pages_.isOpen()) {
        // The shelf is laid out again in the mode it already has; an open page is displayed again
        // instead.
        app_->shelf().layout(app_->shelf().mode(), std::nullopt);
    } else if (DetailPage* page = pages_.top()) {
        pages_.displayPage(*page, false);
    }
}

// Brings back what the user left: a sheet stays as it is, an open page comes to the front, and
// otherwise the album is shown, unless a playback is running, which is not interrupted.
void Application::reopen() {
    if (panel_.hasSheet()) return;
    if (pages_.isOpen()) {
        panel_.orderFront(true);
        return;
    }
    if (app_->shelf().mode() != Quorvel::Mode::playing) app_->commands().showAlbum();
}

void Application::resignActive() {
    // The toolkit's pinch has no cancelled phase: leaving the application cancels it.
    if (app_->shelf().pinch())
        app_->shelf().resizeShelf(0, GesturePhase::cancelled, app_->shelf().pinch()->anchor);
    app_->shelf().endDrop();
    // A gift still waiting is given up together with the drop.
    app_->setPendingGift(std::nullopt);
    // Whatever stage the preparation had reached, anything short of `ready` falls back to
    // `shaping`, and the card is redrawn to show it.
    if (stage_.album.preparation.kind() != AlbumCard::Preparation::Case::ready) {
        stage_.album.preparation = AlbumCard::Preparation::shaping();
        stage_.album.setNeedsDisplay();
    }
}

void Application::terminate() {
    if (terminated_ || !launched_) return;
    // Set before the work below, so that timers and worker results still queued find the quit
    // under way and do nothing.
    terminated_ = true;
    GiftSharer::finishAll();
    app_->shelf().desktop().restore();
    // Only a real collection is saved. A rehearsal leaves nothing behind: its shelf is not stored
    // and its folder is removed.
    if (!app_->services().rehearsal) {
        app_->loader().saveShelf();
        return;
    }
    // Exactly the demonstration folder; remove_all follows no link out of it.
    std::error_code ignored;
    // The error code keeps a failed removal from throwing. The destructor also comes through here,
    // and an exception leaving a destructor ends the program.
    std::filesystem::remove_all(app_->collection().root.filesystemPath(), ignored);
}

void Application::restoreWindows() {
    // With the clock at 100 and a settled time of 8, the start moves to 92, so the elapsed time is
    // exactly 8 and the playback counts as settled.
    if (app_->shelf().mode() == Quorvel::Mode::playing) {
        // The running playback jumps to its end: its next frame is past the settled time.
        app_->shelf().setBegan(frames_->now() - app_->shelf().settled().time);
        // Draws the settled frame at once, before the windows come back, instead of waiting for
        // the next tick of the clock.
        playbackFrame(*app_, app_->shelf().settled().time);
    }
    app_->shelf().desktop().restore();
    app_->shelf().updateControls();
}

void Application::compactMenu() {
    const QPushButton* more = panel_.surface()->more();
    // The menu opens at the button's lower left corner: a button at y = 10 with its height of 22
    // gives y = 32.
    panel_.popUpMenu({double(more->x()), double(more->y() + more->height())});
}

void Application::focusShelf() {
    // Takes the focus only while the shelf is on the desktop with no page over it; in every other
    // state the command is ignored.
    if (app_->shelf().mode() == Quorvel::Mode::desktop && !pages_.isOpen()) panel_.focus();
}

void Application::showAlbum() {
    // An open sheet has to be answered first. The same test guards `goBack` and `demo`, so none of
    // the three changes what lies behind the sheet.
    if (!panel_.hasSheet()) app_->commands().showAlbum();
}

void Application::goBack() {
    if (!panel_.hasSheet()) pages_.previousPage();
}

void Application::demo() {
    if (!panel_.hasSheet()) app_->commands().loadDemo();
}

}  // namespace qv

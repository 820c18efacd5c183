#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/collection/CollectionStore.h"
#include "main/collection/FolderPage.h"
#include "main/collection/Photo.h"
#include "main/collection/Postcard.h"
#include "main/collection/ShelfAlbum.h"
#include "main/collection/ShelfLibrary.h"
#include "main/pages/Book.h"
#include "main/pages/GiftSession.h"
#include "main/pages/PhotoInspector.h"
#include "main/shell/controller/AnalysisActor.h"
#include "main/shell/reveal/DesktopReveal.h"
#include "main/shell/panel/DetailPage.h"
#include "main/shell/panel/Dialogs.h"
#include "main/shell/panel/PanelHost.h"
#include "main/shell/stage/Reveal.h"
#include "main/shell/stage/ShelfInteraction.h"
#include "main/shell/stage/ShelfLayout.h"
#include "main/shell/panel/ShelfStage.h"
#include "main/shell/panel/ShellPages.h"
#include "platform/desktop/DesktopSystem.h"
#include "platform/files/FileURL.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/render/Renderer.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tasks/FrameClock.h"
#include "platform/tasks/MainTask.h"
#include "platform/tasks/WallTimer.h"

namespace qv {

// The application's controller: it turns an album into figures on the stage. It restores the
// shelf at launch, builds the page, has the analysis actor decide photo by photo (with backups
// and skip records), installs figures and gift miniatures, presents the shelf, rotates the
// album, runs the album commands and starts the playback. Windows, dialogs, pages, timers, the
// frame clock and the analysis come in as services, so the whole of it runs headless. Every
// member runs on the main thread.
class Quorvel : public QObject {
public:
    using Mode = PanelMode;
    using Matched = ShelfStage::Matched;

    // A running magnification gesture on the shelf.
    struct Pinch {
        geo::Rect frame;
        geo::Point anchor;
    };

    // Everything the controller reaches outside itself. The references must outlive it.
    struct Services {
        CollectionStore collection;
        // A demonstration run: nothing stored is read or written.
        bool rehearsal = false;
        desktop::DesktopSystem system;
        // The user's settings; none reads every setting as absent and writes nothing.
        std::shared_ptr<settings::SettingsStore> settings;
        PanelHost& panel;
        Dialogs& dialogs;
        ShellPages& pages;
        ShelfStage& stage;
        tasks::FrameClock& frames;
        tasks::WallTimer& timers;
        // A fresh analysis actor.
        ActorFactory sculptors;
        // Asked each time an animation depends on the user's Reduce Motion setting.
        std::function<bool()> reduceMotion = [] { return false; };
        // Draws one frame of a playback t seconds in; true once it is over. None: the
        // playback is over at once.
        std::function<bool(Quorvel&, double t)> renderPlayback;
        // Draws one frame of the drop of the `dropping` photo, t seconds in.
        std::function<void(Quorvel&, double t)> drawDrop;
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

    explicit Quorvel(Services services);
    ~Quorvel() override;
    Quorvel(const Quorvel&) = delete;
    Quorvel& operator=(const Quorvel&) = delete;

    // The settings as stored: "rotationHours" mapped to a rotation interval (anything but −1, 0,
    // 1, 2, 4 and 8 is daily), "shelfZoom" as stored when it is a finite number, else 1.
    static Frequency frequencyForHours(std::optional<std::int64_t> hours);
    static double storedZoom(std::optional<double> zoom);

    // Abandons a shelf replacement under way: its preparation stops, the card is ready again.
    void cancelReplacement();
    // The reveal of a shelf whose playback has completed.
    Reveal settled() const;

    // At launch: the saved shelves, then the folder of "--album" or the selected saved album.
    void restoreSession();
    // A new album of a local folder, loaded after `after` when given.
    void useFolder(const files::FileURL& folder, const std::optional<files::FileURL>& after);
    // Builds the album's page and shows it, or keeps the old shelf on the desktop while the new
    // page is prepared. Throws the page build's, the demo photos', the installation's errors,
    // and the corrupt-file error for a `drop` that is not on the page.
    void load(const ShelfAlbum& album, bool advancing, bool quiet, bool restoreDesktop,
              const std::optional<files::FileURL>& drop);
    // The common end of every load: the figures, the active album, the shelf presented or
    // saved, and the action that waited for the load. Throws the installation's error first.
    void finishLoading(ShelfAlbum album, const std::vector<files::FileURL>& files,
                       const std::vector<Photo>& photos, bool install, bool quiet,
                       const Matched& matched);
    // Writes "Shelf.json" unless it was unreadable at launch or this is a demonstration run.
    void saveShelf();

    // Arms the rotation timer for the due time (kept when resuming).
    void schedule(bool resuming);
    // The rotation timer fired: moves on, or tries again in 15 seconds while busy.
    void automaticChange();
    void advance(bool automatic);
    // "Next Memories": moves on without touching the due time.
    void nextMemories();

    // The "No readable local photos" alert, application-modal.
    void alertNoPhotos();

    // The album commands.
    void saveAlbum();
    // A typed shelf name as kept: trimmed, at most 50 characters.
    static std::string shelfName(const std::string& typed);
    void rememberShelf(const std::string& name);
    void forgetAlbum();
    void loadDemo();
    void resumeAlbum(const std::string& id);
    void setOrder(const std::string& order);
    void showAlbum();
    // The card's photos in the active album's shelf order.
    std::vector<Photo> orderedPhotos() const;
    void explainFullShelf();
    // Pins or unpins a book entry (a photo's path, or a received gift's id with its postcard).
    void togglePin(const std::string& id, const std::optional<Postcard>& received);
    void excludePhoto(const std::string& id);
    // The collection book (QuorvelBook.cpp). `showBook` opens it, or has the load under way
    // open it; `openBook` brings an open book back unchanged, or builds a new one (after a
    // photo edit, or to show the received gift `selecting`); `refreshBook` adopts a changed
    // album, reloading only when its photos changed, and reopens a book that was on top.
    void showBook();
    void openBook(const std::optional<std::string>& selecting);
    void refreshBook(const ShelfAlbum& album, const std::optional<std::string>& selecting);

    // The gift commands.
    // The gift file type: the shared-mime-info type of ".quorvel" files.
    static const std::string& giftType();
    // "Open Gift…": the open panel, then the chosen file.
    void chooseGift();
    // Files handed over by the desktop: the first becomes the pending gift, then it is tried.
    void openFiles(const std::vector<files::FileURL>& files);
    // Opens the pending gift once the album card has photos and no sheet is open.
    void openPendingGift();
    // A sheet of the panel ended: the pending gift is tried one event-loop turn later.
    void sheetEnded();
    // Reads a gift file and shows it; the gift-failure alert when it can't be read.
    void openGift(const files::FileURL& file);
    // Shows a postcard in the gift viewer: the user's own preview, or a received gift. A card
    // whose item makes no miniature shows the gift-failure alert instead.
    void present(const Postcard& card, bool preview);
    // The preview's save panel; a file written closes the preview.
    void saveGift(const Postcard& card);
    // Keeps a received gift in the collection and stands it on a free shelf place, or opens the
    // book on it. Throws the collection's error before anything else changes.
    void receive(const Postcard& card);
    // The shelf place a received gift stands on among `count` photos: of the places without a
    // gift or a pin, the nearest to count / 2, the lower on a tie; none when all are taken.
    static std::optional<std::int64_t> freePlace(std::int64_t count, const ShelfAlbum& album);
    // Deletes a kept gift (its id and postcard) after the user confirms it in a sheet; an entry
    // without a postcard is no gift and does nothing.
    void removeGift(const std::string& id, const std::optional<Postcard>& received);
    // "This gift could not be opened", application-modal.
    void alertGiftFailure();

    // Switches the mode and puts panel, stage and card in place for it.
    void layout(Mode mode, const std::optional<geo::Point>& restoring);
    void showProgress(const std::optional<std::string>& text);
    void updateControls();

    // The shelf's size and place on the desktop. A magnification gesture: `magnification` is
    // its total since it began (0.1 is ten percent larger), `location` in the panel's window
    // points (y down); the size follows the gesture and only its end stores it, a cancelled or
    // failed one goes back to the stored size. Nothing happens over a page or off the desktop.
    void resizeShelf(double magnification, GesturePhase phase, geo::Point location);
    // "Shelf Size": a size in percent, the panel's centre kept.
    void chooseSize(std::int64_t percent);
    // Keeps a size factor (clamped to 0.25 ... 1.5) with the shelves and, outside a
    // demonstration run, as the setting "shelfZoom".
    void saveSize(double zoom);
    // Puts the panel and the stage where `layout` says, with the tooltip and buttons of its width.
    void positionShelf(const ShelfLayout& layout);
    void positionRestoreButton();
    // The plaque and tooltip for the keepsake under the pointer: `hovered` indexes
    // orderedPhotos() (the shelf interaction's hovered item); its private caption and the date
    // it was taken, or the narrow shelf's tooltip when there is nothing to tell.
    void updateCaption(std::optional<std::size_t> hovered);

    // Plays the album, or waits for the load under way.
    void play();
    void endDrop();
    // The finished shelf: every keepsake at rest, gifts in their places.
    void presentShelf(bool landing);
    // Records the visible photos as collected, outside the demo album.
    void collectPage();
    // The keepsake interaction of the desktop shelf (only there, with no page open): one item
    // per shelf place, named by its photo or its gift's sender.
    void installInteractions();
    // Opens the keepsake at shelf place i: its gift's viewer, else its photo's page.
    void openItem(std::size_t place);
    // Moves the photo at shelf place i to place j (desktop shelf, card ready); a transient
    // gift follows its place. The shelf is presented again in the new order.
    void moveItem(std::size_t from, std::size_t to);
    void landIfVisible();

    // State, in the order of its meaning; read freely, written by the members above.
    Mode mode = Mode::ready;
    std::optional<Photo> dropping;
    double began = 0;
    bool crossfade = false;
    std::optional<geo::Point> shelfOrigin;
    std::optional<geo::Point> grabPoint;
    // The screen layout of the running playback.
    std::optional<ShelfLayout> playback;
    // The shelf's layout on visible frame `v` for the controller's size factor: at `origin`, or
    // where the shelf stands when the whole stage is centred on the screen.
    ShelfLayout shelfLayout(const geo::Rect& v, const std::optional<geo::Point>& origin) const;
    double shelfZoom = 1;
    std::optional<Pinch> pinch;
    ShelfInteraction handling;
    CollectionStore collection;
    bool rehearsal = false;
    geo::Rect rootFrame;
    std::optional<files::FileURL> pendingGift;
    std::exception_ptr collectionError;
    ShelfAlbum activeAlbum;
    ShelfLibrary library;
    bool libraryReadable = true;
    std::vector<files::FileURL> candidates;
    bool pendingLanding = false;
    std::optional<std::pair<std::int64_t, Postcard>> transientGift;
    bool photoWasEdited = false;
    std::shared_ptr<AnalysisActor> sculptor;
    tasks::MainTask preparation;
    tasks::MainTask importTask;
    bool replacingShelf = false;
    Frequency frequency = Frequency::daily;
    bool includeFrames = false;
    files::FileURL resources;
    DesktopReveal desktop;

    // The running timers and frame links.
    std::unique_ptr<tasks::FrameLink> displayLink;
    std::unique_ptr<tasks::FrameLink> dropLink;
    std::unique_ptr<tasks::Timer> timer;
    std::unique_ptr<tasks::Timer> revealTimer;

    const Services& services() const { return services_; }

    // The title of a photo's page: its display name.
    static std::string pageTitle(const Photo& photo);

    // The photo inspector. `showPhoto` opens a photo's page through the page stack, which asks
    // `photoPage` for it: none while the card is not ready, for an image that can't be read and
    // for a file that gives no photo record. `back` is what the page's back button does.
    void showPhoto(const files::FileURL& url, const std::string& title);
    DetailPage* photoPage(const files::FileURL& url, const std::string& title,
                          std::function<void()> back);
    // The inspector's own analysis: a fresh actor of `actors` (none replies `unavailable`).
    static PhotoInspector::Analysis inspectorAnalysis(const ActorFactory& actors);
    // The page's size for an image of `image` points on a screen's visible frame.
    static geo::Size inspectorSize(geo::Size image, const geo::Rect& visible);
    // Stores what the user applied in the inspector of `photo` (the record as the page opened):
    // the choice in the caption file, a fresh analysis actor, the keepsake recorded and, for a
    // photo of the card, the figures installed again. Failures are sheets on the panel; what
    // was done before one stays done.
    void editSubject(const Photo& photo, const SubjectChoice& choice,
                     const std::optional<Sculpture>& result);
    // The built-in keepsake whose demo photo in `resources` has the same content as `url`.
    static std::optional<Keepsake> demoKind(const files::FileURL& url,
                                            const files::FileURL& resources);
    // `photo` with `result` as its keepsake: its cut-out the result's bounds in the tile, or
    // the tile without one.
    static void keep(Photo& photo, std::optional<Sculpture> result);

private:
    // What the preparation of a page starts from.
    struct Preparation {
        std::vector<Photo> photos;
        // Shared with the load that started it.
        std::shared_ptr<ShelfAlbum> album;
        std::vector<files::FileURL> backups;
        std::vector<files::FileURL> candidates;
        bool replacing = false;
        bool quiet = false;
        bool restoreDesktop = false;
        // The album as the caller passed it to the load.
        ShelfAlbum passed;
    };
    tasks::MainTask prepare(Preparation inputs);
    // The preparation failed after its visit.
    void preparationFailed(const Preparation& inputs, std::exception_ptr error);

    void setPreparation(AlbumCard::Preparation state);
    bool hasSheet() const { return services_.panel.hasSheet(); }
    // A load of an album command (no drop, not quiet); the alert above when it throws.
    bool loadForCommand(const ShelfAlbum& album, bool advancing);
    void startPlaybackClock();
    void renderFrame(double t);
    void drawDrop(double t);
    std::vector<Photo> demoPhotos() const;
    // The book's data and callbacks (QuorvelBook.cpp).
    std::shared_ptr<BookView> makeBook(const std::optional<std::string>& selecting);
    // A keepsake's 320 × 320 picture for the book; a null image when it can't be drawn.
    QImage keepsakePicture(const GiftItem& item);
    FolderPage::Today today() const { return services_.today; }

    Services services_;
    // Draws the book's keepsake pictures; made with the first one.
    std::unique_ptr<render::Renderer> pictures_;
};

}  // namespace qv

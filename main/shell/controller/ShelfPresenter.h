#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/collection/Photo.h"
#include "main/collection/Postcard.h"
#include "main/shell/controller/ControllerServices.h"
#include "main/shell/panel/Surface.h"
#include "main/shell/reveal/DesktopReveal.h"
#include "main/shell/stage/Reveal.h"
#include "main/shell/stage/ShelfInteraction.h"
#include "main/shell/stage/ShelfLayout.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/tasks/FrameClock.h"
#include "platform/tasks/WallTimer.h"

namespace qv {

class Quorvel;

// The shelf as the user sees it: the panel's mode and layout, the playback, the drop of a photo,
// the finished shelf with its gifts, its size and place on the desktop, its captions, and the
// keepsake interaction. Runs on the main thread, inside its controller.
class ShelfPresenter {
public:
    using Mode = PanelMode;

    // A running magnification gesture on the shelf.
    struct Pinch {
        geo::Rect frame;
        geo::Point anchor;
    };

    ShelfPresenter(Quorvel& app, const ControllerServices& services, double zoom);
    ShelfPresenter(const ShelfPresenter&) = delete;
    ShelfPresenter& operator=(const ShelfPresenter&) = delete;

    // "shelfZoom" as stored when it is a finite number, else 1.
    static double storedZoom(std::optional<double> zoom);

    // Switches the mode and puts panel, stage and card in place for it.
    void layout(Mode mode, const std::optional<geo::Point>& restoring);
    void showProgress(const std::optional<std::string>& text);
    void updateControls();
    // The shelf's layout on visible frame `v` for the controller's size factor: at `origin`, or
    // where the shelf stands when the whole stage is centred on the screen.
    ShelfLayout shelfLayout(const geo::Rect& v, const std::optional<geo::Point>& origin) const;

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
    // Ends a running playback's frame link (the playback's state stays).
    void stopPlayback() { displayLink_.reset(); }
    // Drops `photo` from the shelf into its page (the page opens when the drop ends).
    void dropIn(const Photo& photo);
    void endDrop();
    // The reveal of a shelf whose playback has completed.
    Reveal settled() const;
    // The card's photos in the active album's shelf order.
    std::vector<Photo> orderedPhotos() const;
    // The finished shelf: every keepsake at rest, gifts in their places.
    void presentShelf(bool landing);
    // Records the visible photos as collected, outside the demo album.
    void collectPage();
    void landIfVisible();

    // The keepsake interaction of the desktop shelf (only there, with no page open): one item
    // per shelf place, named by its photo or its gift's sender.
    void installInteractions();
    // Opens the keepsake at shelf place i: its gift's viewer, else its photo's page.
    void openItem(std::size_t place);
    // Moves the photo at shelf place i to place j (desktop shelf, card ready); a transient
    // gift follows its place. The shelf is presented again in the new order.
    void moveItem(std::size_t from, std::size_t to);

    Mode mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }
    // The photo dropping into its page.
    const std::optional<Photo>& dropping() const { return dropping_; }
    // The frame clock's time when the playback or the drop began.
    double began() const { return began_; }
    void setBegan(double began) { began_ = began; }
    // The running playback cross-fades (Reduce Motion).
    bool crossfade() const { return crossfade_; }
    const std::optional<geo::Point>& shelfOrigin() const { return shelfOrigin_; }
    void setShelfOrigin(std::optional<geo::Point> origin) { shelfOrigin_ = origin; }
    // Where a press on the desktop shelf began to move the panel.
    const std::optional<geo::Point>& grabPoint() const { return grabPoint_; }
    void setGrabPoint(std::optional<geo::Point> point) { grabPoint_ = point; }
    // The screen layout of the running playback.
    const std::optional<ShelfLayout>& playback() const { return playback_; }
    double shelfZoom() const { return shelfZoom_; }
    void setShelfZoom(double zoom) { shelfZoom_ = zoom; }
    const std::optional<Pinch>& pinch() const { return pinch_; }
    // A page opened over the shelf ends the gesture.
    void abandonPinch() { pinch_.reset(); }
    ShelfInteraction& handling() { return handling_; }
    const ShelfInteraction& handling() const { return handling_; }
    // The panel's frame when the first page opened over the shelf.
    const geo::Rect& rootFrame() const { return rootFrame_; }
    void setRootFrame(const geo::Rect& frame) { rootFrame_ = frame; }
    // Landed figures wait for the shelf to be visible.
    bool pendingLanding() const { return pendingLanding_; }
    // A received gift standing on a shelf place until the shelf changes.
    std::optional<std::pair<std::int64_t, Postcard>>& transientGift() { return transientGift_; }
    const std::optional<std::pair<std::int64_t, Postcard>>& transientGift() const {
        return transientGift_;
    }
    DesktopReveal& desktop() { return desktop_; }
    const DesktopReveal& desktop() const { return desktop_; }

private:
    void renderFrame(double t);
    void drawDrop(double t);
    bool hasSheet() const { return services_.panel.hasSheet(); }

    Quorvel& app_;
    const ControllerServices& services_;

    Mode mode_ = Mode::ready;
    std::optional<Photo> dropping_;
    double began_ = 0;
    bool crossfade_ = false;
    std::optional<geo::Point> shelfOrigin_;
    std::optional<geo::Point> grabPoint_;
    std::optional<ShelfLayout> playback_;
    double shelfZoom_ = 1;
    std::optional<Pinch> pinch_;
    ShelfInteraction handling_;
    geo::Rect rootFrame_;
    bool pendingLanding_ = false;
    std::optional<std::pair<std::int64_t, Postcard>> transientGift_;
    DesktopReveal desktop_;

    // The running frame links and the landing's timer.
    std::unique_ptr<tasks::FrameLink> displayLink_;
    std::unique_ptr<tasks::FrameLink> dropLink_;
    std::unique_ptr<tasks::Timer> revealTimer_;
};

}  // namespace qv

/*
 * Takes the panel through its three modes: ready, playing and resting on the desktop. layout
 * switches the mode and sets the frames; play starts the reveal, renderFrame ends it on the
 * desktop, and presentShelf then stands the keepsakes and gifts and makes them respond to the
 * pointer. A photo has both an index on the stage's card and a place on the shelf, which comes
 * from the active album's current list; orderedPhotos ties the two together. Frame and timer
 * callbacks hold the controller through a QPointer and come back in through shelf().
 */
#include "main/shell/controller/ShelfPresenter.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <map>

#include "main/collection/MemoryNote.h"
#include "main/pages/PhotoInspector.h"
#include "main/shell/controller/Log.h"
#include "main/shell/controller/PageStack.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/GiftScene.h"

namespace qv {

namespace {

// The root view's tooltip for a panel this wide.
std::optional<std::string> tooltipFor(double panelWidth) {
    const auto tip = shelfTooltip(panelWidth);
    return tip ? std::optional<std::string>(*tip) : std::nullopt;
}

desktop::Screen revealScreen(const PanelScreen& screen) {
    return desktop::Screen{.frame = screen.frame,
                           .devicePixelRatio = screen.devicePixelRatio,
                           .display = screen.display};
}

}  // namespace

ShelfPresenter::ShelfPresenter(Quorvel& app, const ControllerServices& services, double zoom)
    : app_(app), services_(services), shelfZoom_(zoom), desktop_(services.system) {}

// A missing, infinite or NaN zoom becomes 1, since such a value would spread into each frame
// computed from it.
double ShelfPresenter::storedZoom(std::optional<double> zoom) {
    return zoom && std::isfinite(*zoom) ? *zoom : 1.0;
}

Reveal ShelfPresenter::settled() const {
    const auto count = std::int64_t(services_.stage.card().photos.size());
    // The moment at which the reveal is over and everything rests: three photos give 3 × 3.1 + 2.4
    // = 11.7. renderFrame ends playback at this time when no playback hook is set.
    Reveal reveal{.time = double(count) * 3.1 + 2.4, .count = count, .order = {}};
    // Lists card indices in shelf order, so a shelf that shows the card's last of three photos
    // first gives 2, 0, 1.
    for (const Photo& photo : orderedPhotos()) reveal.order.push_back(photo.index);
    return reveal;
}

void ShelfPresenter::showProgress(const std::optional<std::string>& text) {
    services_.panel.setProgress(text);
}

void ShelfPresenter::updateControls() {
    // The restore button is offered only while something on the desktop is hidden, so this has to
    // run again whenever that list may have changed.
    services_.panel.setRestoreButtonVisible(!desktop_.hidden().empty());
    positionRestoreButton();
    services_.panel.rebuildMenu();
}

// Returns the card's photos in the album's order, leaving out URLs that aren't on the card. For a
// card of A B C, the list C A B gives that order, while C A alone differs in count and falls back
// to A B C.
std::vector<Photo> ShelfPresenter::orderedPhotos() const {
    const auto& card = services_.stage.card().photos;
    std::vector<Photo> ordered;
    for (const files::FileURL& url : app_.loader().activeAlbum().current) {
        const auto photo =
            std::find_if(card.begin(), card.end(), [&](const Photo& p) { return p.url == url; });
        if (photo != card.end()) ordered.push_back(*photo);
    }
    return ordered.size() == card.size() ? ordered : card;
}

// ---- Layout

void ShelfPresenter::layout(Mode next, const std::optional<geo::Point>& restoring) {
    // Ends a drop even when there is no screen. In that case nothing below runs and the old mode
    // stays, so callers check mode_ before they go on.
    endDrop();
    const auto screen = services_.panel.screen();
    if (!screen) return;
    const geo::Rect& v = screen->visibleFrame;
    handling_.clear();
    pinch_.reset();
    services_.stage.setHoveredCaption(std::nullopt);

    const ShelfLayout sizing = shelfLayout(v, restoring ? restoring : shelfOrigin_);
    const double f = sizing.base;
    playback_ = next == Mode::playing ? std::optional<ShelfLayout>(sizing) : std::nullopt;
    // Pages close while mode_ still holds the old mode, so code that runs during the closing sees
    // the state it was opened in.
    if (services_.pages.isOpen()) services_.pages.closeAll();

    mode_ = next;
    // The tooltip and the card surface are cleared before the switch, because the desktop and
    // playing cases set them again.
    services_.panel.setToolTip(std::nullopt);
    services_.panel.setLevel(next);
    services_.panel.setCardOnSurface(std::nullopt);

    ShelfStage& stage = services_.stage;
    auto setStage = [&](const geo::Rect& frame) {
        if (!(stage.frame() == frame)) stage.setFrame(frame);
    };
    switch (next) {
        case Mode::ready: {
            const geo::Size p{764 * f, 408 * f};
            // A given origin wins over centring, and both are kept inside the visible area. On an
            // area from 0 to 700, a panel 764 wide has its far limit at −64, which the near limit
            // raises to 0.
            const geo::Point o = restoring
                                     ? *restoring
                                     : geo::Point{v.midX() - p.width / 2, v.midY() - p.height / 2};
            // At most the far edge first, so that a panel larger than the frame keeps its near
            // edge.
            services_.panel.setFrame({{std::max(std::min(o.x, v.maxX() - p.width), v.minX()),
                                       std::max(std::min(o.y, v.maxY() - p.height), v.minY())},
                                      p});
            setStage({{-52 * f, -101 * f}, {1240 * f, 640 * f}});
            break;
        }
        case Mode::playing:
            // Playback covers the whole visible area. crossfade_ picks the stage's frame and
            // whether the card is outlined on the surface, so it must be set before layout is
            // called.
            services_.panel.setFrame(v);
            setStage(sizing.playbackStage(crossfade_ ? 1 : 0));
            if (crossfade_)
                services_.panel.setCardOnSurface(geo::Rect{
                    {(v.width() - 756 * f) / 2, (v.height() - 400 * f) / 2}, {756 * f, 400 * f}});
            break;
        case Mode::desktop:
            positionShelf(sizing);
            break;
    }
    // Follows the switch, since the buttons are placed by the panel's final width and the new
    // mode.
    updateControls();
    stage.showLayers(next);
    if (!services_.headless) services_.panel.orderFront(next != Mode::desktop);
    // The handling was cleared at the top. This puts it back on the desktop only, so the other
    // modes are left without it.
    installInteractions();
}

ShelfLayout ShelfPresenter::shelfLayout(const geo::Rect& v,
                                        const std::optional<geo::Point>& origin) const {
    if (origin) return ShelfLayout::sized(shelfZoom_, v, *origin);
    // The shelf rectangle's place on a stage centred at the fit scale: its centre lies 220
    // points right of the stage's and 15 above it (y down).
    const ShelfLayout centred = ShelfLayout::sized(shelfZoom_, v, v.origin);
    return ShelfLayout::sized(shelfZoom_, v,
                              {v.midX() + 220 * centred.base - centred.frame.width() / 2,
                               v.midY() - 15 * centred.base - centred.frame.height() / 2});
}

// ---- The shelf's size, place and captions on the desktop

void ShelfPresenter::resizeShelf(double magnification, GesturePhase phase, geo::Point location) {
    if (mode_ != Mode::desktop || services_.pages.isOpen()) return;
    const auto screen = services_.panel.screen();
    if (!screen) return;
    if (phase == GesturePhase::began) {
        // A pinch takes over from a drag, so the grab is dropped before the panel's frame is
        // recorded.
        grabPoint_.reset();
        pinch_ = Pinch{.frame = services_.panel.frame(), .anchor = location};
    }
    if (!pinch_) return;
    // Always from the size stored before the gesture: the panel follows its total magnification.
    const bool abandoned = phase == GesturePhase::cancelled || phase == GesturePhase::failed;
    // From a stored 0.8, a magnification of −0.25 shows 0.6, and a cancelled gesture puts 0.8
    // back.
    const double zoom = abandoned ? shelfZoom_ : shelfZoom_ * (1 + magnification);
    const geo::Rect& v = screen->visibleFrame;
    const double width = ShelfLayout::sized(zoom, v, v.origin).frame.width();
    // Works from the frame recorded at the start, not the current one, so rounding in earlier
    // steps can't add up.
    positionShelf(ShelfLayout::sized(zoom, v, pinchOrigin(pinch_->frame, pinch_->anchor, width)));
    if (phase == GesturePhase::ended) saveSize(zoom);
    // Any phase other than the start or a change ends the pinch, and landIfVisible waits until it
    // has.
    if (phase != GesturePhase::began && phase != GesturePhase::changed) pinch_.reset();
}

void ShelfPresenter::chooseSize(std::int64_t percent) {
    if (mode_ != Mode::desktop || services_.pages.isOpen()) return;
    const auto screen = services_.panel.screen();
    if (!screen) return;
    const double zoom = double(percent) / 100;
    const geo::Rect& v = screen->visibleFrame;
    const geo::Rect frame = services_.panel.frame();
    // The width at the new zoom comes first, because menuOrigin places the panel by its old frame
    // and its new width.
    const double width = ShelfLayout::sized(zoom, v, v.origin).frame.width();
    positionShelf(ShelfLayout::sized(zoom, v, menuOrigin(frame, width)));
    saveSize(zoom);
}

// Also fixes the base for the next pinch, which multiplies the value kept here. The saved shelves
// come first, so a failure in the settings can't hold them back.
void ShelfPresenter::saveSize(double zoom) {
    shelfZoom_ = clampedZoom(zoom);
    app_.loader().saveShelf();
    if (!services_.rehearsal && services_.settings) {
        try {
            services_.settings->set("shelfZoom", shelfZoom_);
        } catch (const std::exception& error) {
            // The size holds for this run; the next launch opens at the old one.
            services_.dialogs.sheet(Alert::of(error));
        }
    }
    services_.panel.rebuildMenu();
}

void ShelfPresenter::positionShelf(const ShelfLayout& layout) {
    PanelHost& panel = services_.panel;
    panel.setFrame(layout.frame);
    // Playback later gives the panel another frame. This origin is what layout returns to, so it's
    // taken from the panel after the move.
    shelfOrigin_ = panel.frame().origin;
    const geo::Rect stageFrame = desktopStageFrame(layout.scale);
    // Sets the stage's frame only when it differs, so a mere move of the panel doesn't resize the
    // stage.
    if (!(services_.stage.frame() == stageFrame)) services_.stage.setFrame(stageFrame);
    const double width = panel.frame().width();
    if (isNarrowShelf(width)) services_.stage.setShowReplay(false);
    panel.setToolTip(tooltipFor(width));
    positionRestoreButton();
}

void ShelfPresenter::positionRestoreButton() {
    PanelHost& panel = services_.panel;
    const geo::Rect frame = panel.frame();
    const ShelfButtons buttons =
        ShelfButtons::place(mode_ == Mode::desktop, frame.width(), {{0, 0}, frame.size},
                            moreButtonSize, restoreButtonSize);
    panel.setOptionsButtonVisible(buttons.moreVisible);
    panel.placeButtons(buttons.more, buttons.restore);
}

void ShelfPresenter::updateCaption(std::optional<std::size_t> hovered) {
    ShelfStage& stage = services_.stage;
    PanelHost& panel = services_.panel;
    stage.setHoveredCaption(std::nullopt);
    panel.setToolTip(tooltipFor(panel.frame().width()));
    const std::vector<Photo> ordered = orderedPhotos();
    // The hovered number is a place on the shelf, while the gift slot below is looked up by the
    // photo's index on the card. The two differ as soon as the order has changed.
    if (!hovered || *hovered >= ordered.size()) return;
    const Photo& photo = ordered[*hovered];
    if (stage.giftSlot(photo.index)) return;
    // A missing or damaged note reads as the default note, whose caption is empty.
    const std::string caption = MemoryNote::read(photo.url, app_.collection().root).caption;
    if (caption.empty()) return;
    stage.setHoveredCaption(caption);
    std::string tip = caption;
    if (const auto taken = PhotoInspector::takenDate(photo.url.filesystemPath()))
        tip += "\n" + PhotoInspector::captionDate(*taken).toStdString();
    panel.setToolTip(tip);
}

// ---- Playback and the shelf

void ShelfPresenter::play() {
    // Three things keep playback from starting: a sheet, a card that isn't ready, and an empty
    // card. An unready card is marked to play once it is, and an empty one opens the book instead.
    if (hasSheet()) return;
    if (services_.stage.card().preparation.kind() != AlbumCard::Preparation::Case::ready) {
        app_.loader().setPreparation(AlbumCard::Preparation::playWhenReady());
        return;
    }
    if (services_.stage.card().photos.empty()) {
        app_.showBook();
        return;
    }
    // Saves the shelf's origin before layout spreads the panel over the screen. With a page open
    // the frame belongs to the page, so the origin saved earlier is kept.
    if (mode_ == Mode::desktop && !services_.pages.isOpen())
        shelfOrigin_ = services_.panel.frame().origin;
    displayLink_.reset();
    transientGift_.reset();
    // A landing timer may still be running; with this false, landIfVisible drops it on its next
    // wake.
    pendingLanding_ = false;
    crossfade_ = services_.reduceMotion();
    layout(Mode::playing, std::nullopt);
    if (const auto screen = services_.panel.screen()) {
        desktop_.reveal(revealScreen(*screen));
        // The restore button depends on what is hidden, so the controls are refreshed after the
        // reveal.
        updateControls();
    }
    // Draws the first frame before the link runs. The playback hook can already report the end
    // here, which moves on to the desktop, so the mode is checked again before a link is made.
    renderFrame(0);
    if (services_.headless || mode_ != Mode::playing) return;
    // The clock starts after the first frame, so the time spent on it isn't skipped. A drop uses
    // the same start time.
    began_ = services_.frames.now();
    displayLink_ = services_.frames.link([self = QPointer<Quorvel>(&app_)] {
        if (self) self->shelf().renderFrame(self->services().frames.now() - self->shelf().began());
    });
}

// The hook draws the frame and tells whether playback is over. The mode check makes the ending
// happen once, even if a late frame arrives.
void ShelfPresenter::renderFrame(double t) {
    const bool over =
        services_.renderPlayback ? services_.renderPlayback(app_, t) : t >= settled().time;
    if (!over || mode_ != Mode::playing) return;
    displayLink_.reset();
    // The order matters: the handling can be installed only in desktop mode, and the page is
    // collected once the gifts are standing, since they decide which photos can be seen.
    layout(Mode::desktop, std::nullopt);
    presentShelf(false);
    collectPage();
}

void ShelfPresenter::dropIn(const Photo& photo) {
    dropping_ = photo;
    began_ = services_.frames.now();
    drawDrop(0);
    // The first frame may have ended the drop already, in which case no link is needed.
    if (!services_.headless && dropping_)
        dropLink_ = services_.frames.link([self = QPointer<Quorvel>(&app_)] {
            if (self) self->shelf().drawDrop(self->services().frames.now() - self->shelf().began());
        });
}

void ShelfPresenter::drawDrop(double t) {
    if (!dropping_) return;
    if (services_.drawDrop) services_.drawDrop(app_, t);
    // The drop lasts 1.24; earlier frames only draw.
    if (t < 1.24) return;
    // A copy, because endDrop clears the photo that the page is then opened for.
    const Photo photo = *dropping_;
    endDrop();
    if (!hasSheet() && !services_.pages.isOpen())
        services_.pages.showPhoto(photo.url, Quorvel::pageTitle(photo));
}

// Does nothing without a drop, so layout and presentShelf can call it freely. The photo is taken
// out before the stage is told, so a call back into here finds no drop. The reset is still needed
// after the move, as an optional stays engaged when its value is moved from.
void ShelfPresenter::endDrop() {
    if (!dropping_) return;
    dropLink_.reset();
    const Photo photo = std::move(*dropping_);
    dropping_.reset();
    services_.stage.endDrop(photo, settled());
}

void ShelfPresenter::presentShelf(bool landing) {
    endDrop();
    ShelfAlbum& active = app_.loader().activeAlbum();
    // Gifts, pins and moves all count by place in this list, so an empty one is filled from the
    // card before the shelf is shown and saved.
    if (active.current.empty())
        for (const Photo& photo : services_.stage.card().photos)
            active.current.push_back(photo.url);
    const Reveal rest = settled();
    services_.stage.display(rest);

    std::map<std::string, Postcard> kept;
    // The kept gifts are read only if the album refers to any. If they can't be read the shelf
    // still appears, and a gift just received can still stand on it.
    if (!active.gifts.empty()) {
        try {
            for (auto& [id, card] : app_.collection().gifts())
                kept.insert_or_assign(id, std::move(card));
        } catch (const std::exception& error) {
            qCWarning(qvShell, "the kept gifts can't be read: %s", error.what());
        }
    }
    const std::vector<Photo> ordered = orderedPhotos();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const Photo& photo = ordered[i];
        std::optional<Postcard> card;
        // A kept gift wins over the one just received. If the album names a gift that isn't among
        // those read, the received one may take the place.
        if (const auto id = active.gifts.find(std::int64_t(i)); id != active.gifts.end())
            if (const auto found = kept.find(id->second); found != kept.end()) card = found->second;
        if (!card && transientGift_ && transientGift_->first == std::int64_t(i))
            card = transientGift_->second;
        if (!card) continue;
        std::optional<GiftScene> scene;
        try {
            scene.emplace(card->item, services_.stage.templates(),
                          services_.stage.sceneRoot().get());
        } catch (const std::exception& error) {
            qCDebug(qvShell, "the gift on %s has no keepsake scene: %s", photo.url.path().c_str(),
                    error.what());
            // Only this place goes without its gift; the rest of the shelf is still built.
            continue;
        }
        const double x = rest.x(photo);
        const double floor = rest.floor();
        auto figure = scene->figure->clone();
        figure->setScale({scene->height, scene->height, scene->height});
        // The floor counts down from the top of a stage 640 high, while the figure's position
        // counts up from the bottom. A figure 100 high on a floor at 600 gets its centre at 50 +
        // 40 = 90, so its foot is at 40.
        figure->setPosition({x, scene->height / 2 + 640 - floor, 0});
        services_.stage.standGift(
            photo.index, GiftStand{.figure = figure,
                                   .width = scene->width,
                                   .sender = card->from,
                                   .badge = {{x - 60, floor + 9}, {120, 21}},
                                   .open = [self = QPointer<Quorvel>(&app_), postcard = *card] {
                                       if (self) self->present(postcard, false);
                                   }});
    }
    installInteractions();
    app_.loader().saveShelf();
    if (landing && !services_.reduceMotion()) {
        // The flag and the timer are set before the first try, so a landing that succeeds at once
        // also clears both.
        pendingLanding_ = true;
        revealTimer_ = services_.timers.after(
            3,
            [self = QPointer<Quorvel>(&app_)] {
                if (self) self->shelf().landIfVisible();
            },
            true);
        landIfVisible();
    }
}

void ShelfPresenter::landIfVisible() {
    // Nothing to land, or never here: the timer would only wake to find the same.
    if (!pendingLanding_ || mode_ != Mode::desktop || services_.reduceMotion()) {
        revealTimer_.reset();
        return;
    }
    // Not yet: the timer tries again.
    if (services_.pages.isOpen() || !services_.panel.isVisible() || services_.panel.isMinimized() ||
        grabPoint_ || pinch_)
        return;
    const auto screen = services_.panel.screen();
    if (!screen || !desktop_.isShelfVisible(services_.panel.frame(), revealScreen(*screen))) return;
    // Cleared before the landing starts, so each presented shelf lands at most once.
    pendingLanding_ = false;
    revealTimer_.reset();
    const ShelfAlbum& active = app_.loader().activeAlbum();
    services_.stage.land(orderedPhotos(), [&active](std::int64_t place) {
        return active.pins.contains(place) || active.gifts.contains(place);
    });
}

// Records the photos now in view as collected, except on a demo card. A failure is kept as the
// controller's collection error instead of being thrown into the end of playback, and a later
// success clears it.
void ShelfPresenter::collectPage() {
    if (services_.stage.card().isDemo) return;
    // A gift standing on the shelf, kept or just received, hides the photo of its slot.
    std::vector<CollectionStore::Outcome> visible;
    for (const Photo& photo : PageStack::visiblePhotos(app_))
        visible.push_back({photo.url, photo.giftItem()});
    try {
        app_.collection().collect(visible);
        app_.setCollectionError(nullptr);
    } catch (...) {
        app_.setCollectionError(std::current_exception());
    }
}

// ---- Handling the keepsakes

void ShelfPresenter::installInteractions() {
    if (mode_ != Mode::desktop || services_.pages.isOpen()) return;
    ShelfStage& stage = services_.stage;
    const Reveal rest = settled();
    const double floor = rest.floor();
    std::vector<ShelfInteraction::Item> items;
    for (const Photo& photo : orderedPhotos()) {
        auto node = stage.shelfFigure(photo.index);
        const Shelf::GiftSlot* slot = stage.giftSlot(photo.index);
        // Read before the node is moved into the item. A height of 100 on a floor at 600 gives a
        // rectangle from 497 down to 600; without a node it is just 3 high.
        const double h = node ? node->scale().y : 0;
        // One shelf place wide, from just above the figure's top down to the floor line.
        items.push_back({.title = slot ? "Gift from " + slot->sender : Quorvel::pageTitle(photo),
                         .rect = {{rest.x(photo) - 94, floor - h - 3}, {188, h + 3}},
                         .node = std::move(node)});
    }
    const QPointer<Quorvel> self(&app_);
    // The items stand in shelf order, so the numbers handed back are places, which is what
    // openItem and moveItem expect.
    handling_.install(
        stage.figureScene(), std::move(items), services_.reduceMotion(),
        [self](std::size_t i) {
            if (self) self->shelf().openItem(i);
        },
        [self](std::size_t i, std::size_t j) {
            if (self) self->shelf().moveItem(i, j);
        });
    // The pointer may not have moved while the item beneath it changed, so its caption is looked
    // up again.
    updateCaption(handling_.hovered);
}

// Opens the gift standing on the place if there is one, else the photo's page. A place beyond the
// shelf is ignored, as is a gift without an action.
void ShelfPresenter::openItem(std::size_t place) {
    const std::vector<Photo> ordered = orderedPhotos();
    if (place >= ordered.size()) return;
    const Photo& photo = ordered[place];
    if (const Shelf::GiftSlot* slot = services_.stage.giftSlot(photo.index)) {
        // A copy: opening the gift pushes a page, which clears the shelf's slots.
        const auto open = slot->open;
        if (open) open();
        return;
    }
    services_.pages.showPhoto(photo.url, Quorvel::pageTitle(photo));
}

void ShelfPresenter::moveItem(std::size_t from, std::size_t to) {
    if (mode_ != Mode::desktop ||
        services_.stage.card().preparation.kind() != AlbumCard::Preparation::Case::ready)
        return;
    ShelfAlbum& active = app_.loader().activeAlbum();
    // Taken before the move, to check both places against the list as the pointer saw it.
    const auto n = std::int64_t(active.current.size());
    active.move(std::int64_t(from), std::int64_t(to));
    if (transientGift_ && std::int64_t(from) < n && std::int64_t(to) < n) {
        // The gift just received isn't part of the album, so its place has to follow the same move
        // by hand. With four places, moving 0 to 2 gives the order 1 2 0 3, so a gift on place 2
        // is now on place 1.
        std::vector<std::int64_t> places(static_cast<std::size_t>(n));
        for (std::int64_t p = 0; p < n; ++p) places[std::size_t(p)] = p;
        places.erase(places.begin() + std::ptrdiff_t(from));
        places.insert(places.begin() + std::ptrdiff_t(to), std::int64_t(from));
        const auto at = std::find(places.begin(), places.end(), transientGift_->first);
        if (at != places.end()) transientGift_->first = at - places.begin();
    }
    // Stands everything on its new place, installs the handling again and saves the order, with no
    // landing.
    presentShelf(false);
}

}  // namespace qv

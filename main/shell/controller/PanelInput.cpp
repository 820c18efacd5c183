/*
 * Turns events on the panel's surface into calls on the shelf, the page stack, the imports and the
 * host's services, chosen mostly by the shelf's mode. Positions arrive in surface points and are
 * scaled to the stage's design space for hit tests. A press comes in through click, which may
 * store a grab point on the shelf. While that point is set, drag moves the whole panel and endDrag
 * saves the shelf; without it, both pass the stage point to the shelf's handling of keepsakes.
 */
#include "main/shell/controller/PanelInput.h"

#include <algorithm>

#include "main/shell/controller/ImportCommands.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/HitRegions.h"
#include "main/shell/stage/ShelfLayout.h"

namespace qv {
namespace {

// Where the album card sits on the stage.
constexpr geo::Point cardOrigin{56, 105};

}  // namespace

PanelInput::PanelInput(Quorvel& app, ImportCommands& imports, Services services)
    : app_(app), imports_(imports), services_(std::move(services)) {}

// Takes away the stage's corner, then divides both axes by one scale taken from the width. With a
// stage 620 wide at (10, 20) the scale is 0.5, so the surface point (66, 120) becomes (112, 200).
geo::Point PanelInput::stagePoint(geo::Point location) const {
    const geo::Rect frame = app_.services().stage.frame();
    // A stage without width scales by 1, which keeps the divisions below from dividing by zero.
    const double scale = frame.width() > 0 ? frame.width() / 1240 : 1;
    return {(location.x - frame.minX()) / scale, (location.y - frame.minY()) / scale};
}

bool PanelInput::fullSize() const {
    return !isNarrowShelf(app_.services().panel.frame().width());
}

// On the desktop shelf the caption follows the hovered keepsake, and on the ready card the main
// button lights up. Both are refreshed only when the hovered state changes, so pointer moves
// within one target cost no redraw. No location clears the hover.
void PanelInput::hover(std::optional<geo::Point> location) {
    if (app_.shelf().mode() == Quorvel::Mode::desktop) {
        app_.services().stage.setShowReplay(location && fullSize());
        // A copy taken before the call below changes the field; a reference would compare equal to
        // itself and the caption would stay stale.
        const std::optional<std::size_t> before = app_.shelf().handling().hovered;
        app_.shelf().handling().hover(location ? std::optional<geo::Point>(stagePoint(*location))
                                               : std::nullopt);
        if (app_.shelf().handling().hovered != before)
            app_.shelf().updateCaption(app_.shelf().handling().hovered);
        return;
    }
    if (app_.shelf().mode() != Quorvel::Mode::ready) return;
    AlbumCard& card = app_.services().stage.card();
    bool hovered = false;
    if (location) {
        const geo::Point p = stagePoint(*location);
        // The button's area is in the card's own coordinates, so the card's origin comes off
        // first: stage point (156, 205) is (100, 100) on the card.
        hovered =
            HitRegions::cardMainButton.contains(geo::Point{p.x - cardOrigin.x, p.y - cardOrigin.y});
    }
    if (hovered == card.hovered) return;
    card.hovered = hovered;
    app_.services().stage.redisplayCard();
}

void PanelInput::click(geo::Point location) {
    // Forgets the grab of an earlier press, so that a drag moves the panel only if this press
    // lands on the lower band.
    app_.shelf().setGrabPoint(std::nullopt);
    const geo::Point p = stagePoint(location);
    if (app_.shelf().mode() == Quorvel::Mode::ready) {
        const std::vector<Photo>& photos = app_.services().stage.card().photos;
        std::vector<geo::Rect> tiles;
        // Built in the order of the photos, so the index in a photo hit can be used directly on
        // the photos below.
        for (const Photo& photo : photos) tiles.push_back(photo.tile);
        using Kind = HitRegions::CardHit::Kind;
        const HitRegions::CardHit hit =
            HitRegions::card({p.x - cardOrigin.x, p.y - cardOrigin.y}, tiles);
        switch (hit.kind) {
            case Kind::mainButton:
                return app_.shelf().play();
            case Kind::folderLink:
                return imports_.chooseFolder();
            case Kind::bookButton:
                return app_.showBook();
            case Kind::namePill: {
                // The pill's bottom-left corner, back in surface points.
                const geo::Rect frame = app_.services().stage.frame();
                // The reverse of stagePoint: multiply by the scale, then add the stage's corner.
                // At scale 0.5 the card's left edge, 56 on the stage, lies 28 points from the
                // stage's edge.
                const double scale = frame.width() / 1240;
                const geo::Point anchor{
                    frame.minX() + (cardOrigin.x + HitRegions::cardMenuAnchor.x) * scale,
                    frame.minY() + (cardOrigin.y + HitRegions::cardMenuAnchor.y) * scale};
                if (services_.popUpMenu) services_.popUpMenu(anchor);
                return;
            }
            case Kind::photo: {
                const Photo& photo = photos[hit.photo];
                return app_.services().pages.showPhoto(photo.url, Quorvel::pageTitle(photo));
            }
            case Kind::window:
                if (services_.startWindowDrag) services_.startWindowDrag();
                return;
        }
    }
    if (app_.shelf().mode() != Quorvel::Mode::desktop) return;
    const auto badges = services_.giftBadges ? services_.giftBadges()
                                             : std::vector<std::pair<std::int64_t, geo::Rect>>{};
    using Kind = HitRegions::ShelfHit::Kind;
    const HitRegions::ShelfHit hit = HitRegions::shelf(p, fullSize(), badges);
    switch (hit.kind) {
        case Kind::collection:
            return app_.showBook();
        case Kind::replay:
            return app_.shelf().play();
        case Kind::gift:
            if (services_.openGift) services_.openGift(hit.slot);
            return;
        case Kind::lowerBand:
            // Kept in surface points, not stage points, because drag subtracts it from a screen
            // position to find the panel's origin.
            app_.shelf().setGrabPoint(location);
            return;
        case Kind::keepsakes:
            // A keepsake pressed takes the keyboard, so its keys reach the shelf.
            if (app_.shelf().handling().down(p) && !app_.services().headless)
                app_.services().panel.focus();
            return;
    }
}

// With a grab point the panel's new origin is the screen position less that point: grabbed at
// (200, 300) with the pointer at (900, 800), the panel goes to (700, 500) before it is kept on
// screen.
void PanelInput::drag(geo::Point location, geo::Point screen) {
    if (app_.shelf().mode() != Quorvel::Mode::desktop || app_.services().pages.isOpen()) return;
    if (!app_.shelf().grabPoint()) {
        app_.shelf().handling().drag(stagePoint(location));
        return;
    }
    PanelHost& panel = app_.services().panel;
    const auto onScreen = panel.screen();
    if (!onScreen) return;
    const geo::Rect v = onScreen->visibleFrame;
    const geo::Rect frame = panel.frame();
    // Kept inside the visible frame: the far edges first, then the near ones.
    const double x = std::max(
        std::min(screen.x - app_.shelf().grabPoint()->x, v.maxX() - frame.width()), v.minX());
    // The minimum is applied last, so a panel taller than the visible frame keeps its near edge in
    // view. In a frame from 0 to 1000 a panel 400 high asked to stand at 700 ends at 600, and at
    // -50 it ends at 0.
    const double y = std::max(
        std::min(screen.y - app_.shelf().grabPoint()->y, v.maxY() - frame.height()), v.minY());
    panel.setFrame({{x, y}, frame.size});
    // Read back from the panel, so the shelf remembers the frame the panel reports and not the one
    // requested.
    app_.shelf().setShelfOrigin(panel.frame().origin);
}

// The grab point is tested before mode and pages, so a panel move is finished and saved even if
// either changed during the drag.
void PanelInput::endDrag(geo::Point location) {
    if (app_.shelf().grabPoint()) {
        app_.shelf().setGrabPoint(std::nullopt);
        app_.loader().saveShelf();
        return;
    }
    if (app_.shelf().mode() == Quorvel::Mode::desktop && !app_.services().pages.isOpen())
        app_.shelf().handling().up(stagePoint(location));
}

void PanelInput::contextMenu(geo::Point location) {
    // Runs before the mode test, so a drop is ended during playback too, when no menu opens.
    app_.shelf().endDrop();
    if (app_.shelf().mode() == Quorvel::Mode::playing) return;
    if (services_.popUpMenu) services_.popUpMenu(location);
}

void PanelInput::magnify(double magnification, GesturePhase phase, geo::Point location) {
    app_.shelf().resizeShelf(magnification, phase, location);
}

bool PanelInput::handleShelfKey(const ShelfKey& key) {
    if (app_.shelf().mode() != Quorvel::Mode::desktop || app_.services().pages.isOpen())
        return false;
    return app_.shelf().handling().key(key);
}

void PanelInput::play() {
    app_.shelf().play();
}

// An open page takes the key first, and a sheet holds back both the page and the return to the
// album. On the ready card without a page there is nothing to leave.
void PanelInput::escape() {
    const bool sheet = app_.services().panel.hasSheet();
    if (app_.services().pages.isOpen()) {
        if (!sheet) app_.services().pages.closeToShelf();
        return;
    }
    if (app_.shelf().mode() != Quorvel::Mode::ready && !sheet) app_.commands().showAlbum();
}

bool PanelInput::acceptsDrop() const {
    return app_.shelf().mode() != Quorvel::Mode::playing && !app_.services().panel.hasSheet();
}

bool PanelInput::drop(const std::vector<files::FileURL>& urls) {
    return imports_.drop(urls);
}

}  // namespace qv

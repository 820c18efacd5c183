// The controller's sizing, placing and captioning of the shelf on the desktop.

#include "main/collection/MemoryNote.h"
#include "main/collection/ShelfLibrary.h"
#include "main/pages/PhotoInspector.h"
#include "main/shell/controller/Quorvel.h"

namespace qv {
namespace {

// The root view's tooltip for a panel this wide.
std::optional<std::string> tooltipFor(double panelWidth) {
    const auto tip = shelfTooltip(panelWidth);
    return tip ? std::optional<std::string>(*tip) : std::nullopt;
}

}  // namespace

// Handles one pinch over many calls. The first phase records the panel's frame and the pinch
// point, and the later ones are worked out from these. A gesture whose start was turned away has
// no record, so its later phases are ignored.
void Quorvel::resizeShelf(double magnification, GesturePhase phase, geo::Point location) {
    if (mode != Mode::desktop || services_.pages.isOpen()) return;
    const auto screen = services_.panel.screen();
    if (!screen) return;
    if (phase == GesturePhase::began) {
        grabPoint.reset();
        pinch = Pinch{.frame = services_.panel.frame(), .anchor = location};
    }
    if (!pinch) return;
    // Always from the size stored before the gesture: the panel follows its total magnification.
    const bool abandoned = phase == GesturePhase::cancelled || phase == GesturePhase::failed;
    // With a stored zoom of 1, a magnification of 0.25 gives 1.25 and a following 0.3 gives 1.3,
    // not 1.625. A cancelled or failed gesture falls back to the stored zoom.
    const double zoom = abandoned ? shelfZoom : shelfZoom * (1 + magnification);
    const geo::Rect& v = screen->visibleFrame;
    // A first pass just for the width, which pinchOrigin needs before the real origin can be
    // known.
    const double width = ShelfLayout::sized(zoom, v, v.origin).frame.width();
    positionShelf(ShelfLayout::sized(zoom, v, pinchOrigin(pinch->frame, pinch->anchor, width)));
    // The stored zoom changes only here, at the end, so it stays a steady base for the whole
    // gesture.
    if (phase == GesturePhase::ended) saveSize(zoom);
    if (phase != GesturePhase::began && phase != GesturePhase::changed) pinch.reset();
}

// The menu's way to a size: 125 percent becomes a zoom of 1.25, which is applied and saved in one
// go.
void Quorvel::chooseSize(std::int64_t percent) {
    if (mode != Mode::desktop || services_.pages.isOpen()) return;
    const auto screen = services_.panel.screen();
    if (!screen) return;
    const double zoom = double(percent) / 100;
    const geo::Rect& v = screen->visibleFrame;
    const geo::Rect frame = services_.panel.frame();
    const double width = ShelfLayout::sized(zoom, v, v.origin).frame.width();
    positionShelf(ShelfLayout::sized(zoom, v, menuOrigin(frame, width)));
    saveSize(zoom);
}

// The clamped zoom goes to the saved shelves first and then to the settings, which a rehearsal
// leaves untouched. The menu is rebuilt even when the settings can't be written.
void Quorvel::saveSize(double zoom) {
    shelfZoom = clampedZoom(zoom);
    saveShelf();
    if (!rehearsal && services_.settings) {
        try {
            services_.settings->set("shelfZoom", shelfZoom);
        } catch (const std::exception& error) {
            // The size holds for this run; the next launch opens at the old one.
            services_.dialogs.sheet(Alert::of(error));
        }
    }
    services_.panel.rebuildMenu();
}

void Quorvel::positionShelf(const ShelfLayout& layout) {
    PanelHost& panel = services_.panel;
    panel.setFrame(layout.frame);
    // Read back from the panel, so the remembered origin is where the panel really ended up.
    shelfOrigin = panel.frame().origin;
    const geo::Rect stageFrame = desktopStageFrame(layout.scale);
    if (!(services_.stage.frame() == stageFrame)) services_.stage.setFrame(stageFrame);
    const double width = panel.frame().width();
    if (isNarrowShelf(width)) services_.stage.setShowReplay(false);
    panel.setToolTip(tooltipFor(width));
    positionRestoreButton();
}

void Quorvel::positionRestoreButton() {
    PanelHost& panel = services_.panel;
    const geo::Rect frame = panel.frame();
    // Placed within the panel's own bounds, whose origin is zero, so the buttons depend on its
    // size and not on where it stands.
    const ShelfButtons buttons =
        ShelfButtons::place(mode == Mode::desktop, frame.width(), {{0, 0}, frame.size},
                            moreButtonSize, restoreButtonSize);
    panel.setOptionsButtonVisible(buttons.moreVisible);
    panel.placeButtons(buttons.more, buttons.restore);
}

void Quorvel::updateCaption(std::optional<std::size_t> hovered) {
    ShelfStage& stage = services_.stage;
    PanelHost& panel = services_.panel;
    // Cleared before the checks, so each early return leaves no caption and the plain tooltip.
    stage.setHoveredCaption(std::nullopt);
    panel.setToolTip(tooltipFor(panel.frame().width()));
    const std::vector<Photo> ordered = orderedPhotos();
    if (!hovered || *hovered >= ordered.size()) return;
    const Photo& photo = ordered[*hovered];
    // A gift stands in front of this photo, so the photo's caption would describe something that
    // can't be seen.
    if (stage.giftSlot(photo.index)) return;
    // A missing or damaged note reads as the default note, whose caption is empty.
    const std::string caption = MemoryNote::read(photo.url, collection.root).caption;
    if (caption.empty()) return;
    stage.setHoveredCaption(caption);
    // The tooltip adds the date taken on a second line where the file has one; the stage shows the
    // caption alone.
    std::string tip = caption;
    if (const auto taken = PhotoInspector::takenDate(photo.url.filesystemPath()))
        tip += "\n" + PhotoInspector::captionDate(*taken).toStdString();
    panel.setToolTip(tip);
}

}  // namespace qv

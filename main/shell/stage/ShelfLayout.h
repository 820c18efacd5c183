#pragma once

#include <optional>
#include <string_view>

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

namespace qv {

// How the stage moves from the playback framing to the desktop shelf, in screen points (y down).
// The shelf panel shows the design rectangle (500, 80, 680, 450).
struct ShelfLayout {
    // The visible frame of the screen the panel plays on.
    geo::Rect screen;
    // The stage's scale while the album plays (the whole design space fits the screen) and once
    // it has settled on the shelf.
    double base = 1;
    double scale = 1;
    // The shelf panel's frame once settled.
    geo::Rect frame;

    // The layout for size factor `zoom` (clamped to 0.25 ... 1.5) on `visibleFrame`: the panel
    // never larger than the frame, its origin `origin` kept inside it.
    static ShelfLayout sized(double zoom, const geo::Rect& visibleFrame, geo::Point origin);

    // The stage's frame inside the panel at settle progress s: the design space centred on the
    // screen at `base` at 0, the shelf rectangle on the settled panel frame at 1.
    geo::Rect playbackStage(double s) const;

    friend bool operator==(const ShelfLayout&, const ShelfLayout&) = default;
};

// The stage's frame inside a shelf panel of scale c: (−500 c, −80 c, 1240 c, 640 c).
geo::Rect desktopStageFrame(double scale);

// A size factor as it is kept: 0.25 ... 1.5.
double clampedZoom(double zoom);

// The new panel origin of a pinch that began on `frame` at `anchor` (window points from the
// panel's origin), which keeps the point under the fingers in place; and of a size chosen from
// the menu, which keeps the panel's centre.
geo::Point pinchOrigin(const geo::Rect& frame, geo::Point anchor, double newWidth);
geo::Point menuOrigin(const geo::Rect& frame, double newWidth);

// A shelf narrower than 0.85 × 680 points has no room for its own controls.
bool isNarrowShelf(double panelWidth);
// The root view's tooltip for a panel this wide: none for a wide shelf.
std::optional<std::string_view> shelfTooltip(double panelWidth);

// The phase of a magnification gesture on the shelf.
enum class GesturePhase { began, changed, ended, cancelled, failed };

// The sizes of the root view's options button "•••" and its "Restore Windows" button.
inline constexpr geo::Size moreButtonSize{34, 22};
inline constexpr geo::Size restoreButtonSize{126, 22};

// Where the root view's two small buttons go (flipped coordinates).
struct ShelfButtons {
    bool moreVisible = false;
    geo::Point more;
    geo::Point restore;

    // `root` is the root view's bounds; the sizes are the buttons'.
    static ShelfButtons place(bool desktop, double panelWidth, const geo::Rect& root,
                              geo::Size moreSize, geo::Size restoreSize);
};

}  // namespace qv

/*
 * Works out where the stage and the shelf panel stand at a given size, as plain arithmetic with no
 * state kept between calls. sized() settles both scales and the panel's frame, and playbackStage()
 * blends from one scale to the other with them. pinchOrigin() and menuOrigin() may give an origin
 * off the screen; only sized() keeps one inside the visible frame.
 */
#include "main/shell/stage/ShelfLayout.h"

#include <algorithm>

#include "platform/geometry/Numeric.h"

namespace qv {

namespace {

constexpr double kShelfWidth = 680, kShelfHeight = 450;
constexpr double kNarrow = 0.85;

// `v` kept in [lo, hi], the upper bound applied first so that a panel larger than the frame
// stays on its minimum edge.
double keptIn(double v, double lo, double hi) {
    return std::max(std::min(v, hi), lo);
}

}  // namespace

double clampedZoom(double zoom) {
    return geo::clampSafe(zoom, 0.25, 1.5);
}

ShelfLayout ShelfLayout::sized(double zoom, const geo::Rect& visible, geo::Point origin) {
    const double base = std::min({visible.width() / 1240, visible.height() / 640, 1.15});
    // The height limit bites only for a zoom above 640 / 450, about 1.42: on a 1240 × 640 frame
    // `base` is 1, so zoom 1.5 is cut to 1.42 and the panel fills the height.
    const double scale = std::min(
        {clampedZoom(zoom) * base, visible.width() / kShelfWidth, visible.height() / kShelfHeight});
    const geo::Size size{kShelfWidth * scale, kShelfHeight * scale};
    const geo::Point kept{keptIn(origin.x, visible.minX(), visible.maxX() - size.width),
                          keptIn(origin.y, visible.minY(), visible.maxY() - size.height)};
    return {.screen = visible, .base = base, .scale = scale, .frame = {kept, size}};
}

geo::Rect ShelfLayout::playbackStage(double s) const {
    // The settled panel's offset from the screen's top-left corner, and the stage that puts
    // the shelf rectangle's corner there.
    const double dx = frame.minX() - screen.minX(), dy = frame.minY() - screen.minY();
    // The shelf's corner is design point (500, 80), so the stage begins that far, scaled, left of
    // and above the panel.
    const geo::Point settled{dx - 500 * scale, dy - 80 * scale};
    const geo::Point centred{screen.width() / 2 - 620 * base, screen.height() / 2 - 320 * base};
    const double zoom = base + (scale - base) * s;
    return {{centred.x + (settled.x - centred.x) * s, centred.y + (settled.y - centred.y) * s},
            {1240 * zoom, 640 * zoom}};
}

geo::Rect desktopStageFrame(double c) {
    return {{-500 * c, -80 * c}, {1240 * c, 640 * c}};
}

geo::Point pinchOrigin(const geo::Rect& frame, geo::Point anchor, double newWidth) {
    // Halving a 680-point panel gives f = 0.5: an anchor at x 170 moves the origin right by 85 and
    // then lies 85 into the panel, so it stays put. The width ratio serves y too, which holds only
    // while the panel keeps its proportions.
    const double f = 1 - newWidth / frame.width();
    return {frame.minX() + anchor.x * f, frame.minY() + anchor.y * f};
}

geo::Point menuOrigin(const geo::Rect& frame, double newWidth) {
    return pinchOrigin(frame, {frame.width() / 2, frame.height() / 2}, newWidth);
}

bool isNarrowShelf(double panelWidth) {
    return panelWidth / kShelfWidth < kNarrow;
}

std::optional<std::string_view> shelfTooltip(double panelWidth) {
    if (!isNarrowShelf(panelWidth)) return std::nullopt;
    return "Right-click to replay, resize or open the collection book.";
}

ShelfButtons ShelfButtons::place(bool desktop, double panelWidth, const geo::Rect& root,
                                 geo::Size more, geo::Size restore) {
    ShelfButtons buttons;
    buttons.moreVisible = desktop && isNarrowShelf(panelWidth);
    buttons.more = {root.maxX() - more.width - 2, 1};
    if (desktop && root.height() < (restore.height + 2) * kShelfHeight / 49) {
        // Centred unless that would run into the options button: on a root 180 wide that button
        // starts at 144, so a 126-wide button goes to 18 instead of 27.
        const double x = std::min(buttons.more.x - restore.width, root.midX() - restore.width / 2);
        buttons.restore = {std::max(x, 0.0), 0};
    } else {
        buttons.restore = {root.midX() - restore.width / 2, root.maxY() - restore.height - 2};
    }
    return buttons;
}

}  // namespace qv

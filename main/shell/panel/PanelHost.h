#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry/Rect.h"

namespace qv {

// The panel's presentation mode: the album card in an ordinary window, the album playing over
// the screen's visible area, or the shelf on the desktop (one level above the desktop icons, on
// every workspace, never taking the focus by itself).
enum class PanelMode { ready, playing, desktop };

// A screen in screen points, y down.
struct PanelScreen {
    geo::Rect frame;
    // Without panels, docks and menu bars.
    geo::Rect visibleFrame;
    // How the window system knows the screen, which hiding other windows needs: its pixel ratio
    // and its rectangle in root coordinates (absent on an offscreen platform).
    double devicePixelRatio = 1;
    std::optional<geo::Rect> display;
    friend bool operator==(const PanelScreen&, const PanelScreen&) = default;
};

// The one floating panel and its root view (the surface), as the controller drives them. The
// live panel is a frameless, translucent, non-activating tool window; tests and tools use
// `PanelRecorder`. Every call is made on the main thread.
class PanelHost {
public:
    virtual ~PanelHost() = default;

    // The panel's frame in screen points (y down); setting it does not redisplay.
    virtual geo::Rect frame() const = 0;
    virtual void setFrame(const geo::Rect& frame) = 0;
    // The screen the panel is on, else the main screen; none without any screen.
    virtual std::optional<PanelScreen> screen() const = 0;
    virtual std::vector<PanelScreen> screens() const = 0;

    // Window level, workspace behaviour and shadow of a mode: `ready` normal with a shadow,
    // `playing` normal without, `desktop` one above the desktop icons on every workspace,
    // skipped by window cycling, without a shadow.
    virtual void setLevel(PanelMode mode) = 0;
    // Shows the panel in front. `takeFocus`: activates the application and makes the panel key
    // with the surface as first responder; otherwise the panel resigns key (the desktop shelf).
    virtual void orderFront(bool takeFocus) = 0;
    // Makes the panel key and the surface first responder (a keyboard focus the user asked for).
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    // A sheet (an alert, the selection sheet, a file chooser) is attached to the panel.
    virtual bool hasSheet() const = 0;
    // Called after each sheet of the panel has ended (the controller registers it).
    std::function<void()> sheetEnded;
    virtual void setTitle(const std::string& title) = 0;

    // The surface's tool tip; none clears it.
    virtual void setToolTip(const std::optional<std::string>& text) = 0;
    // The progress line near the surface's top; none hides it.
    virtual void setProgress(const std::optional<std::string>& text) = 0;
    // The "Restore Windows" button and the small options button ("Shelf options").
    virtual void setRestoreButtonVisible(bool visible) = 0;
    virtual void setOptionsButtonVisible(bool visible) = 0;
    // Moves the two buttons' top-left corners to these surface points (y down).
    virtual void placeButtons(geo::Point more, geo::Point restore) = 0;
    // The album card drawn on the surface above the stage at `frame` (the cross-fade of a
    // playback under Reduce Motion), or back inside the stage.
    virtual void setCardOnSurface(const std::optional<geo::Rect>& frame) = 0;
    // Builds the "Memories" submenu of the main menu again from the controller's state.
    virtual void rebuildMenu() = 0;
};

}  // namespace qv

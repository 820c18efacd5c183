#pragma once

class QWindow;

namespace qv::desktop {

// Where the shelf's panel stands among the other windows. On the desktop it sits below every
// window, on every workspace, outside the task bar and pager, and never takes the focus by
// itself; otherwise it is an ordinary window on the current workspace. Both go through the
// window manager (EWMH messages on the toolkit's own X connection), so the window is never
// re-created. On another platform (Wayland, offscreen) nothing happens.
//
// A window the window manager has not mapped yet ignores the messages: call again once it is
// exposed.
void placeOnDesktop(QWindow& window, bool onDesktop);

// Whether a compositing manager draws the window's screen: translucent windows then blend,
// otherwise the caller masks its window to what it paints. True off X11, where the compositor is
// the server.
bool compositorRunning(QWindow& window);

}  // namespace qv::desktop

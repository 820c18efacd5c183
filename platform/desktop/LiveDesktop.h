#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop/DesktopSystem.h"

class QScreen;

namespace qv::desktop {

// The desktop system of this session: the X11 system when the toolkit runs on X11 (or, without
// a toolkit, a display is set) and the display answers; otherwise the null system (a Wayland
// session, an offscreen platform, no display).
DesktopSystem liveSystem(std::shared_ptr<RevealStore> store);

// The X11 system on a connection of its own to the display (nullptr: $DISPLAY); nothing when it
// can't be opened. Hiding iconifies the ordinary and dialog windows of a process (ICCCM
// WM_CHANGE_STATE) and showing maps back exactly the windows it iconified, only while they still
// belong to that process. Events arrive through the toolkit's event loop once one runs:
// activation from the root window's _NET_ACTIVE_WINDOW, an unhide when a window it iconified
// leaves the iconic state, termination through a process descriptor.
std::optional<DesktopSystem> x11System(std::shared_ptr<RevealStore> store,
                                       const char* display = nullptr);

// Hides and shows nothing and lists no windows: the reveal then never acts.
DesktopSystem nullSystem(std::shared_ptr<RevealStore> store);

// The toolkit's screen; its display is its native geometry, so only on X11.
Screen screenOf(const QScreen& screen, bool onX11);

}  // namespace qv::desktop

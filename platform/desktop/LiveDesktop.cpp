/*
 * Chooses the desktop system for the session and supplies the null one, which reports screens and
 * activity but no applications or windows. liveSystem() rules out the cases where X11 can't serve,
 * then tries to connect, and falls back to nullSystem() at each step.
 */
#include "platform/desktop/LiveDesktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <string_view>

#include "platform/desktop/Process.h"

namespace qv::desktop {

namespace {

// An empty WAYLAND_DISPLAY counts as unset.
bool isWaylandSession() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (session && std::string_view(session) == "wayland") || (wayland && *wayland);
}

QGuiApplication* guiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

}  // namespace

Screen screenOf(const QScreen& screen, bool onX11) {
    const QRect g = screen.geometry();
    const double ratio = screen.devicePixelRatio();
    // On X11 a 1280 by 720 screen at (2560, 0) with ratio 2 gets a display at (2560, 0) of 2560 by
    // 1440.
    Screen s{{{double(g.x()), double(g.y())}, {double(g.width()), double(g.height())}}, ratio, {}};
    // The toolkit keeps a screen's native corner and scales only its size.
    if (onX11) s.display = geo::Rect{s.frame.origin, {g.width() * ratio, g.height() * ratio}};
    return s;
}

// The subscribe closure shares ownership of the hub, so it lives as long as the system does.
// Nothing here delivers to it.
DesktopSystem nullSystem(std::shared_ptr<RevealStore> store) {
    auto hub = std::make_shared<EventHub>();
    return {
        .me = ownIdentity(),
        .app = [](std::int32_t) -> AppRef { return nullptr; },
        .windows = [] { return std::vector<WindowInfo>{}; },
        .isActive =
            [] {
                const auto* app = guiApplication();
                return app && app->applicationState() == Qt::ApplicationActive;
            },
        .store = std::move(store),
        .screens =
            [] {
                std::vector<Screen> list;
                if (guiApplication())
                    for (const QScreen* s : QGuiApplication::screens())
                        list.push_back(screenOf(*s, false));
                return list;
            },
        .subscribe = [hub](EventHandler handler) { return hub->subscribe(std::move(handler)); },
    };
}

DesktopSystem liveSystem(std::shared_ptr<RevealStore> store) {
    // Asked before DISPLAY, which is usually set in a Wayland session too, for XWayland.
    if (isWaylandSession()) return nullSystem(std::move(store));
    if (const auto* app = guiApplication(); app && app->platformName() != "xcb")
        return nullSystem(std::move(store));
    if (!std::getenv("DISPLAY")) return nullSystem(std::move(store));
    // The store is copied here, not moved, because the fallback below still needs it.
    if (auto x11 = x11System(store)) return std::move(*x11);
    return nullSystem(std::move(store));
}

}  // namespace qv::desktop

/*
 * Moves a window between the desktop layer and the ordinary windows by sending requests to the
 * window manager, and tells whether a compositor is running. Both functions borrow the toolkit's X
 * connection, which must not be closed here, and find the window's root first, since requests go
 * to the root and screens are told apart by it.
 */
#include "platform/desktop/PanelStacking.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace qv::desktop {
namespace {

xcb_connection_t* toolkitConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 has the atom created when it doesn't exist yet, so NONE
// means that the request failed. Replies belong to the caller and are released with free().
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return root;
}

// A request to the window manager about one of our windows (EWMH "client message"); `data`
// ends with the source indication (1, an application) where the message has one.
void tellWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       std::initializer_list<std::uint32_t> data) {
    // Zeroed first, so words that `data` doesn't fill are sent as 0. A message of format 32 has
    // room for five.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::size_t i = 0;
    for (const std::uint32_t value : data) message.data.data32[i++] = value;
    // The window manager is the client that selected substructure redirection on the root, so this
    // mask is what makes the event reach it.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// Gives 0, the first desktop, when the property is missing or has another format.
std::uint32_t currentDesktop(xcb_connection_t* c, xcb_window_t root) {
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    std::uint32_t desktop = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        desktop = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return desktop;
}

}  // namespace

void placeOnDesktop(QWindow& window, bool onDesktop) {
    xcb_connection_t* c = toolkitConnection();
    if (!c) return;
    // winId() creates the native window if there is none yet.
    const auto id = xcb_window_t(window.winId());
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE) return;

    constexpr std::uint32_t remove = 0, add = 1;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const std::uint32_t action = onDesktop ? add : remove;
    constexpr std::uint32_t application = 1;
    // One state message carries at most two properties, so the four states take two messages.
    tellWindowManager(
        c, root, id, state,
        {action, atom(c, "_NET_WM_STATE_BELOW"), atom(c, "_NET_WM_STATE_STICKY"), application});
    tellWindowManager(c, root, id, state,
                      {action, atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                       atom(c, "_NET_WM_STATE_SKIP_PAGER"), application});
    if (onDesktop) {
        // A user time of 0 asks the window manager never to focus the window when it appears.
        const std::uint32_t never = 0;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_USER_TIME"),
                            XCB_ATOM_CARDINAL, 32, 1, &never);
        // 0xFFFFFFFF stands for all desktops in EWMH.
        tellWindowManager(c, root, id, atom(c, "_NET_WM_DESKTOP"), {0xFFFFFFFFu, application});
    } else {
        // Without this the window would stay on all desktops; it comes back on the one being
        // looked at.
        tellWindowManager(c, root, id, atom(c, "_NET_WM_DESKTOP"),
                          {currentDesktop(c, root), application});
    }
    // xcb buffers requests, and nothing after this waits for a reply that would send them.
    xcb_flush(c);
}

bool compositorRunning(QWindow& window) {
    xcb_connection_t* c = toolkitConnection();
    if (!c) return true;
    const xcb_window_t root = rootOf(c, xcb_window_t(window.winId()));
    // The compositing manager owns the selection _NET_WM_CM_S<number of the window's screen>.
    int screen = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
         xcb_screen_next(&it), ++screen)
        if (it.data->root == root) break;
    // A window on the first screen asks for "_NET_WM_CM_S0". If no root matched, the number is one
    // past the last screen.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    auto* reply = xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, atom(c, name.c_str())), nullptr);
    // An unowned selection is answered with NONE as its owner; a failed request also counts as no
    // compositor.
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

}  // namespace qv::desktop

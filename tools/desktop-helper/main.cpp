// desktop-helper TITLE SECONDS: maps one ordinary top-level window titled TITLE, prints its
// window id in decimal once the window manager has mapped it, and exits after SECONDS (or when
// the window is closed or the display goes away). Plain xcb so that hundreds start quickly.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void setCardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, std::uint32_t value) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, text.size(), text.data());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: desktop-helper TITLE SECONDS\n");
        return 2;
    }
    const std::string title = argv[1];
    char* end = nullptr;
    const double seconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(seconds >= 0)) {
        std::fprintf(stderr, "desktop-helper: SECONDS must be a number of seconds\n");
        return 2;
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "desktop-helper: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 240, 160, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    xcb_icccm_set_wm_name(c, window, XCB_ATOM_STRING, 8, title.size(), title.data());
    setText(c, window, intern(c, "_NET_WM_NAME"), utf8, title);
    const char wmClass[] = "desktop-helper\0DesktopHelper";
    xcb_icccm_set_wm_class(c, window, sizeof wmClass, wmClass);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    setText(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    setCardinal(c, window, intern(c, "_NET_WM_PID"), static_cast<std::uint32_t>(getpid()));
    const xcb_atom_t normal = intern(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &normal);
    xcb_icccm_wm_hints_t hints{};
    xcb_icccm_wm_hints_set_input(&hints, 1);
    xcb_icccm_wm_hints_set_normal(&hints);
    xcb_icccm_set_wm_hints(c, window, &hints);
    xcb_atom_t deleteWindow = intern(c, "WM_DELETE_WINDOW");
    xcb_icccm_set_wm_protocols(c, window, intern(c, "WM_PROTOCOLS"), 1, &deleteWindow);
    xcb_map_window(c, window);
    xcb_flush(c);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    bool announced = false;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const auto type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && !announced) {
                std::printf("%u\n", window);
                std::fflush(stdout);
                announced = true;
            } else if (type == XCB_CLIENT_MESSAGE &&
                       reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] ==
                           deleteWindow) {
                std::free(event);
                return 0;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c)) return 0;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    xcb_disconnect(c);
    return 0;
}

// desktop-helper TITLE SECONDS [COUNT]: maps COUNT (1 unless given) ordinary top-level windows
// titled TITLE, prints each window id in decimal, a line each, once the window manager has mapped
// them all, and exits after SECONDS (or when a window is closed or the display goes away). Plain
// xcb so that dozens start quickly.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Each call waits for the server's reply before returning. The 0 makes the server create a name it
// doesn't know yet, and a failed request yields XCB_ATOM_NONE instead of a crash.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Format 32 with a count of 1 describes a single 32-bit item. The bytes are taken during the call,
// so passing the address of a parameter is fine.
void setCardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, std::uint32_t value) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

// Format 8 makes the length a count of bytes, not characters, and no terminating zero is stored.
void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, text.size(), text.data());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: desktop-helper TITLE SECONDS [COUNT]\n");
        return 2;
    }
    const std::string title = argv[1];
    char* end = nullptr;
    const double seconds = std::strtod(argv[2], &end);
    // Text without a number leaves end at the start, and "5s" leaves it at the "s". The negated
    // comparison turns away NaN as well as negatives, because NaN >= 0 is false.
    if (end == argv[2] || *end != '\0' || !(seconds >= 0)) {
        std::fprintf(stderr, "desktop-helper: SECONDS must be a number of seconds\n");
        return 2;
    }
    const long count = argc == 4 ? std::strtol(argv[3], &end, 10) : 1;
    // An empty COUNT parses as 0 and an overflowing one as the largest long, so the range test
    // catches both.
    if (argc == 4 && (*end != '\0' || count < 1 || count > 64)) {
        std::fprintf(stderr, "desktop-helper: COUNT must be 1 to 64\n");
        return 2;
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "desktop-helper: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The screen number comes from the display name: ":0.1" gives 1, hence one step along the
    // list.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    const xcb_atom_t netName = intern(c, "_NET_WM_NAME");
    const xcb_atom_t netPid = intern(c, "_NET_WM_PID");
    const xcb_atom_t netType = intern(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = intern(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    xcb_atom_t deleteWindow = intern(c, "WM_DELETE_WINDOW");
    char host[256] = {};
    // A truncated host name may come back unterminated; the byte held back stays zero and ends it.
    gethostname(host, sizeof host - 1);
    std::vector<xcb_window_t> windows;
    for (long i = 0; i < count; ++i) {
        const xcb_window_t window = xcb_generate_id(c);
        // The values must follow the order of the mask's bits, lowest first: background pixel,
        // then event mask. Structure events are what deliver the map notifications counted below.
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 240, 160, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_icccm_set_wm_name(c, window, XCB_ATOM_STRING, 8, title.size(), title.data());
        setText(c, window, netName, utf8, title);
        const char wmClass[] = "desktop-helper\0DesktopHelper";
        // The property holds two zero-terminated strings, so sizeof is needed to count both zeros:
        // 14 + 1 + 13 + 1 = 29 bytes. strlen would stop after 14.
        xcb_icccm_set_wm_class(c, window, sizeof wmClass, wmClass);
        setText(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
        setCardinal(c, window, netPid, static_cast<std::uint32_t>(getpid()));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netType, XCB_ATOM_ATOM, 32, 1,
                            &normal);
        xcb_icccm_wm_hints_t hints{};
        xcb_icccm_wm_hints_set_input(&hints, 1);
        xcb_icccm_wm_hints_set_normal(&hints);
        xcb_icccm_set_wm_hints(c, window, &hints);
        // Taking part in this protocol makes a close arrive as a client message, which the loop
        // below turns into a normal exit.
        xcb_icccm_set_wm_protocols(c, window, protocols, 1, &deleteWindow);
        xcb_map_window(c, window);
        windows.push_back(window);
    }
    // Requests are only buffered until now; without the flush the loop could wait for windows the
    // server never heard of.
    xcb_flush(c);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::set<xcb_window_t> mapped;
    bool announced = false;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        // Empty the queue before sleeping: events already read from the socket no longer make poll
        // return.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit marks events sent by another client, such as a window manager's close
            // message: 161 & 0x7f = 33, the client message type.
            const auto type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && !announced) {
                mapped.insert(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
                if (mapped.size() == windows.size()) {
                    // Ids come out in creation order, whatever order they were mapped in. The
                    // flush lets a reader on a pipe see them while the windows are still up.
                    for (const xcb_window_t w : windows) std::printf("%u\n", w);
                    std::fflush(stdout);
                    announced = true;
                }
            } else if (type == XCB_CLIENT_MESSAGE &&
                       reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] ==
                           deleteWindow) {
                std::free(event);
                return 0;
            }
            std::free(event);
        }
        // A null event means either an empty queue or a lost connection. Without this test a dead
        // socket would wake poll at once, over and over, until the deadline.
        if (xcb_connection_has_error(c)) return 0;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Less than a millisecond left rounds to 0 and ends the loop. A negative timeout must not
        // reach poll, which would then wait without limit.
        if (left.count() <= 0) break;
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    xcb_disconnect(c);
    return 0;
}

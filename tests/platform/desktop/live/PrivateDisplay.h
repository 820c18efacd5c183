#pragma once

// An X server and window manager of the test's own (Xvfb and openbox), helper processes on it,
// and what a test asks the X server directly. Nothing here touches another display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/desktop/ChildProcess.h"

namespace qv::test {

// What the tests ask the X server themselves, and what they do as the user would.
class XProbe {
public:
    explicit XProbe(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XProbe() { xcb_disconnect(c_); }
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_window_t root() const { return root_; }

    xcb_atom_t atom(const char* name) {
        auto* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    std::vector<std::uint32_t> property(xcb_window_t w, const char* name) {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(v, v + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    static constexpr std::uint32_t normalState = 1, iconicState = 3;
    std::optional<std::uint32_t> wmState(xcb_window_t w) {
        const auto v = property(w, "WM_STATE");
        return v.empty() ? std::nullopt : std::optional(v[0]);
    }
    bool isIconic(xcb_window_t w) { return wmState(w) == iconicState; }
    bool isNormal(xcb_window_t w) { return wmState(w) == normalState; }
    // Mapped, frame and all: the window can be seen.
    bool isViewable(xcb_window_t w) {
        auto* reply =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    xcb_window_t activeWindow() {
        const auto v = property(root_, "_NET_ACTIVE_WINDOW");
        return v.empty() ? xcb_window_t(XCB_WINDOW_NONE) : v[0];
    }
    // Whether some client redirects the root's map requests: a window manager has taken over,
    // and a window mapped from now on is managed.
    bool redirected() {
        auto* reply =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, root_), nullptr);
        const bool held = reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
        std::free(reply);
        return held;
    }

    // A window manager that manages windows: a window of the probe's own gets into its client
    // list. A window manager redirects map requests before its start-up is done and may drop
    // the ones that came meanwhile, so a window that stays unmanaged is tried again.
    bool windowManagerManages() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!redirected()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const xcb_window_t w = xcb_generate_id(c_);
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(c_, w);
            xcb_flush(c_);
            const bool managed = eventually(
                [&] {
                    const auto clients = property(root_, "_NET_CLIENT_LIST");
                    return std::find(clients.begin(), clients.end(), w) != clients.end();
                },
                std::chrono::milliseconds(250));
            xcb_destroy_window(c_, w);
            xcb_flush(c_);
            if (managed) return true;
        }
        return false;
    }

    // The frame the window manager put around a client, in root coordinates.
    struct Box {
        int x, y, width, height;
    };
    Box frameOf(xcb_window_t client) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, client), nullptr);
        const xcb_window_t frame = tree ? tree->parent : client;
        std::free(tree);
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, frame), nullptr);
        Box box{g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
        std::free(g);
        return box;
    }

    // As the user: minimise, restore, activate.
    void iconify(xcb_window_t w) { clientMessage(w, atom("WM_CHANGE_STATE"), {iconicState}); }
    void restore(xcb_window_t w) {
        xcb_map_window(c_, w);
        xcb_flush(c_);
    }
    void activate(xcb_window_t w) { clientMessage(w, atom("_NET_ACTIVE_WINDOW"), {2, 0, 0}); }

    // Returns once the window manager has handled everything sent to it before, and the events
    // that handling caused: two round trips through it (a frame-extents request answered on a
    // window of the probe's own).
    bool syncWithWindowManager() {
        for (int round = 0; round < 2; ++round) {
            const xcb_window_t w = xcb_generate_id(c_);
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            clientMessage(w, atom("_NET_REQUEST_FRAME_EXTENTS"), {});
            const bool answered =
                eventually([&] { return !property(w, "_NET_FRAME_EXTENTS").empty(); });
            xcb_destroy_window(c_, w);
            xcb_flush(c_);
            if (!answered) return false;
        }
        return true;
    }

private:
    void clientMessage(xcb_window_t w, xcb_atom_t type, std::vector<std::uint32_t> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = type;
        for (std::size_t i = 0; i < data.size() && i < 5; ++i) message.data.data32[i] = data[i];
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

// Xvfb on a display number of its own choosing, with openbox managing it; $DISPLAY names it for
// this process and its children while it lives.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        server_.emplace(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                     "1280x800x24", "-nolisten", "tcp", "-noreset"},
            false, true);
        ::close(ready[1]);
        std::string number;
        pollfd fd{ready[0], POLLIN, 0};
        char c;
        while (::poll(&fd, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        const char* previous = std::getenv("DISPLAY");
        if (previous) previous_ = previous;
        ::setenv("DISPLAY", name_.c_str(), 1);
        manager_.emplace(std::vector<std::string>{"openbox", "--sm-disable"}, false, true);
        XProbe probe(name_);
        ready_ = probe.ok() && probe.windowManagerManages();
    }
    ~PrivateDisplay() {
        manager_.reset();
        server_.reset();
        if (previous_)
            ::setenv("DISPLAY", previous_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }

    // A window manager that stops answering (SIGSTOP), and comes back.
    void pauseWindowManager() {
        if (manager_) ::kill(manager_->pid(), SIGSTOP);
    }
    void resumeWindowManager() {
        if (manager_) ::kill(manager_->pid(), SIGCONT);
    }

private:
    std::optional<Child> server_;
    std::optional<Child> manager_;
    std::string name_;
    std::optional<std::string> previous_;
    bool ready_ = false;
};

// A helper application with `count` windows on the display: their ids once they are mapped.
struct Helper {
    std::unique_ptr<Child> process;
    std::vector<xcb_window_t> windows;

    static Helper start(const std::string& program, const std::string& title, int count = 1) {
        Helper h{std::make_unique<Child>(
                     std::vector<std::string>{program, title, "60", std::to_string(count)}, true),
                 {}};
        for (int i = 0; i < count; ++i)
            if (const auto line = h.process->readLine())
                h.windows.push_back(xcb_window_t(std::stoul(*line)));
        return h;
    }
    std::int32_t pid() const { return process->pid(); }
};

}  // namespace qv::test

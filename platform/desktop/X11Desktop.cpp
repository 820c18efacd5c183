// The live desktop system on X11: EWMH and ICCCM over a connection of its own, so nothing here
// depends on how the toolkit talks to the display.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/desktop/LiveDesktop.h"
#include "platform/desktop/Process.h"

namespace qv::desktop {

namespace {

constexpr std::uint32_t kWithdrawnState = 0;
constexpr std::uint32_t kIconicState = 3;
// How long showing an application again waits for the window manager to map its windows.
constexpr auto kShowAgainAnswer = std::chrono::milliseconds(500);

// Layers of the window list besides the ordinary 0, as the window server numbers them.
constexpr int kBelowLayer = -1;
constexpr int kFloatingLayer = 3;
constexpr int kDockLayer = 20;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(
        xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(reply)));
    const int count =
        xcb_get_property_value_length(const_cast<xcb_get_property_reply_t*>(reply)) / 4;
    return {values, values + count};
}

std::string text(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8) return {};
    auto* r = const_cast<xcb_get_property_reply_t*>(reply);
    std::string value(static_cast<const char*>(xcb_get_property_value(r)),
                      std::size_t(xcb_get_property_value_length(r)));
    // WM_CLIENT_MACHINE may carry a trailing NUL.
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

bool contains(const std::vector<std::uint32_t>& values, xcb_atom_t atom) {
    return std::find(values.begin(), values.end(), atom) != values.end();
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// What one client window tells: its owner when it runs on this machine, its kind and state,
// whether it is mapped, its ICCCM state, opacity and frame.
struct Facts {
    xcb_window_t id = 0;
    std::optional<std::int32_t> pid;
    std::vector<std::uint32_t> types;
    std::vector<std::uint32_t> states;
    bool viewable = false;
    std::optional<std::uint32_t> wmState;
    std::optional<double> alpha;
    std::optional<geo::Rect> frame;
};

class X11App;

// A notifier may be dropped from inside its own signal: it is disabled at once and deleted by the
// event loop.
void retire(std::unique_ptr<QSocketNotifier>& notifier) {
    if (!notifier) return;
    notifier->setEnabled(false);
    if (QCoreApplication::instance())
        notifier.release()->deleteLater();
    else
        notifier.reset();
}

class X11 : public std::enable_shared_from_this<X11> {
public:
    X11(xcb_connection_t* connection, int screenNumber)
        : c_(connection), screenNumber_(screenNumber) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        screen_ = it.data;
        root_ = screen_->root;
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c_, &ewmh_);
        const char* names[] = {"WM_STATE", "WM_CHANGE_STATE", "_NET_WM_WINDOW_OPACITY"};
        xcb_intern_atom_cookie_t extra[3];
        for (int i = 0; i < 3; ++i)
            extra[i] = xcb_intern_atom(c_, 0, std::strlen(names[i]), names[i]);
        ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr);
        xcb_atom_t* targets[] = {&wmState_, &wmChangeState_, &opacity_};
        for (int i = 0; i < 3; ++i)
            if (auto reply = own(xcb_intern_atom_reply(c_, extra[i], nullptr)))
                *targets[i] = reply->atom;
        host_ = hostName();
    }

    ~X11() {
        while (!watches_.empty()) unwatch(watches_.begin()->first);
        retire(notifier_);
        if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
        xcb_disconnect(c_);
    }

    bool ready() const { return ewmhReady_ && screen_ != nullptr; }

    std::vector<WindowInfo> windows();
    bool isActive();
    AppRef app(std::int32_t pid);
    std::vector<Screen> screens();
    Subscription subscribe(EventHandler handler);

    // For the applications.
    std::vector<Facts> clientsOf(std::int32_t pid);
    std::vector<xcb_window_t> hiddenWindows(const ProcessInfo& process) const;
    void iconify(const ProcessInfo& process, const std::vector<xcb_window_t>& windows);
    void recall(const ProcessInfo& process, std::span<const std::uint32_t> windows);
    // Whether the window manager mapped again every window that was still hidden.
    bool showAgain(const ProcessInfo& process);

    bool isHideable(const Facts& f) const {
        const xcb_atom_t type = kind(f);
        return type == XCB_ATOM_NONE || type == ewmh_._NET_WM_WINDOW_TYPE_NORMAL ||
               type == ewmh_._NET_WM_WINDOW_TYPE_DIALOG;
    }
    bool isRegular(const Facts& f) const {
        const xcb_atom_t type = kind(f);
        return (type == XCB_ATOM_NONE || type == ewmh_._NET_WM_WINDOW_TYPE_NORMAL) &&
               !contains(f.states, ewmh_._NET_WM_STATE_SKIP_TASKBAR);
    }

private:
    // The first window type this layer knows (EWMH lists them in order of preference).
    xcb_atom_t kind(const Facts& f) const;
    int layerOf(const Facts& f) const;
    std::vector<xcb_window_t> rootWindows(xcb_atom_t property);
    std::vector<Facts> facts(std::span<const xcb_window_t> windows);
    void listen(xcb_window_t window, std::uint32_t mask);
    void watch(const ProcessInfo& process);
    void unwatch(std::int32_t pid);
    void forget(std::int32_t pid);
    void scheduleDrain();
    void drain();
    void handle(const xcb_property_notify_event_t& event);

    struct Hidden {
        ProcessInfo process;
        std::vector<xcb_window_t> windows;
    };
    struct Watch {
        int fd = -1;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    xcb_connection_t* c_;
    int screenNumber_;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_atom_t wmState_ = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState_ = XCB_ATOM_NONE;
    xcb_atom_t opacity_ = XCB_ATOM_NONE;
    std::string host_;
    // The windows this run iconified, by process.
    std::map<std::int32_t, Hidden> hidden_;
    std::map<std::int32_t, Watch> watches_;
    EventHub hub_;
    QObject context_;  // ends queued drains and notifier connections with this object
    std::unique_ptr<QSocketNotifier> notifier_;
    bool drainPending_ = false;
    std::optional<xcb_window_t> focusBeforeRestore_;
};

class X11App : public DesktopApp {
public:
    X11App(std::shared_ptr<X11> x, ProcessInfo process)
        : x_(std::move(x)), process_(std::move(process)) {}

    std::int32_t processIdentifier() const override { return process_.identity.pid; }
    std::optional<std::string> bundleIdentifier() const override {
        return process_.identity.bundle;
    }
    std::optional<json::Date> launchDate() const override { return process_.identity.launched; }

    ActivationPolicy activationPolicy() const override {
        const auto clients = x_->clientsOf(processIdentifier());
        if (clients.empty()) return ActivationPolicy::prohibited;
        const bool regular = std::any_of(clients.begin(), clients.end(),
                                         [&](const Facts& f) { return x_->isRegular(f); });
        return regular ? ActivationPolicy::regular : ActivationPolicy::accessory;
    }

    // Every managed window of the kinds that hiding takes away is iconic.
    bool isHidden() const override {
        bool any = false;
        for (const Facts& f : x_->clientsOf(processIdentifier())) {
            if (!x_->isHideable(f)) continue;
            if (f.wmState != kIconicState) return false;
            any = true;
        }
        return any;
    }

    bool isTerminated() const override {
        const auto now = processInfo(processIdentifier());
        return !now || now->isZombie() || now->startTicks != process_.startTicks;
    }

    bool hide() override {
        const auto windows = hiddenWindows();
        if (windows.empty() || isTerminated()) return false;
        x_->iconify(process_, {windows.begin(), windows.end()});
        return true;
    }

    bool unhide() override {
        targets_.reset();
        return x_->showAgain(process_);
    }

    // Before hiding: the mapped ordinary and dialog windows, fixed at the first question so that
    // the record written before the hide lists what the hide then takes.
    std::vector<std::uint32_t> hiddenWindows() const override {
        if (auto taken = x_->hiddenWindows(process_); !taken.empty())
            return {taken.begin(), taken.end()};
        if (!targets_) {
            targets_.emplace();
            for (const Facts& f : x_->clientsOf(processIdentifier()))
                if (x_->isHideable(f) && f.viewable && f.wmState != kIconicState)
                    targets_->push_back(f.id);
        }
        return *targets_;
    }

    void recallHiddenWindows(std::span<const std::uint32_t> windows) override {
        x_->recall(process_, windows);
    }

private:
    std::shared_ptr<X11> x_;
    ProcessInfo process_;
    mutable std::optional<std::vector<std::uint32_t>> targets_;
};

xcb_atom_t X11::kind(const Facts& f) const {
    const xcb_atom_t known[] = {
        ewmh_._NET_WM_WINDOW_TYPE_NORMAL,        ewmh_._NET_WM_WINDOW_TYPE_DIALOG,
        ewmh_._NET_WM_WINDOW_TYPE_DESKTOP,       ewmh_._NET_WM_WINDOW_TYPE_DOCK,
        ewmh_._NET_WM_WINDOW_TYPE_TOOLBAR,       ewmh_._NET_WM_WINDOW_TYPE_MENU,
        ewmh_._NET_WM_WINDOW_TYPE_UTILITY,       ewmh_._NET_WM_WINDOW_TYPE_SPLASH,
        ewmh_._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, ewmh_._NET_WM_WINDOW_TYPE_POPUP_MENU,
        ewmh_._NET_WM_WINDOW_TYPE_TOOLTIP,       ewmh_._NET_WM_WINDOW_TYPE_NOTIFICATION,
        ewmh_._NET_WM_WINDOW_TYPE_COMBO,         ewmh_._NET_WM_WINDOW_TYPE_DND,
    };
    for (const std::uint32_t type : f.types)
        if (std::find(std::begin(known), std::end(known), type) != std::end(known)) return type;
    return XCB_ATOM_NONE;
}

int X11::layerOf(const Facts& f) const {
    const xcb_atom_t type = kind(f);
    if (type == ewmh_._NET_WM_WINDOW_TYPE_DOCK) return kDockLayer;
    if (contains(f.states, ewmh_._NET_WM_STATE_BELOW)) return kBelowLayer;
    if (contains(f.states, ewmh_._NET_WM_STATE_ABOVE)) return kFloatingLayer;
    return isHideable(f) ? 0 : kFloatingLayer;
}

std::vector<xcb_window_t> X11::rootWindows(xcb_atom_t property) {
    auto reply = own(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, property, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
    return cardinals(reply.get());
}

std::vector<Facts> X11::facts(std::span<const xcb_window_t> windows) {
    struct Cookies {
        xcb_get_property_cookie_t type, state, pid, machine, extents, opacity, wmState;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    const auto property = [&](xcb_window_t w, xcb_atom_t atom, std::uint32_t length) {
        return xcb_get_property(c_, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, length);
    };
    // Every request goes out before the first reply is read: one round trip for the whole list.
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t w : windows)
        cookies.push_back({property(w, ewmh_._NET_WM_WINDOW_TYPE, 32),
                           property(w, ewmh_._NET_WM_STATE, 32), property(w, ewmh_._NET_WM_PID, 1),
                           property(w, XCB_ATOM_WM_CLIENT_MACHINE, 64),
                           property(w, ewmh_._NET_FRAME_EXTENTS, 4), property(w, opacity_, 1),
                           property(w, wmState_, 2), xcb_get_window_attributes(c_, w),
                           xcb_get_geometry(c_, w), xcb_translate_coordinates(c_, w, root_, 0, 0)});

    std::vector<Facts> result;
    result.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Cookies& k = cookies[i];
        const auto get = [&](xcb_get_property_cookie_t cookie) {
            return own(xcb_get_property_reply(c_, cookie, nullptr));
        };
        auto type = get(k.type), state = get(k.state), pid = get(k.pid), machine = get(k.machine),
             extents = get(k.extents), opacity = get(k.opacity), wmState = get(k.wmState);
        auto attributes = own(xcb_get_window_attributes_reply(c_, k.attributes, nullptr));
        auto geometry = own(xcb_get_geometry_reply(c_, k.geometry, nullptr));
        auto origin = own(xcb_translate_coordinates_reply(c_, k.origin, nullptr));
        if (!attributes) continue;  // the window went away meanwhile

        Facts f;
        f.id = windows[i];
        f.types = cardinals(type.get());
        f.states = cardinals(state.get());
        f.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (const auto owner = cardinals(pid.get()); !owner.empty() && owner[0] > 0 &&
                                                     owner[0] <= std::uint32_t(INT32_MAX) &&
                                                     !host_.empty() && text(machine.get()) == host_)
            f.pid = std::int32_t(owner[0]);
        if (const auto s = cardinals(wmState.get()); !s.empty()) f.wmState = s[0];
        if (const auto o = cardinals(opacity.get()); !o.empty())
            f.alpha = double(o[0]) / 0xFFFFFFFFu;
        if (geometry && origin) {
            const auto e = cardinals(extents.get());
            const double left = e.size() == 4 ? e[0] : 0, right = e.size() == 4 ? e[1] : 0;
            const double top = e.size() == 4 ? e[2] : 0, bottom = e.size() == 4 ? e[3] : 0;
            f.frame = geo::Rect{{origin->dst_x - left, origin->dst_y - top},
                                {geometry->width + left + right, geometry->height + top + bottom}};
        }
        result.push_back(std::move(f));
    }
    return result;
}

std::vector<WindowInfo> X11::windows() {
    auto stacking = rootWindows(ewmh_._NET_CLIENT_LIST_STACKING);
    std::reverse(stacking.begin(), stacking.end());  // bottom to top, read front first
    std::vector<WindowInfo> list;
    list.reserve(stacking.size());
    for (const Facts& f : facts(stacking)) {
        if (kind(f) == ewmh_._NET_WM_WINDOW_TYPE_DESKTOP) continue;
        WindowInfo info = WindowInfo::object();
        info[std::string(window::layer)] = layerOf(f);
        if (f.pid) info[std::string(window::pid)] = *f.pid;
        if (f.frame)
            info[std::string(window::bounds)] = {{"x", f.frame->origin.x},
                                                 {"y", f.frame->origin.y},
                                                 {"width", f.frame->size.width},
                                                 {"height", f.frame->size.height}};
        if (f.alpha) info[std::string(window::alpha)] = *f.alpha;
        info[std::string(window::onscreen)] =
            f.viewable && !contains(f.states, ewmh_._NET_WM_STATE_HIDDEN);
        list.push_back(std::move(info));
    }
    scheduleDrain();
    return list;
}

bool X11::isActive() {
    const auto active = rootWindows(ewmh_._NET_ACTIVE_WINDOW);
    scheduleDrain();
    if (active.empty() || active[0] == XCB_WINDOW_NONE) return false;
    const auto f = facts(active);
    return !f.empty() && f[0].pid == std::int32_t(::getpid());
}

AppRef X11::app(std::int32_t pid) {
    auto process = processInfo(pid);
    if (!process || process->isZombie()) return nullptr;
    return std::make_shared<X11App>(shared_from_this(), std::move(*process));
}

std::vector<Facts> X11::clientsOf(std::int32_t pid) {
    const auto clients = rootWindows(ewmh_._NET_CLIENT_LIST);
    auto all = facts(clients);
    std::erase_if(all, [&](const Facts& f) { return f.pid != pid; });
    scheduleDrain();
    return all;
}

std::vector<xcb_window_t> X11::hiddenWindows(const ProcessInfo& process) const {
    const auto it = hidden_.find(process.identity.pid);
    if (it == hidden_.end() || it->second.process.startTicks != process.startTicks) return {};
    return it->second.windows;
}

void X11::listen(xcb_window_t window, std::uint32_t mask) {
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
}

void X11::iconify(const ProcessInfo& process, const std::vector<xcb_window_t>& windows) {
    Hidden& entry = hidden_[process.identity.pid];
    if (entry.process.startTicks != process.startTicks) entry = {process, {}};
    for (const xcb_window_t w : windows) {
        // Watched from before the request, so the way back out of the iconic state is seen.
        listen(w, XCB_EVENT_MASK_PROPERTY_CHANGE);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = wmChangeState_;
        message.data.data32[0] = kIconicState;
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        if (std::find(entry.windows.begin(), entry.windows.end(), w) == entry.windows.end())
            entry.windows.push_back(w);
    }
    xcb_flush(c_);
    watch(process);
}

void X11::recall(const ProcessInfo& process, std::span<const std::uint32_t> windows) {
    // Only windows that still belong to the process: an identifier may have been reused.
    std::vector<xcb_window_t> ids(windows.begin(), windows.end());
    std::vector<xcb_window_t> kept;
    for (const Facts& f : facts(ids))
        if (f.pid == process.identity.pid) kept.push_back(f.id);
    scheduleDrain();
    if (kept.empty()) return;
    Hidden& entry = hidden_[process.identity.pid];
    entry = {process, kept};
    for (const xcb_window_t w : kept) listen(w, XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(c_);
    watch(process);
}

bool X11::showAgain(const ProcessInfo& process) {
    const std::int32_t pid = process.identity.pid;
    const auto windows = hiddenWindows(process);
    if (windows.empty()) {
        forget(pid);
        return true;
    }
    // Window managers focus an iconic window that is mapped again. The window that was active
    // before the first of a round of restores gets the focus back, so showing the others again
    // never takes it from the application the user just turned to.
    if (!focusBeforeRestore_) {
        const auto active = rootWindows(ewmh_._NET_ACTIVE_WINDOW);
        focusBeforeRestore_ = active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active[0];
        if (notifier_) QTimer::singleShot(0, &context_, [this] { focusBeforeRestore_.reset(); });
    }
    // Each window only while the process still owns it and it is still iconic: a window the user
    // restored or that went to another process is left alone.
    std::vector<xcb_window_t> asked;
    for (const Facts& f : facts(windows))
        if (f.pid == pid && f.wmState == kIconicState) {
            xcb_map_window(c_, f.id);
            asked.push_back(f.id);
        }
    if (*focusBeforeRestore_ != XCB_WINDOW_NONE)
        xcb_ewmh_request_change_active_window(&ewmh_, screenNumber_, *focusBeforeRestore_,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_WINDOW_NONE);
    xcb_flush(c_);
    // The window manager's answer: a window it mapped again leaves the iconic state. Until then
    // (or for good, when it refuses) the windows stay ours, so a later try maps them again and a
    // late answer still reports the application as shown.
    const auto deadline = std::chrono::steady_clock::now() + kShowAgainAnswer;
    std::vector<xcb_window_t> waiting = asked;
    while (!waiting.empty()) {
        std::vector<xcb_window_t> still;
        for (const Facts& f : facts(waiting))
            if (f.pid == pid && f.wmState == kIconicState) still.push_back(f.id);
        waiting = std::move(still);
        if (waiting.empty() || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    scheduleDrain();
    if (!waiting.empty()) {
        hidden_[pid].windows = waiting;
        return false;
    }
    forget(pid);
    return true;
}

void X11::forget(std::int32_t pid) {
    const auto it = hidden_.find(pid);
    if (it == hidden_.end()) return;
    for (const xcb_window_t w : it->second.windows) listen(w, XCB_EVENT_MASK_NO_EVENT);
    hidden_.erase(it);
    unwatch(pid);
}

void X11::watch(const ProcessInfo& process) {
    const std::int32_t pid = process.identity.pid;
    if (watches_.count(pid) || !QCoreApplication::instance()) return;
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return;
    // The descriptor is of whatever process has the identifier now: it must be the one recorded.
    if (const auto now = processInfo(pid); !now || now->startTicks != process.startTicks) {
        ::close(fd);
        return;
    }
    Watch& w = watches_[pid];
    w.fd = fd;
    w.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(w.notifier.get(), &QSocketNotifier::activated, &context_, [this, pid] {
        const auto it = hidden_.find(pid);
        if (it == hidden_.end()) return unwatch(pid);
        const auto app = std::make_shared<X11App>(shared_from_this(), it->second.process);
        forget(pid);
        hub_.deliver({DesktopEvent::Kind::terminated, app});
    });
}

void X11::unwatch(std::int32_t pid) {
    const auto it = watches_.find(pid);
    if (it == watches_.end()) return;
    retire(it->second.notifier);
    ::close(it->second.fd);
    watches_.erase(it);
}

Subscription X11::subscribe(EventHandler handler) {
    if (!notifier_ && QCoreApplication::instance()) {
        listen(root_, XCB_EVENT_MASK_PROPERTY_CHANGE);
        xcb_flush(c_);
        notifier_ =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_,
                         [this] { drain(); });
    }
    return hub_.subscribe(std::move(handler));
}

// Replies read for a request also pull events off the socket into the queue, where the socket
// notifier no longer sees them: a request that waited for replies drains the queue on the next
// turn of the event loop (never inside the caller, which may be handling an event itself).
void X11::scheduleDrain() {
    if (!notifier_ || drainPending_) return;
    drainPending_ = true;
    QTimer::singleShot(0, &context_, [this] {
        drainPending_ = false;
        drain();
    });
}

void X11::drain() {
    // Hold this object while handlers run: one of them may drop the last system.
    const auto self = shared_from_this();
    while (auto event = own(xcb_poll_for_event(c_))) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            handle(*reinterpret_cast<const xcb_property_notify_event_t*>(event.get()));
    }
    if (xcb_connection_has_error(c_)) retire(notifier_);
}

void X11::handle(const xcb_property_notify_event_t& event) {
    if (event.window == root_ && event.atom == ewmh_._NET_ACTIVE_WINDOW) {
        const auto active = rootWindows(ewmh_._NET_ACTIVE_WINDOW);
        if (active.empty() || active[0] == XCB_WINDOW_NONE) return;
        const auto f = facts(active);
        if (f.empty() || !f[0].pid) return;
        if (const auto activated = app(*f[0].pid))
            hub_.deliver({DesktopEvent::Kind::activated, activated});
        return;
    }
    if (event.atom != wmState_) return;
    for (auto& [owner, entry] : hidden_) {
        const std::int32_t pid = owner;
        auto& windows = entry.windows;
        if (std::find(windows.begin(), windows.end(), event.window) == windows.end()) continue;
        const xcb_window_t w = event.window;
        auto reply = own(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr));
        const auto state = cardinals(reply.get());
        if (state.empty() || state[0] == kWithdrawnState) {
            // Closed or withdrawn by its program: nothing to show again.
            std::erase(windows, w);
        } else if (state[0] != kIconicState) {
            // The user brought the window back: the application is no longer hidden by us.
            const auto app = std::make_shared<X11App>(shared_from_this(), entry.process);
            forget(pid);
            hub_.deliver({DesktopEvent::Kind::unhidden, app});
        }
        return;
    }
}

std::vector<Screen> X11::screens() {
    std::vector<Screen> list;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* s : QGuiApplication::screens()) list.push_back(screenOf(*s, true));
    } else {
        const geo::Rect root{{0, 0},
                             {double(screen_->width_in_pixels), double(screen_->height_in_pixels)}};
        list.push_back({root, 1, root});
    }
    // The screen that holds the global origin first.
    std::stable_partition(list.begin(), list.end(), [](const Screen& s) {
        return s.frame.contains(geo::Point{0, 0});
    });
    return list;
}

}  // namespace

std::optional<DesktopSystem> x11System(std::shared_ptr<RevealStore> store, const char* display) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    auto x = std::make_shared<X11>(connection, screenNumber);
    if (!x->ready()) return std::nullopt;
    return DesktopSystem{
        .me = ownIdentity(),
        .app = [x](std::int32_t pid) { return x->app(pid); },
        .windows = [x] { return x->windows(); },
        .isActive = [x] { return x->isActive(); },
        .store = std::move(store),
        .screens = [x] { return x->screens(); },
        .subscribe = [x](EventHandler handler) { return x->subscribe(std::move(handler)); },
    };
}

}  // namespace qv::desktop

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"

// What the desktop reveal asks of the window system, as an injected record of operations: the
// live X11 system, a null system where no window system can be driven (Wayland, no display), and
// a fake for tests.
namespace qv::desktop {

// How an application takes part in the desktop: regular (it has an ordinary window in the task
// bar), accessory (only other windows: panels, utilities, docks) or prohibited (no window).
enum class ActivationPolicy { regular, accessory, prohibited };

// A running application, held by reference.
class DesktopApp {
public:
    virtual ~DesktopApp() = default;

    virtual std::int32_t processIdentifier() const = 0;
    // The resolved executable: two processes of one program share it.
    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual std::optional<json::Date> launchDate() const = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual bool isHidden() const = 0;
    virtual bool isTerminated() const = 0;
    // Whether the request was accepted.
    virtual bool hide() = 0;
    virtual bool unhide() = 0;

    // The windows that hide() takes away (before it is asked, the ones it will take) and that
    // unhide() gives back; recorded with the application so that a later run shows exactly
    // these again.
    virtual std::vector<std::uint32_t> hiddenWindows() const { return {}; }
    // Hands over the windows a run that ended without restoring had hidden, for unhide().
    virtual void recallHiddenWindows(std::span<const std::uint32_t>) {}
};

using AppRef = std::shared_ptr<DesktopApp>;

// Who a running application is, as recorded: process identifier, executable and launch date.
// The two optional fields make a recorded identity match only the very process recorded, never
// a later one that reuses the identifier.
struct AppIdentity {
    std::int32_t pid = 0;
    std::optional<std::string> bundle;
    std::optional<json::Date> launched;

    static AppIdentity of(const DesktopApp& app);

    // Equal identifiers, equal executables (both absent counts as equal) and launch dates both
    // absent or less than a millisecond apart.
    bool matches(const AppIdentity& other) const;
    bool matches(const DesktopApp& app) const { return matches(of(app)); }

    void encode(json::ObjectWriter& out) const;
    static AppIdentity decode(const json::ObjectReader& in);

    friend bool operator==(const AppIdentity&, const AppIdentity&) = default;
};

// What the window system reports about another application.
struct DesktopEvent {
    enum class Kind { activated, unhidden, terminated };
    Kind kind;
    AppRef app;
};

using EventHandler = std::function<void(const DesktopEvent&)>;
// Events reach a handler while its subscription is held; dropping it ends them.
using Subscription = std::shared_ptr<const EventHandler>;

// One window of the window list: a loose JSON object, so that a reader skips what is missing
// or has the wrong type. The live list writes every key below it knows.
using WindowInfo = json::Value;
namespace window {
inline constexpr std::string_view layer = "layer";        // 0: an ordinary window
inline constexpr std::string_view pid = "pid";            // the owning process
inline constexpr std::string_view bounds = "bounds";      // {"x", "y", "width", "height"}
inline constexpr std::string_view alpha = "alpha";        // 0 … 1
inline constexpr std::string_view onscreen = "onscreen";  // true while it can be seen
}  // namespace window

// A window description as the live list writes it.
WindowInfo makeWindow(std::int32_t pid, int layer, const geo::Rect& bounds,
                      std::optional<double> alpha, bool onscreen);

// A screen as the toolkit places it (y down, in its device-independent units) and the display
// it shows in the window system's root coordinates (device pixels, top left).
struct Screen {
    geo::Rect frame;
    double devicePixelRatio = 1;
    // Absent when the window system does not know the screen (an offscreen platform).
    std::optional<geo::Rect> display;

    // A rectangle in the toolkit's coordinates on this screen in root coordinates: offset from
    // the screen's corner and scaled by its pixel ratio.
    geo::Rect toRoot(const geo::Rect& rect) const;
};

// A keyed store of byte records: the user's settings in the live system.
class RevealStore {
public:
    virtual ~RevealStore() = default;
    // Every entry whose value is bytes.
    virtual std::map<std::string, json::Bytes> records() const = 0;
    // Stores the bytes under the key, or removes the key when given none; whether the change was
    // stored. Never throws.
    virtual bool set(std::string_view key, const std::optional<json::Bytes>& bytes) = 0;
};

struct DesktopSystem {
    AppIdentity me;
    // The running application with the identifier, or nothing.
    std::function<AppRef(std::int32_t)> app;
    // The window list, front to back, desktop elements left out; empty when it can't be read.
    std::function<std::vector<WindowInfo>()> windows;
    // Whether this application is the active one.
    std::function<bool()> isActive;
    std::shared_ptr<RevealStore> store;
    // The screens, the one holding the global origin first.
    std::function<std::vector<Screen>()> screens;
    // Delivers the window system's events on the main thread.
    std::function<Subscription(EventHandler)> subscribe;
};

// Hands events to every held subscription; what the systems share.
class EventHub {
public:
    Subscription subscribe(EventHandler handler);
    void deliver(const DesktopEvent& event);

private:
    std::vector<std::weak_ptr<const EventHandler>> handlers_;
};

}  // namespace qv::desktop

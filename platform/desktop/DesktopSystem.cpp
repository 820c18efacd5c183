/*
 * Holds the shared pieces of the desktop layer: recognising an application again, describing a
 * window, converting screen coordinates and passing events on. An AppIdentity is taken from a
 * running application, can be stored as JSON and is later compared with matches. EventHub hands
 * events to handlers whose lifetime the subscribers control.
 */
#include "platform/desktop/DesktopSystem.h"

#include <algorithm>
#include <cmath>

namespace qv::desktop {

AppIdentity AppIdentity::of(const DesktopApp& app) {
    return {app.processIdentifier(), app.bundleIdentifier(), app.launchDate()};
}

// A process number can be reused, so bundle and launch date must agree too. Dates 0.0004 s apart
// match; a date on one side only does not, and with none on either side pid and bundle decide.
bool AppIdentity::matches(const AppIdentity& other) const {
    if (pid != other.pid || bundle != other.bundle) return false;
    if (launched.has_value() != other.launched.has_value()) return false;
    return !launched ||
           std::abs(launched->sinceReferenceDate - other.launched->sinceReferenceDate) < 0.001;
}

void AppIdentity::encode(json::ObjectWriter& out) const {
    out.field("pid", pid);
    out.optionalField("bundle", bundle);
    out.optionalField("launched", launched);
}

AppIdentity AppIdentity::decode(const json::ObjectReader& in) {
    return {in.field<std::int32_t>("pid"), in.optionalField<std::string>("bundle"),
            in.optionalField<json::Date>("launched")};
}

WindowInfo makeWindow(std::int32_t pid, int layer, const geo::Rect& bounds,
                      std::optional<double> alpha, bool onscreen) {
    WindowInfo info = WindowInfo::object();
    info[std::string(window::layer)] = layer;
    info[std::string(window::pid)] = pid;
    info[std::string(window::bounds)] = {{"x", bounds.origin.x},
                                         {"y", bounds.origin.y},
                                         {"width", bounds.size.width},
                                         {"height", bounds.size.height}};
    // An unknown alpha leaves the key out, so readers can tell it from a real value.
    if (alpha) info[std::string(window::alpha)] = *alpha;
    info[std::string(window::onscreen)] = onscreen;
    return info;
}

// The offset within the frame is scaled, the corner is not. With frame x 100, display x 200 and
// ratio 2, a rectangle at x 150 lands at 200 + 50 * 2 = 300.
geo::Rect Screen::toRoot(const geo::Rect& rect) const {
    const geo::Point corner = display ? display->origin : frame.origin;
    return {{corner.x + (rect.origin.x - frame.origin.x) * devicePixelRatio,
             corner.y + (rect.origin.y - frame.origin.y) * devicePixelRatio},
            {rect.size.width * devicePixelRatio, rect.size.height * devicePixelRatio}};
}

// The hub keeps only a weak reference, so the caller must hold the result; dropping it ends the
// subscription. Expired entries are swept at the next subscribe.
Subscription EventHub::subscribe(EventHandler handler) {
    auto held = std::make_shared<const EventHandler>(std::move(handler));
    std::erase_if(handlers_, [](const auto& weak) { return weak.expired(); });
    handlers_.push_back(held);
    return held;
}

void EventHub::deliver(const DesktopEvent& event) {
    // A handler may subscribe or drop subscriptions while it runs: go over a copy.
    const auto handlers = handlers_;
    // Locking just before each call skips a handler dropped by an earlier one, and keeps the
    // running handler alive even if it drops itself. Handlers added meanwhile miss this event.
    for (const auto& weak : handlers)
        if (const auto handler = weak.lock()) (*handler)(event);
}

}  // namespace qv::desktop

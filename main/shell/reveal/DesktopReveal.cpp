/*
 * Hides the other applications whose windows cover a screen and brings them back when the user
 * moves on to another application. reveal picks owners with candidates and passes them to hide,
 * which stores a record before hiding anything; desktop events then shrink the hidden list or
 * trigger restore. start recovers the records of ended runs and subscribes to those events, so
 * without it nothing is brought back. An armed flag decides whether the next activation restores.
 */
#include "main/shell/reveal/DesktopReveal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "main/shell/reveal/Log.h"
#include "platform/crypto/Uuid.h"

namespace qv {

namespace {

const json::Value* member(const json::Value& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<double> number(const json::Value& object, std::string_view key) {
    const json::Value* value = member(object, key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// A rectangle dictionary: numbers under "x", "y", "width" and "height".
std::optional<geo::Rect> rectangle(const json::Value& object, std::string_view key) {
    const json::Value* value = member(object, key);
    if (!value || !value->is_object()) return std::nullopt;
    const auto x = number(*value, "x"), y = number(*value, "y");
    const auto width = number(*value, "width"), height = number(*value, "height");
    // One missing or non-numeric side voids the whole rectangle, and candidates then skips the
    // window.
    if (!x || !y || !width || !height) return std::nullopt;
    return geo::Rect{{*x, *y}, {*width, *height}}.standardized();
}

// Overlap with a positive width and height: the window server's rectangles meet along an edge
// at every pair of neighbouring monitors.
bool overlaps(const geo::Rect& a, const geo::Rect& b) {
    // Monitors spanning 0 to 1920 and 1920 to 3840 give a width of 0, which doesn't count.
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0;
}

}  // namespace

void DesktopReveal::HiddenApp::encode(json::ObjectWriter& out) const {
    identity.encode(out);
    out.field("windows", windows);
}

// A missing window list reads as an empty one, so the application can still be recovered.
DesktopReveal::HiddenApp DesktopReveal::HiddenApp::decode(const json::ObjectReader& in) {
    return {AppIdentity::decode(in),
            in.optionalField<std::vector<std::uint32_t>>("windows").value_or(
                std::vector<std::uint32_t>{})};
}

void DesktopReveal::Record::encode(json::ObjectWriter& out) const {
    out.field("owner", owner);
    out.field("apps", apps);
}

DesktopReveal::Record DesktopReveal::Record::decode(const json::ObjectReader& in) {
    return {in.field<AppIdentity>("owner"), in.field<std::vector<HiddenApp>>("apps")};
}

// A random key per run keeps two instances from overwriting each other's record, while the common
// prefix lets recover find them all.
DesktopReveal::DesktopReveal(DesktopSystem system)
    : system_(std::move(system)), key_(std::string(keyPrefix) + crypto::Uuid::random().text()) {}

std::vector<std::int32_t> DesktopReveal::candidates(std::span<const desktop::WindowInfo> windows,
                                                    const geo::Rect& display,
                                                    std::int32_t excluding) {
    namespace key = desktop::window;
    std::vector<std::int32_t> owners;
    for (const desktop::WindowInfo& w : windows) {
        if (!w.is_object()) continue;
        // A missing layer compares unequal to 0, so such a window is skipped too.
        if (number(w, key::layer) != 0.0) continue;
        const auto pid = number(w, key::pid);
        // Tested as a double before the cast, which is undefined out of range; 412.5 or a NaN is
        // skipped.
        if (!pid || *pid != std::trunc(*pid) || *pid < std::numeric_limits<std::int32_t>::min() ||
            *pid > std::numeric_limits<std::int32_t>::max())
            continue;
        const auto owner = std::int32_t(*pid);
        // An owner is listed once, by its first window that passes every test; a failing window
        // doesn't rule out a later one.
        if (owner == excluding || std::find(owners.begin(), owners.end(), owner) != owners.end())
            continue;
        if (const auto alpha = number(w, key::alpha); alpha && !(*alpha > 0)) continue;
        // An absent flag passes; only an explicit false or 0 drops the window.
        if (const json::Value* onscreen = member(w, key::onscreen)) {
            if (onscreen->is_boolean() && !onscreen->get<bool>()) continue;
            if (onscreen->is_number() && onscreen->get<double>() == 0) continue;
        }
        const auto bounds = rectangle(w, key::bounds);
        if (!bounds || !overlaps(*bounds, display)) continue;
        owners.push_back(owner);
    }
    return owners;
}

void DesktopReveal::start(std::function<void()> onChange) {
    // An empty callback becomes one that does nothing, so onChange_ can be called untested.
    onChange_ = onChange ? std::move(onChange) : [] {};
    recover();
    if (!hidden_.empty()) onChange_();
    // The subscription lives as long as this reveal: a later event finds nothing to call.
    subscription_ = system_.subscribe([this](const DesktopEvent& event) { handle(event); });
}

bool DesktopReveal::isHiddenHere(const DesktopApp& app) const {
    const AppIdentity identity = AppIdentity::of(app);
    return std::any_of(hidden_.begin(), hidden_.end(),
                       [&](const desktop::AppRef& h) { return identity.matches(*h); });
}

void DesktopReveal::reveal(const desktop::Screen& screen) {
    if (!screen.display) return;
    hide(candidates(system_.windows(), *screen.display, system_.me.pid));
}

void DesktopReveal::hide(const std::vector<std::int32_t>& pids) {
    std::vector<desktop::AppRef> passed;
    for (const std::int32_t pid : pids) {
        desktop::AppRef app = system_.app(pid);
        if (!app) continue;
        // Applications that are already hidden are left out, so restore won't bring up ones this
        // reveal didn't hide.
        if (app->activationPolicy() != ActivationPolicy::regular || app->isHidden() ||
            app->isTerminated() || !app->launchDate() ||
            app->bundleIdentifier() == system_.me.bundle || isHiddenHere(*app))
            continue;
        passed.push_back(std::move(app));
    }
    if (passed.empty()) return;
    hidden_.insert(hidden_.end(), passed.begin(), passed.end());
    // Without its record a crash would leave them hidden for good.
    if (!save()) {
        // The new ones sit at the end, so cutting the list by their number leaves the earlier ones
        // in place.
        hidden_.resize(hidden_.size() - passed.size());
        qCWarning(qvReveal,
                  "nothing is hidden: the record of the hidden windows could not be stored");
        return;
    }
    for (const auto& app : passed) app->hide();
    // Armed only if this application is active now; otherwise its next activation arms it.
    armed_ = system_.isActive();
}

bool DesktopReveal::save() {
    // An empty list removes the record instead of storing an empty one.
    if (hidden_.empty()) return system_.store->set(key_, std::nullopt);
    Record record{system_.me, {}};
    for (const auto& app : hidden_)
        record.apps.push_back({AppIdentity::of(*app), app->hiddenWindows()});
    try {
        const std::string bytes = json::encode(record);
        return system_.store->set(key_, json::Bytes(bytes.begin(), bytes.end()));
    } catch (const json::Error& error) {
        qCWarning(qvReveal, "the hidden windows can't be recorded: %s", error.what());
        system_.store->set(key_, std::nullopt);
        return false;
    }
}

void DesktopReveal::handle(const DesktopEvent& event) {
    if (!event.app) return;
    const std::size_t before = hidden_.size();
    switch (event.kind) {
        case DesktopEvent::Kind::unhidden:
        case DesktopEvent::Kind::terminated: {
            const AppIdentity identity = AppIdentity::of(*event.app);
            std::erase_if(hidden_, [&](const desktop::AppRef& h) { return identity.matches(*h); });
            save();
            break;
        }
        case DesktopEvent::Kind::activated:
            if (system_.me.matches(*event.app)) {
                armed_ = true;
            } else if (event.app->activationPolicy() == ActivationPolicy::regular) {
                // Going from this application to another regular one restores once and disarms; a
                // switch between two others then does nothing. Applications of other kinds leave
                // the flag as it is.
                if (armed_ && !hidden_.empty()) restore();
                armed_ = false;
            }
            break;
    }
    if (hidden_.size() != before) onChange_();
}

void DesktopReveal::restore() {
    std::vector<desktop::AppRef> stayed;
    for (auto it = hidden_.rbegin(); it != hidden_.rend(); ++it) {
        DesktopApp& app = **it;
        if (app.isTerminated()) continue;
        // Ended or shown applications drop out. One that failed to unhide is kept for a later
        // attempt only if it is still hidden.
        if (app.unhide()) continue;
        if (!app.isHidden()) continue;
        stayed.push_back(*it);
    }
    // The walk ran last hidden first, so this puts the rest back in hiding order.
    std::reverse(stayed.begin(), stayed.end());
    hidden_ = std::move(stayed);
    save();
    if (hidden_.empty()) armed_ = false;
}

void DesktopReveal::recover() {
    for (const auto& [key, bytes] : system_.store->records()) {
        if (!key.starts_with(keyPrefix) || key == key_) continue;
        std::optional<Record> record;
        try {
            record = json::decode<Record>(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const json::Error& error) {
            qCDebug(qvReveal, "the reveal record %s is damaged and is dropped: %s", key.c_str(),
                    error.what());
        }
        if (!record) {
            system_.store->set(key, std::nullopt);
            continue;
        }
        // A run that is still alive (a second instance) keeps its record.
        if (const auto owner = system_.app(record->owner.pid);
            owner && record->owner.matches(*owner) && !owner->isTerminated())
            continue;
        for (const HiddenApp& entry : record->apps) {
            desktop::AppRef app = system_.app(entry.identity.pid);
            // The identity is checked as well as the pid, because the system can give an ended
            // application's pid to another.
            if (!app || !entry.identity.matches(*app) || app->isTerminated() || !app->isHidden() ||
                isHiddenHere(*app))
                continue;
            app->recallHiddenWindows(entry.windows);
            // What can't be shown yet joins this run's list, so restore tries it again.
            if (!app->unhide()) hidden_.push_back(std::move(app));
        }
        // The earlier record goes only once what stayed hidden is in this run's.
        if (!hidden_.empty() && !save()) continue;
        system_.store->set(key, std::nullopt);
    }
}

bool DesktopReveal::isShelfVisible(const geo::Rect& rect, const desktop::Screen& screen) const {
    const geo::Rect r = rect.standardized();
    const geo::Rect area = r.intersection(screen.frame);
    // A rectangle wholly off the screen, or only touching its edge, isn't visible; one partly on
    // it is judged by the part inside.
    if (area.isNull() || !overlaps(r, screen.frame)) return false;
    if (system_.screens().empty()) return false;
    // One window that passes the tests in candidates and overlaps the area, however slightly, is
    // enough to make the answer false.
    return candidates(system_.windows(), screen.toRoot(area), system_.me.pid).empty();
}

}  // namespace qv

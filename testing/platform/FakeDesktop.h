#pragma once

#include <memory>

#include "platform/desktop/DesktopSystem.h"
#include "platform/desktop/RevealStores.h"

namespace qv::desktop {

// An application of the fake desktop: its answers are fields a test sets.
class FakeApp : public DesktopApp {
public:
    std::int32_t pid = 0;
    std::optional<std::string> bundle;
    std::optional<json::Date> launched;
    ActivationPolicy policy = ActivationPolicy::regular;
    bool hidden = false;
    bool terminated = false;
    bool acceptsHide = true;
    bool acceptsUnhide = true;
    std::vector<std::uint32_t> windows;   // what hide() reports taking away
    std::vector<std::uint32_t> recalled;  // what recallHiddenWindows() was given
    int hideRequests = 0;
    int unhideRequests = 0;

    std::int32_t processIdentifier() const override { return pid; }
    std::optional<std::string> bundleIdentifier() const override { return bundle; }
    std::optional<json::Date> launchDate() const override { return launched; }
    ActivationPolicy activationPolicy() const override { return policy; }
    bool isHidden() const override { return hidden; }
    bool isTerminated() const override { return terminated; }
    bool hide() override;
    bool unhide() override;
    std::vector<std::uint32_t> hiddenWindows() const override { return windows; }
    void recallHiddenWindows(std::span<const std::uint32_t> ids) override {
        recalled.assign(ids.begin(), ids.end());
    }
};

// A desktop held in memory. The system it hands out refers to it, so it must outlive that system.
class FakeDesktop {
public:
    AppIdentity me{100, "/opt/quorvel/bin/quorvel", json::Date{700'000'000}};
    std::map<std::int32_t, std::shared_ptr<FakeApp>> apps;
    std::vector<WindowInfo> windows;
    bool active = false;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    // One 1440 x 900 screen at the origin at a pixel ratio of 1 until a test says otherwise.
    std::vector<Screen> screens{{{{0, 0}, {1440, 900}}, 1, geo::Rect{{0, 0}, {1440, 900}}}};

    // A regular application with an executable of its own, launched at a date of its own.
    std::shared_ptr<FakeApp> add(std::int32_t pid);
    DesktopSystem system();
    // The window system reports an event about one of the applications.
    void send(DesktopEvent::Kind kind, std::int32_t pid);

private:
    EventHub hub_;
};

}  // namespace qv::desktop

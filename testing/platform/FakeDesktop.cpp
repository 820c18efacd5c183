/*
 * Backs the desktop interface with plain fields: FakeApp counts hide and unhide requests and obeys
 * them as its flags say, while FakeDesktop looks applications up by pid and passes events to the
 * subscribers of its hub.
 */
#include "testing/platform/FakeDesktop.h"

namespace qv::desktop {

bool FakeApp::hide() {
    // Counted even when refused, so a test can tell a refusal from no request.
    ++hideRequests;
    if (acceptsHide) hidden = true;
    return acceptsHide;
}

bool FakeApp::unhide() {
    ++unhideRequests;
    if (acceptsUnhide) hidden = false;
    return acceptsUnhide;
}

std::shared_ptr<FakeApp> FakeDesktop::add(std::int32_t pid) {
    auto app = std::make_shared<FakeApp>();
    app->pid = pid;
    app->bundle = "/usr/bin/app" + std::to_string(pid);
    // Pid 7 gives 600,000,007, so different pids get different dates.
    app->launched = json::Date{600'000'000.0 + pid};
    apps[pid] = app;
    return app;
}

DesktopSystem FakeDesktop::system() {
    // The lambdas read the fields at each call, so later changes by a test show through.
    return {
        .me = me,
        .app = [this](std::int32_t pid) -> AppRef {
            const auto it = apps.find(pid);
            return it == apps.end() ? nullptr : it->second;
        },
        .windows = [this] { return windows; },
        .isActive = [this] { return active; },
        .store = store,
        .screens = [this] { return screens; },
        .subscribe = [this](EventHandler handler) { return hub_.subscribe(std::move(handler)); },
    };
}

void FakeDesktop::send(DesktopEvent::Kind kind, std::int32_t pid) {
    // at() throws std::out_of_range for a pid that was never added.
    hub_.deliver({kind, apps.at(pid)});
}

}  // namespace qv::desktop

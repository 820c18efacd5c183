// The window list of the live X11 system over 40 helper applications, each with one window, on an
// X server and window manager of the benchmark's own: the list alone, the list with the choice of
// the applications to hide, next to a bare read of the stacking list those start from.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "main/shell/reveal/DesktopReveal.h"
#include "platform/desktop/LiveDesktop.h"
#include "platform/desktop/RevealStores.h"
#include "tests/platform/desktop/live/PrivateDisplay.h"

namespace {

using namespace qv;

constexpr int kHelpers = 40;

struct Desktop {
    test::PrivateDisplay display;
    std::vector<test::Helper> helpers;
    std::optional<desktop::DesktopSystem> system;

    Desktop() {
        if (!display.ready()) return;
        for (int i = 0; i < kHelpers; ++i)
            helpers.push_back(test::Helper::start(QUORVEL_DESKTOP_HELPER, "Helper " + std::to_string(i)));
        system = desktop::x11System(std::make_shared<desktop::MemoryStore>(), display.name().c_str());
        // Every helper listed before timing begins.
        test::eventually([&] {
            const auto list = system->windows();
            return DesktopReveal::candidates(list, {{0, 0}, {1280, 800}}, system->me.pid).size() ==
                   std::size_t(kHelpers);
        });
    }
};

Desktop* desktopOrSkip(benchmark::State& state) {
    static Desktop desktop;
    if (!desktop.system) {
        state.SkipWithError("Xvfb and openbox are needed");
        return nullptr;
    }
    return &desktop;
}

void stackingList(benchmark::State& state) {
    Desktop* d = desktopOrSkip(state);
    if (!d) return;
    xcb_connection_t* c = xcb_connect(d->display.name().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    auto* interned = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t stacking = interned->atom;
    std::free(interned);
    std::size_t windows = 0;
    for (auto _ : state) {
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr);
        windows = std::size_t(xcb_get_property_value_length(reply)) / 4;
        std::free(reply);
    }
    xcb_disconnect(c);
    state.counters["windows"] = double(windows);
}

void windowList(benchmark::State& state) {
    Desktop* d = desktopOrSkip(state);
    if (!d) return;
    std::size_t windows = 0;
    for (auto _ : state) windows = d->system->windows().size();
    state.counters["windows"] = double(windows);
}

void windowListAndCandidates(benchmark::State& state) {
    Desktop* d = desktopOrSkip(state);
    if (!d) return;
    const geo::Rect screen{{0, 0}, {1280, 800}};
    std::size_t chosen = 0;
    for (auto _ : state)
        chosen = DesktopReveal::candidates(d->system->windows(), screen, d->system->me.pid).size();
    state.counters["applications"] = double(chosen);
}

BENCHMARK(stackingList)->Unit(benchmark::kMicrosecond);
BENCHMARK(windowList)->Unit(benchmark::kMicrosecond);
BENCHMARK(windowListAndCandidates)->Unit(benchmark::kMicrosecond);

}  // namespace

// Start-up to the album card: `quorvel --demo` started afresh on the display of $DISPLAY (run it
// under xvfb-run), timed from the spawn to the moment its panel is mapped, with the memory it
// holds then. With the vision models in the cache the launch must not wait for them: the card
// maps as quickly as without them.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The resident set of a process in MB, from /proc.
double residentMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return 0;
}

class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
        const char name[] = "_NET_WM_PID";
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        if (reply) pidAtom_ = reply->atom;
        std::free(reply);
        xcb_flush(connection_);
    }
    ~Display() { xcb_disconnect(connection_); }

    bool usable() const { return !xcb_connection_has_error(connection_) && pidAtom_; }

    // Waits for a window of process `pid` to be mapped (a child of the root, or a frame's
    // client); false when the process ends first or after `seconds`.
    bool awaitMap(pid_t pid, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
                xcb_poll_for_event(connection_), &std::free);
            if (!event) {
                ::usleep(200);
                continue;
            }
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (ownedBy(map->window, pid)) return true;
        }
        return false;
    }

private:
    bool ownedBy(xcb_window_t window, pid_t pid) {
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool owned =
            reply && xcb_get_property_value_length(reply) == 4 &&
            *static_cast<std::uint32_t*>(xcb_get_property_value(reply)) == std::uint32_t(pid);
        std::free(reply);
        return owned;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
};

// One start of `app --demo` to its mapped panel: the seconds and the resident memory then;
// nothing when it can't be started or maps nothing within 30 s.
struct Launch {
    double seconds = 0;
    double residentMB = 0;
};
std::optional<Launch> launchOnce(Display& display, const char* app) {
    char* argv[] = {const_cast<char*>(app), const_cast<char*>("--demo"), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    if (::posix_spawn(&pid, app, nullptr, nullptr, argv, environ) != 0) return std::nullopt;
    const bool mapped = display.awaitMap(pid, 30);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double resident = residentMB(pid);
    // A demonstration run removes its folder on a termination signal.
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    if (!mapped) return std::nullopt;
    return Launch{seconds, resident};
}

// $QUORVEL_LAUNCH_BASELINE may name another build's executable: it is started right after each
// start of this one, so that on a loaded machine both are timed under the same load
// (`baseline_ms`, `baseline_resident_MB`).
void CardMapsAfterLaunch(benchmark::State& state) {
    Display display;
    if (!display.usable()) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const char* baseline = std::getenv("QUORVEL_LAUNCH_BASELINE");
    if (baseline && !*baseline) baseline = nullptr;
    double resident = 0, baselineSeconds = 0, baselineResident = 0;
    for (auto _ : state) {
        const auto launch = launchOnce(display, QUORVEL_APP);
        if (!launch) {
            state.SkipWithError("the application did not start or map its panel within 30 s");
            return;
        }
        resident += launch->residentMB;
        state.SetIterationTime(launch->seconds);
        if (!baseline) continue;
        const auto other = launchOnce(display, baseline);
        if (!other) {
            state.SkipWithError("the baseline did not start or map its panel within 30 s");
            return;
        }
        baselineSeconds += other->seconds;
        baselineResident += other->residentMB;
    }
    const double n = double(state.iterations());
    state.counters["resident_MB"] = resident / n;
    if (baseline) {
        state.counters["baseline_ms"] = 1e3 * baselineSeconds / n;
        state.counters["baseline_resident_MB"] = baselineResident / n;
    }
}
BENCHMARK(CardMapsAfterLaunch)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

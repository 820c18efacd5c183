#include "platform/launcher/Spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <future>
#include <memory>
#include <optional>
#include <thread>

extern char** environ;

namespace qv::launcher {

namespace {

// The started child, or nothing.
std::optional<pid_t> spawn(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child starts in a session of its own, so a terminal's signals to us don't reach it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int error = posix_spawnp(&child, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return std::nullopt;
    return child;
}

// Reaps the child on a thread of its own; the future gives its wait status.
std::future<int> reap(pid_t child) {
    auto status = std::make_shared<std::promise<int>>();
    std::future<int> ended = status->get_future();
    std::thread([child, status] {
        int code = 0;
        while (::waitpid(child, &code, 0) < 0 && errno == EINTR) {
        }
        status->set_value(code);
    }).detach();
    return ended;
}

}  // namespace

bool spawnDetached(const std::vector<std::string>& argv) {
    const auto child = spawn(argv);
    if (!child) return false;
    reap(*child);
    return true;
}

SpawnOutcome spawnWatched(const std::vector<std::string>& argv, std::chrono::milliseconds watch) {
    const auto child = spawn(argv);
    if (!child) return SpawnOutcome::notStarted;
    std::future<int> ended = reap(*child);
    if (ended.wait_for(watch) != std::future_status::ready) return SpawnOutcome::stillRunning;
    const int status = ended.get();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? SpawnOutcome::succeeded
                                                         : SpawnOutcome::failed;
}

}  // namespace qv::launcher

#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qv::launcher {

// Starts the program argv[0] (looked up in PATH) with argv as its whole argument vector: no
// shell, so no argument is ever read as a command. The child inherits the environment and is
// reaped on a thread of its own; it is not waited for. False when it could not be started.
bool spawnDetached(const std::vector<std::string>& argv);

// What became of a started program while it was watched.
enum class SpawnOutcome { notStarted, succeeded, failed, stillRunning };

// Starts the program as spawnDetached does and waits at most `watch` for it to end: how it ended
// (succeeded: exit status 0), or stillRunning (it is reaped later).
SpawnOutcome spawnWatched(const std::vector<std::string>& argv, std::chrono::milliseconds watch);

}  // namespace qv::launcher

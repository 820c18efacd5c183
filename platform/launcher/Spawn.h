#pragma once

#include <string>
#include <vector>

namespace qv::launcher {

// Starts the program argv[0] (looked up in PATH) with argv as its whole argument vector: no
// shell, so no argument is ever read as a command. The child inherits the environment and is
// reaped on a thread of its own; it is not waited for. False when it could not be started.
bool spawnDetached(const std::vector<std::string>& argv);

}  // namespace qv::launcher

#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// The XDG base folders the desktop side uses; the data folder is files::dataHome().
namespace qv::settings {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path configHome();
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::filesystem::path cacheHome();
// $XDG_CONFIG_DIRS in order (absolute entries only), else /etc/xdg.
std::vector<std::filesystem::path> configDirectories();
// $XDG_RUNTIME_DIR when it is an absolute path; nothing otherwise (the session has none).
std::optional<std::filesystem::path> runtimeDirectory();

// A folder for the application's private run-time files (sockets, transfer folders): the runtime
// directory, else the application's folder in the cache, "Quorvel".
std::filesystem::path privateRuntimeBase();

}  // namespace qv::settings

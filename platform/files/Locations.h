#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// The user's folders by the XDG base directory rules: an environment variable counts only when it
// holds an absolute path.
namespace qv::files {

// The user's home folder: $HOME when it is an absolute path, else the password database's entry,
// else "/".
std::filesystem::path homeFolder();

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path dataHome();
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

}  // namespace qv::files

#pragma once

#include <filesystem>

namespace qv::files {

// The user's home folder: $HOME when it is an absolute path, else the password database's entry,
// else "/".
std::filesystem::path homeFolder();

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path dataHome();

}  // namespace qv::files

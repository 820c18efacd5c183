#pragma once

#include <filesystem>
#include <string_view>

namespace qv::files {

// The application's resource folder: $QUORVEL_RESOURCES_DIR when set, else the
// "resources" folder installed beside the executable (share/quorvel/resources
// or resources next to it), else the source tree's folder of this build.
std::filesystem::path resourcesDirectory();

// A named resource inside that folder; the file need not exist.
std::filesystem::path resourcePath(std::string_view name);

}  // namespace qv::files

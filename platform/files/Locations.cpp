#include "platform/files/Locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace qv::files {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::filesystem::path dataHome() {
    // The base directory rules: a relative or empty value is ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
    return homeFolder() / ".local" / "share";
}

}  // namespace qv::files

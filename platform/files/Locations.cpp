/*
 * Works out the user's folders from environment variables, read afresh at each call, with
 * fallbacks mostly below the home folder. The single-folder lookups go through absoluteVariable,
 * so a relative or empty value acts like an unset one. Nothing here creates a folder or checks
 * that it exists.
 */
#include "platform/files/Locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace qv::files {

namespace {

// The base directory rules: a relative or empty value is ignored.
std::optional<std::filesystem::path> absoluteVariable(const char* name) {
    if (const char* value = std::getenv(name); value && value[0] == '/') return value;
    return std::nullopt;
}

}  // namespace

std::filesystem::path homeFolder() {
    if (auto home = absoluteVariable("HOME")) return *home;
    // Holds the strings that entry points to, so it must live until pw_dir has been copied into
    // the returned path.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // A user without an entry also returns 0, but leaves found null, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::filesystem::path dataHome() {
    // The argument of value_or is evaluated first, so homeFolder() runs even when the variable is
    // set.
    return absoluteVariable("XDG_DATA_HOME").value_or(homeFolder() / ".local" / "share");
}

std::filesystem::path configHome() {
    return absoluteVariable("XDG_CONFIG_HOME").value_or(homeFolder() / ".config");
}

std::filesystem::path cacheHome() {
    return absoluteVariable("XDG_CACHE_HOME").value_or(homeFolder() / ".cache");
}

std::vector<std::filesystem::path> configDirectories() {
    std::vector<std::filesystem::path> folders;
    if (const char* value = std::getenv("XDG_CONFIG_DIRS")) {
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            // The last entry has no colon, and substr up to npos takes all that is left.
            // "/a:b::/c" gives "/a" and "/c".
            const std::string_view entry = rest.substr(0, colon);
            if (!entry.empty() && entry.front() == '/') folders.emplace_back(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (folders.empty()) folders.emplace_back("/etc/xdg");
    return folders;
}

std::optional<std::filesystem::path> runtimeDirectory() {
    return absoluteVariable("XDG_RUNTIME_DIR");
}

std::filesystem::path privateRuntimeBase() {
    return runtimeDirectory().value_or(cacheHome() / "Quorvel");
}

}  // namespace qv::files

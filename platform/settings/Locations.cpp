/*
 * Resolves the XDG base folders from the environment anew on each call and keeps no state. The
 * single-folder lookups share one helper that accepts only absolute paths and otherwise leaves the
 * fallback to its caller. The directory list splits its variable itself under the same rule.
 */
#include "platform/settings/Locations.h"

#include <cstdlib>
#include <string_view>

#include "platform/files/Locations.h"

namespace qv::settings {

namespace {

// The base directory rules: a relative or empty value is ignored.
std::optional<std::filesystem::path> absoluteVariable(const char* name) {
    if (const char* value = std::getenv(name); value && value[0] == '/') return value;
    return std::nullopt;
}

}  // namespace

std::filesystem::path configHome() {
    return absoluteVariable("XDG_CONFIG_HOME").value_or(files::homeFolder() / ".config");
}

std::filesystem::path cacheHome() {
    return absoluteVariable("XDG_CACHE_HOME").value_or(files::homeFolder() / ".cache");
}

std::vector<std::filesystem::path> configDirectories() {
    std::vector<std::filesystem::path> folders;
    if (const char* value = std::getenv("XDG_CONFIG_DIRS")) {
        std::string_view rest = value;
        while (!rest.empty()) {
            // For "/a::b:/c" the entries are "/a", an empty one, "b" and "/c", of which "/a" and
            // "/c" are kept. With no colon left, substr() takes the whole rest and the loop ends.
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            if (!entry.empty() && entry.front() == '/') folders.emplace_back(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    // Also reached when the variable is set but holds no absolute entry.
    if (folders.empty()) folders.emplace_back("/etc/xdg");
    return folders;
}

std::optional<std::filesystem::path> runtimeDirectory() {
    return absoluteVariable("XDG_RUNTIME_DIR");
}

std::filesystem::path privateRuntimeBase() {
    return runtimeDirectory().value_or(cacheHome() / "Quorvel");
}

}  // namespace qv::settings

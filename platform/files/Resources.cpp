/*
 * Finds the resource folder anew at each call, trying the environment, then the executable's
 * surroundings, then a path fixed at build time.
 */
#include "platform/files/Resources.h"

#include <cstdlib>
#include <system_error>

namespace qv::files {

std::filesystem::path resourcesDirectory() {
    // An empty value counts as unset; any other is returned without checking that the folder
    // exists.
    if (const char* overridden = std::getenv("QUORVEL_RESOURCES_DIR"); overridden && *overridden)
        return overridden;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path dir = exe.parent_path();
        // For "/opt/bin/app" these are "/opt/share/quorvel/resources" and "/opt/bin/resources".
        for (const auto& candidate :
             {dir / ".." / "share" / "quorvel" / "resources", dir / "resources"}) {
            if (std::filesystem::is_directory(candidate, error))
                return candidate.lexically_normal();
        }
    }
    return QUORVEL_SOURCE_RESOURCES_DIR;
}

std::filesystem::path resourcePath(std::string_view name) {
    return resourcesDirectory() / name;
}

}  // namespace qv::files

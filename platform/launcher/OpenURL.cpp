#include "platform/launcher/OpenURL.h"

#include "platform/launcher/Spawn.h"

namespace qv::launcher {

bool openURL(const std::string& url) {
    // Only web addresses: anything else (a path, a leading "-") would make xdg-open open a file
    // or read an option.
    if (!url.starts_with("https://") && !url.starts_with("http://")) return false;
    return spawnDetached({"xdg-open", url});
}

}  // namespace qv::launcher

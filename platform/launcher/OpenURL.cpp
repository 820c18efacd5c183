#include "platform/launcher/OpenURL.h"

#include "platform/launcher/Spawn.h"

namespace qv::launcher {

namespace {

// xdg-open gives up within moments when no browser is set up; one that starts a browser may
// stay until the browser ends.
constexpr std::chrono::seconds kWatch{2};

}  // namespace

bool openURL(const std::string& url) {
    // Only web addresses: anything else (a path, a leading "-") would make xdg-open open a file
    // or read an option.
    if (!url.starts_with("https://") && !url.starts_with("http://")) return false;
    const SpawnOutcome outcome = spawnWatched({"xdg-open", url}, kWatch);
    return outcome == SpawnOutcome::succeeded || outcome == SpawnOutcome::stillRunning;
}

}  // namespace qv::launcher

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/desktop/DesktopSystem.h"

// Processes as procfs tells of them.
namespace qv::desktop {

struct ProcessInfo {
    AppIdentity identity;
    char state = '?';              // R, S, D, Z (a zombie), …
    std::uint64_t startTicks = 0;  // since boot, in clock ticks

    bool isZombie() const { return state == 'Z' || state == 'X'; }
};

// The identity of a process: its identifier; its executable, resolved (absent when it can't be
// read, as for another user's process); its launch date, boot time plus the start time. Nothing
// when no such process exists.
std::optional<ProcessInfo> processInfo(std::int32_t pid);

// The fields of /proc/<pid>/stat that matter here. The command name in parentheses may hold
// spaces and parentheses, so fields are counted after the last ")".
std::optional<ProcessInfo> parseStat(std::string_view stat);

// This process's identity.
AppIdentity ownIdentity();

}  // namespace qv::desktop

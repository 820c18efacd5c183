/*
 * Reads procfs text into a process identity: processInfo loads the stat line, parseStat takes out
 * the identifier, state and start ticks, and processInfo then adds the executable link and a
 * launch date. The launch date needs two sources, the start ticks counted from boot and the boot
 * time that bootTime keeps for the whole run. A missing or malformed stat line yields nothing at
 * all, while a failed executable or boot time lookup only leaves that field absent.
 */
#include "platform/desktop/Process.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qv::desktop {

namespace {

std::optional<std::string> readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// Seconds since 1970 at boot ("btime" of /proc/stat), read once.
std::optional<double> bootTime() {
    // The first result is kept, a failure included, so later calls don't read the file again.
    static const std::optional<double> seconds = []() -> std::optional<double> {
        const auto stat = readSmallFile("/proc/stat");
        if (!stat) return std::nullopt;
        const std::size_t at = stat->find("\nbtime ");
        if (at == std::string::npos) return std::nullopt;
        // Skips the 7 characters of the match, so for "btime 1700000000" at the start of a line,
        // begin is at the 1.
        const char* begin = stat->data() + at + 7;
        long long value = 0;
        if (std::from_chars(begin, stat->data() + stat->size(), value).ec != std::errc())
            return std::nullopt;
        return double(value);
    }();
    return seconds;
}

std::optional<std::string> executableOf(const std::string& procFolder) {
    std::error_code error;
    std::string target = std::filesystem::read_symlink(procFolder + "/exe", error).string();
    if (error || target.empty()) return std::nullopt;
    // A program replaced on disk (an upgrade) is still the same program.
    constexpr std::string_view deleted = " (deleted)";
    // "/usr/bin/foo (deleted)" loses its last 10 characters and becomes "/usr/bin/foo".
    if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
    return target;
}

}  // namespace

std::optional<ProcessInfo> parseStat(std::string_view stat) {
    const std::size_t close = stat.rfind(')');
    const std::size_t open = stat.find('(');
    if (close == std::string_view::npos || open == std::string_view::npos || open > close)
        return std::nullopt;
    std::int32_t pid = 0;
    if (std::from_chars(stat.data(), stat.data() + open, pid).ec != std::errc() || pid <= 0)
        return std::nullopt;

    // Field 3 (the state) is the first after the name; field 22 (the start time) the twentieth.
    std::string_view rest = stat.substr(close + 1);
    ProcessInfo info;
    info.identity.pid = pid;
    for (int field = 3; field <= 22; ++field) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view token = rest.substr(0, end);
        // The text ran out before field 22, so no partial result is returned.
        if (token.empty()) return std::nullopt;
        if (field == 3) info.state = token.front();
        if (field == 22 &&
            std::from_chars(token.data(), token.data() + token.size(), info.startTicks).ec !=
                std::errc())
            return std::nullopt;
        rest.remove_prefix(end);
    }
    return info;
}

std::optional<ProcessInfo> processInfo(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string folder = "/proc/" + std::to_string(pid);
    const auto stat = readSmallFile(folder + "/stat");
    if (!stat) return std::nullopt;
    auto info = parseStat(*stat);
    if (!info || info->identity.pid != pid) return std::nullopt;
    info->identity.bundle = executableOf(folder);
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // With boot at 1700000000, 12345 start ticks and 100 ticks per second, the launch is at
    // 1700000123.45.
    if (const auto boot = bootTime(); boot && ticksPerSecond > 0)
        info->identity.launched =
            json::Date::fromUnixSeconds(*boot + double(info->startTicks) / double(ticksPerSecond));
    return info;
}

AppIdentity ownIdentity() {
    if (auto info = processInfo(::getpid())) return info->identity;
    // The stat line couldn't be read or parsed; the identifier alone still comes from the system
    // call.
    return {std::int32_t(::getpid()), std::nullopt, std::nullopt};
}

}  // namespace qv::desktop

/*
 * Works out how many cores the process may use. usableCores starts from the affinity mask, then
 * walks from the process's cgroup up to the root and lowers the count by each quota that
 * quotaCores can read.
 */
#include "platform/cores/Cores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace qv::cores {

// Rounds up by adding period - 1 before dividing: "150000 100000" gives 249999 / 100000 = 2.
std::optional<int> quotaCores(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view quotaText = line.substr(0, space);
    std::string_view periodText = line.substr(space + 1);
    while (!periodText.empty() && (periodText.back() == '\n' || periodText.back() == ' '))
        periodText.remove_suffix(1);
    long long quota = 0, period = 0;
    auto read = [](std::string_view text, long long& into) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), into);
        // The whole text must be a positive number, so "100x" fails and a zero period never
        // reaches the division.
        return ec == std::errc() && end == text.data() + text.size() && into > 0;
    };
    if (quotaText == "max" || !read(quotaText, quota) || !read(periodText, period))
        return std::nullopt;
    return int(std::max(1LL, (quota + period - 1) / period));
}

int usableCores() {
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = CPU_COUNT(&set);
    // Used when the affinity call fails; hardware_concurrency may itself return 0, hence the floor
    // of 1.
    if (cores <= 0) cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // The unified hierarchy's group of this process ("0::/path"), and each
    // group above it: the tightest quota holds.
    std::ifstream groups("/proc/self/cgroup");
    std::string entry;
    while (std::getline(groups, entry)) {
        if (!entry.starts_with("0::")) continue;
        std::filesystem::path group = entry.substr(3);
        for (;;) {
            // relative_path drops the leading slash, since joining an absolute path would replace
            // "/sys/fs/cgroup".
            std::ifstream max(std::filesystem::path("/sys/fs/cgroup") / group.relative_path() /
                              "cpu.max");
            std::string line;
            if (max && std::getline(max, line))
                if (const auto q = quotaCores(line)) cores = std::min(cores, *q);
            // Tested after the read, so the root is looked at too; its parent is itself, and the
            // loop would never end without this.
            if (group == group.root_path() || group.empty()) break;
            group = group.parent_path();
        }
    }
    return cores;
}

}  // namespace qv::cores

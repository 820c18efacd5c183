#pragma once

#include <optional>
#include <string_view>

namespace qv::cores {

// The cores this process may use: its affinity mask, lowered to a cgroup v2
// cpu.max quota (rounded up) when one of its groups sets one.
int usableCores();
// The cores a cpu.max line ("QUOTA PERIOD" or "max PERIOD") allows, rounded
// up; nothing for "max" or a line that can't be read.
std::optional<int> quotaCores(std::string_view cpuMax);

}  // namespace qv::cores

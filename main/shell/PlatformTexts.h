#pragma once

#include <string_view>

namespace qv::platformTexts {

// The shell's texts that name this computer or its desktop, in the words of a Linux desktop.
inline constexpr std::string_view makingKeepsakes = "Making keepsakes on this computer\u2026";

}  // namespace qv::platformTexts

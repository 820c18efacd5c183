#pragma once

#include <string_view>

namespace qv::pageTexts {

// The pages' texts that name this computer or its desktop, in the words of a Linux desktop.

// The photo inspector's related photos.
inline constexpr std::string_view addRelatedTooltip =
    "Link other photos on this computer to this memory";
inline constexpr std::string_view chooseRelatedMessage =
    "Choose related photos. The links stay private to this computer.";

}  // namespace qv::pageTexts

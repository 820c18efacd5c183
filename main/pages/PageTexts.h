#pragma once

#include <string_view>

namespace qv::pageTexts {

// The pages' texts that name this computer or its desktop, in the words of a Linux desktop.

// The photo inspector's related photos.
inline constexpr std::string_view addRelatedTooltip =
    "Link other photos on this computer to this memory";
inline constexpr std::string_view chooseRelatedMessage =
    "Choose related photos. The links stay private to this computer.";

// The gift viewer's "Share…" tooltip (the share menu offers mail and the file manager).
inline constexpr std::string_view shareTooltip =
    "Send a copy of the .quorvel file by email, or show it in Files to pass it on";

}  // namespace qv::pageTexts

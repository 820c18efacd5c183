#pragma once

#include <cstdint>
#include <unordered_map>

#include "main/modelkit/Finish.h"

namespace qv::street {

// Colours the street structures share. Through the accent table steel is aluminum, brass is
// brass, the wood tones maple and the window blue glass; every other colour is enamel.
inline constexpr std::int64_t dark = 0x253344;
inline constexpr std::int64_t steel = 0x96A2AC;
inline constexpr std::int64_t cream = 0xF3E7D3;
inline constexpr std::int64_t brass = 0xD6A95C;
inline constexpr std::int64_t darkWindow = 0x395067;
inline constexpr std::int64_t wood = 0xB69269;

// The diorama's finishes: enamel by default, these colours exactly matched.
inline std::unordered_map<std::int64_t, Finish> accents() {
    return {
        {brass, Finish::brass},      {steel, Finish::aluminum}, {0x215877, Finish::glass},
        {darkWindow, Finish::glass}, {0x773D25, Finish::maple}, {0x69432E, Finish::maple},
        {wood, Finish::maple},       {0x634839, Finish::maple},
    };
}

// The top of the base plates.
inline constexpr double baseTop = 0.114;

}  // namespace qv::street

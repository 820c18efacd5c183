#pragma once

// The garden models' mesh builder: every part of a garden model, the scenery builders' parts
// included, takes its finish from this one table by its colour.

#include <cstdint>
#include <unordered_map>

#include "main/modelkit/Finish.h"
#include "main/modelkit/Model.h"

namespace qv {

// Enamel, but the woods, the brass, the aluminium, the glazed tiles and water, and the lit glass.
inline std::unordered_map<std::int64_t, Finish> gardenAccents() {
    return {{0x634333, Finish::maple},    {0x593520, Finish::maple}, {0xD5AE56, Finish::brass},
            {0x464B58, Finish::aluminum}, {0x325258, Finish::glaze}, {0xFFD990, Finish::glass}};
}

inline Model gardenModel() {
    return Model(Finish::enamel, gardenAccents());
}

}  // namespace qv

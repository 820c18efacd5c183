#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv::snapshot {

// One sample street record per structure, named by its case name ("bridge", "crossing", …),
// with an uneven roofline and a mid-range rise (a narrower river, so that its bank has trees);
// the crossing shows the exhibit and the track bends. The snapshot tool draws them and the street
// benchmark builds them.
inline std::optional<StreetscapeFit> streetSample(std::string_view caseName) {
    using S = StreetscapeFit::Structure;
    struct Sample {
        std::string_view name;
        S structure;
        std::int64_t paint;
        double rise = 0.6;
    };
    static constexpr Sample samples[] = {
        {"bridge", S::bridge, 0x8C3B2E},
        {"arch", S::arch, 0xC8463C},
        {"terrace", S::terrace, 0x6FB7C8},
        {"crossing", S::crossing, 0xE08A2E},
        {"telescope", S::telescope, 0x3C6E8F},
        {"veranda", S::veranda, 0x9C5B3B},
        {"lane", S::lane, 0xD0703A},
        {"railSignal", S::railSignal, 0xC23B32},
        {"river", S::river, 0x4E7F9E, 0.35},
        {"track", S::track, 0xB8412F},
        {"stairs", S::stairs, 0x7A8C5E},
        {"storefront", S::storefront, 0x2F6D8A},
        {"sunsetSkyline", S::sunsetSkyline, 0xE0784A},
    };
    for (const Sample& s : samples) {
        if (s.name != caseName) continue;
        return StreetscapeFit(s.structure, {{0.2, 0.15}, {0.6, 0.7}}, s.paint,
                              {34, 12, 50, 22, 64, 8, 40, 28},
                              s.structure == S::crossing ? std::optional(true) : std::nullopt,
                              s.rise, s.structure == S::track ? std::optional(0.4) : std::nullopt);
    }
    return std::nullopt;
}

}  // namespace qv::snapshot

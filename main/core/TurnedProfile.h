#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/json/Coding.h"

namespace qv {

// The outline of an object turned about an upright axis (a bottle, a vase, a jar): the full
// width in pixels at 33 heights, bottom first, and the colours of the 32 bands between them,
// read from an upright, mirror-symmetric cut-out of width × height pixels. Small enough to travel
// in a gift file, which is why readers test `valid()` before using one. The turned object
// (main/keepsakes/objects/TurnedObject.h) reads it from a cut-out and builds its model.
struct TurnedProfile {
    static constexpr std::size_t radiusCount = 33;
    static constexpr std::size_t colorCount = 32;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::int64_t> radii;   // 33 entries, bottom first
    std::vector<std::int64_t> colors;  // 32 entries 0xRRGGBB, bottom band first

    // Width 14...192, height 48...192, width < height < 5 × width, 33 radii in 1...width and 32
    // colours in 0...0xFFFFFF.
    bool valid() const;

    // {"width", "height", "radii", "colors"}; all four keys are required, the invariants are
    // not checked.
    void encode(json::ObjectWriter& out) const;
    static TurnedProfile decode(const json::ObjectReader& in);

    friend bool operator==(const TurnedProfile&, const TurnedProfile&) = default;
};

}  // namespace qv

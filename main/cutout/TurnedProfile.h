#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

struct SubjectPixels;

// The outline of an object turned about an upright axis (a bottle, a vase, a jar): the full
// width in pixels at 33 heights, bottom first, and the colours of the 32 bands between them,
// read from an upright, mirror-symmetric cut-out of width × height pixels. Small enough to
// travel in a gift file, which is why readers test `valid()` before using one.
struct TurnedProfile {
    static constexpr std::size_t radiusCount = 33;
    static constexpr std::size_t colorCount = 32;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::int64_t> radii;   // 33 entries, bottom first
    std::vector<std::int64_t> colors;  // 32 entries 0xRRGGBB, bottom band first

    // The profile of an upright, mirror-symmetric cut-out without form or of form `bottles`:
    // one unbroken, centred opaque run on each of the 33 scanned rows, a base wider than half
    // the picture and a neck narrower than two thirds of it. Nothing for any other cut-out.
    static std::optional<TurnedProfile> of(const SubjectPixels& pixels);

    // Width 14...192, height 48...192, width < height < 5 × width, 33 radii in 1...width and 32
    // colours in 0...0xFFFFFF.
    bool valid() const;

    // A closed solid of revolution of 32 coloured bands, twice the pixel size; nothing when the
    // profile is not valid.
    std::shared_ptr<scene::Node> model() const;

    // The recipe text the model is compiled from (64 lines: a paint and a "turn" per band).
    std::string recipe() const;

    // {"width", "height", "radii", "colors"}; all four keys are required, the invariants are
    // not checked.
    void encode(json::ObjectWriter& out) const;
    static TurnedProfile decode(const json::ObjectReader& in);

    friend bool operator==(const TurnedProfile&, const TurnedProfile&) = default;
};

}  // namespace qv

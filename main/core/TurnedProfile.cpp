/*
 * Checks a turned outline and moves it to and from JSON. decode() accepts whatever numbers the
 * fields hold, so valid() has to run before radii or colours are indexed by their fixed counts.
 */
#include "main/core/TurnedProfile.h"

namespace qv {

bool TurnedProfile::valid() const {
    if (width < 14 || width > 192 || height < 48 || height > 192) return false;
    // The range test above keeps 5 * width small. Equal sides fail, and width 14 allows heights up
    // to 69.
    if (!(width < height && height < 5 * width)) return false;
    if (radii.size() != radiusCount || colors.size() != colorCount) return false;
    for (const auto r : radii)
        if (r < 1 || r > width) return false;
    for (const auto c : colors)
        if (c < 0 || c >= 0x1000000) return false;
    return true;
}

void TurnedProfile::encode(json::ObjectWriter& out) const {
    out.field("width", width);
    out.field("height", height);
    out.field("radii", radii);
    out.field("colors", colors);
}

TurnedProfile TurnedProfile::decode(const json::ObjectReader& in) {
    TurnedProfile p;
    p.width = in.field<std::int64_t>("width");
    p.height = in.field<std::int64_t>("height");
    p.radii = in.field<std::vector<std::int64_t>>("radii");
    p.colors = in.field<std::vector<std::int64_t>>("colors");
    return p;
}

}  // namespace qv

/*
 * Stores a trail's bounds and incline as given and carries them to and from JSON, leaving validity
 * to a separate test.
 */
#include "main/keepsakes/dioramas/garden/TrailFit.h"

#include <cmath>

namespace qv {

TrailFit::TrailFit(geo::Rect bounds, double incline) : bounds_(bounds), incline_(incline) {}

std::string TrailFit::title() const {
    return "Park trail";
}

bool TrailFit::valid() const {
    // Both ends pass, since detect clamps to them: slope 8 at aspect ratio 0.5 gives -8 / 6,
    // stored as -1.
    return std::abs(incline_) <= 1;
}

void TrailFit::encode(json::ObjectWriter& out) const {
    out.field("bounds", bounds_);
    out.field("incline", incline_);
}

TrailFit TrailFit::decode(const json::ObjectReader& in) {
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto incline = in.field<double>("incline");
    return {bounds, incline};
}

}  // namespace qv

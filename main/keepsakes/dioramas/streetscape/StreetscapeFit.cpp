/*
 * Holds a street record's checks, its JSON form and the averaging of sampled colours. The
 * constructor stores its arguments unchecked, so a record that breaks the rules can exist until
 * valid() is asked. decode() relies on this: it builds the record first, then tests it as a whole,
 * while encode() writes the fields without testing them.
 */
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

StreetscapeFit::StreetscapeFit(Structure structure, geo::Rect bounds, std::int64_t paint,
                               std::vector<std::int64_t> skyline, std::optional<bool> hasExhibit,
                               std::optional<double> rise, std::optional<double> bend)
    : structure_(structure),
      bounds_(bounds),
      paint_(paint),
      skyline_(std::move(skyline)),
      hasExhibit_(hasExhibit),
      rise_(rise),
      bend_(bend) {}

std::string StreetscapeFit::title() const {
    return std::string(json::rawValueOf(structure_).value_or(""));
}

bool StreetscapeFit::valid() const {
    // Every range is written so that NaN fails it.
    if (!bounds_.isFinite()) return false;
    // The least width also keeps telescope()'s height-over-width division away from zero; its
    // largest result is 1 / 0.04 = 25.
    if (!(bounds_.size.width >= 0.04 && bounds_.size.height >= 0.04)) return false;
    if (!geo::Rect{{0, 0}, {1, 1}}.contains(bounds_)) return false;
    if (!(paint_ >= 0 && paint_ <= 0xFFFFFF)) return false;
    // sunsetCity() centres its towers on index 3.5, which suits exactly eight bands.
    if (skyline_.size() != 8) return false;
    for (std::int64_t band : skyline_) {
        if (!(band >= 0 && band <= 80)) return false;
    }
    if (hasExhibit_ && structure_ != Structure::crossing) return false;
    if (rise_ && !(*rise_ >= 0.04 && *rise_ <= 4)) return false;
    if (bend_ && !(structure_ == Structure::track && std::abs(*bend_) <= 1)) return false;
    return true;
}

void StreetscapeFit::encode(json::ObjectWriter& out) const {
    out.field("structure", structure_);
    out.field("bounds", bounds_);
    out.field("paint", paint_);
    out.field("skyline", skyline_);
    out.optionalField("hasExhibit", hasExhibit_);
    out.optionalField("rise", rise_);
    out.optionalField("bend", bend_);
}

StreetscapeFit StreetscapeFit::decode(const json::ObjectReader& in) {
    // One statement per key: the keys are read in field order and the first failure ends it.
    const auto structure = in.field<Structure>("structure");
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto paint = in.field<std::int64_t>("paint");
    auto skyline = in.field<std::vector<std::int64_t>>("skyline");
    const auto hasExhibit = in.optionalField<bool>("hasExhibit");
    const auto rise = in.optionalField<double>("rise");
    const auto bend = in.optionalField<double>("bend");
    StreetscapeFit fit(structure, bounds, paint, std::move(skyline), hasExhibit, rise, bend);
    // The error is reported at "structure" whichever field broke a rule.
    if (!fit.valid()) throw in.corrupted("structure", "Invalid streetscape measurements");
    return fit;
}

std::int64_t StreetscapeFit::color(std::span<const Sample> samples) {
    std::int64_t sum[3] = {0, 0, 0};
    for (const Sample& s : samples) {
        for (int c = 0; c < 3; ++c) sum[c] += s[c];
    }
    // Counting an empty list as one avoids dividing by zero and gives 0, black.
    const auto n = std::int64_t(std::max<std::size_t>(samples.size(), 1));
    // Samples {10, 20, 30} and {13, 21, 30} sum to 23, 41 and 60, which truncate to 11, 20 and 30
    // and pack as 0x0B141E.
    return (sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n);
}

}  // namespace qv

/*
 * Holds the record's construction, its validity test and its JSON form. The constructor stores
 * whatever it is given, and decode() passes the parsed fields straight to it, so a record may
 * exist in an invalid state. Callers therefore have to ask valid() before relying on the ranges or
 * on the match between kind, profile and boats.
 */
#include "main/keepsakes/dioramas/vista/VistaFit.h"

#include <algorithm>
#include <utility>

#include "main/keepsakes/dioramas/FitRanges.h"

namespace qv {

VistaFit::VistaFit(Kind kind, geo::Rect bounds, std::int64_t paint,
                   std::vector<std::int64_t> profile, std::optional<std::vector<geo::Point>> boats)
    : kind_(kind),
      bounds_(bounds),
      paint_(paint),
      profile_(std::move(profile)),
      boats_(std::move(boats)) {}

std::string VistaFit::title() const {
    // A kind without an entry in the raw-value table gives an empty title.
    return std::string(json::rawValueOf(kind_).value_or(""));
}

bool VistaFit::valid() const {
    if (kind_ == Kind::harbor) {
        if (!boats_ || boats_->size() < 2 || boats_->size() > 4) return false;
        if (!std::all_of(boats_->begin(), boats_->end(),
                         [&](geo::Point boat) { return bounds_.contains(boat); }))
            return false;
    } else if (boats_) {
        return false;  // an empty list counts as present
    }
    // Asking for >= and negating the whole makes a NaN side fail; a plain < test would let it
    // through.
    if (!(bounds_.width() >= 0.04 && bounds_.height() >= 0.04)) return false;
    if (!geo::Rect{{0, 0}, {1, 1}}.contains(bounds_)) return false;
    if (!fits::isColor(paint_)) return false;
    const bool profiled = kind_ == Kind::deck || kind_ == Kind::pond || kind_ == Kind::harbor ||
                          kind_ == Kind::reflectingPool;
    if (profile_.size() != (profiled ? 8u : 0u)) return false;
    // The cast turns a negative value into a huge unsigned one, so a single comparison rejects
    // both -1 and 81.
    return std::all_of(profile_.begin(), profile_.end(),
                       [](std::int64_t v) { return static_cast<std::uint64_t>(v) <= 80; });
}

void VistaFit::encode(json::ObjectWriter& out) const {
    out.field("kind", kind_);
    out.field("bounds", bounds_);
    out.field("paint", paint_);
    out.field("profile", profile_);
    out.optionalField("boats", boats_);
}

VistaFit VistaFit::decode(const json::ObjectReader& in) {
    // One statement per key: the keys are read in field order and the first failure ends it.
    const auto kind = in.field<Kind>("kind");
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto paint = in.field<std::int64_t>("paint");
    auto profile = in.field<std::vector<std::int64_t>>("profile");
    auto boats = in.optionalField<std::vector<geo::Point>>("boats");
    return {kind, bounds, paint, std::move(profile), std::move(boats)};
}

}  // namespace qv

/*
 * Holds a gate's measurements and carries them to and from keyed JSON. Neither the constructor nor
 * decoding checks or clamps a value, so a caller runs the range test before relying on a record,
 * as the dark-gate search does before returning one.
 */
#include "main/keepsakes/dioramas/garden/GateFit.h"

#include "main/keepsakes/dioramas/FitRanges.h"

namespace qv {

GateFit::GateFit(geo::Rect bounds, double spacing, double diameter, double pitch, double thickness,
                 double height, std::int64_t paint, std::optional<bool> wood,
                 std::optional<bool> medallions)
    : bounds_(bounds),
      spacing_(spacing),
      diameter_(diameter),
      pitch_(pitch),
      thickness_(thickness),
      height_(height),
      paint_(paint),
      wood_(wood),
      medallions_(medallions) {}

std::string GateFit::title() const {
    return "Torii gate";
}

bool GateFit::valid() const {
    using fits::within;
    // The ratio test tightens the pitch floor for thick beams: at thickness 0.08 the pitch must
    // exceed 0.128, while below about 0.056 the 0.09 floor decides.
    return fits::isUnitRegion(bounds_) && within(spacing_, 0.42, 0.8) &&
           within(diameter_, 0.025, 0.12) && within(pitch_, 0.09, 0.23) &&
           within(thickness_, 0.02, 0.09) && pitch_ > 1.6 * thickness_ &&
           within(height_, 0.55, 1.2) && fits::isColor(paint_);
}

void GateFit::encode(json::ObjectWriter& out) const {
    out.field("bounds", bounds_);
    out.field("spacing", spacing_);
    out.field("diameter", diameter_);
    out.field("pitch", pitch_);
    out.field("thickness", thickness_);
    out.field("height", height_);
    out.field("paint", paint_);
    // Empty and false differ under the defaulted equality, so an unset flag must not be written as
    // false.
    out.optionalField("wood", wood_);
    out.optionalField("medallions", medallions_);
}

GateFit GateFit::decode(const json::ObjectReader& in) {
    // One statement per key: the keys are read in field order and the first failure ends it.
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto spacing = in.field<double>("spacing");
    const auto diameter = in.field<double>("diameter");
    const auto pitch = in.field<double>("pitch");
    const auto thickness = in.field<double>("thickness");
    const auto height = in.field<double>("height");
    const auto paint = in.field<std::int64_t>("paint");
    const auto wood = in.optionalField<bool>("wood");
    const auto medallions = in.optionalField<bool>("medallions");
    // Arguments go by position, and five neighbouring doubles would swap without a compile error,
    // so keep the constructor's order.
    return {bounds, spacing, diameter, pitch, thickness, height, paint, wood, medallions};
}

}  // namespace qv

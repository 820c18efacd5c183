/*
 * Carries a prop record to and from keyed JSON and tests its ranges; construction checks nothing,
 * so model() calls valid() before it builds any part.
 */
#include "main/keepsakes/dioramas/vista/PropFit.h"

#include "main/keepsakes/dioramas/FitRanges.h"

namespace qv {

PropFit::PropFit(Shape shape, geo::Rect bounds, std::int64_t paint, std::int64_t trim,
                 double proportion, std::optional<double> heightToWidth)
    : shape_(shape),
      bounds_(bounds),
      paint_(paint),
      trim_(trim),
      proportion_(proportion),
      heightToWidth_(heightToWidth) {}

std::string PropFit::title() const {
    // A shape absent from the shapes table gives an empty title.
    return std::string(json::rawValueOf(shape_).value_or(""));
}

bool PropFit::valid() const {
    // The builders' formulas lean on these ranges: in spheres(), proportion 0.1 gives R2 = 0.258,
    // so the root's argument stays positive (0.452 − 0.3025) even at the largest d, 0.55.
    return fits::isColor(paint_) && fits::isColor(trim_) && fits::within(proportion_, 0.1, 1) &&
           fits::absentOrWithin(heightToWidth_, 0.2, 2.5) && fits::isUnitRegion(bounds_);
}

void PropFit::encode(json::ObjectWriter& out) const {
    // Keys must match those in decode(), or stored records stop loading.
    out.field("shape", shape_);
    out.field("bounds", bounds_);
    out.field("paint", paint_);
    out.field("trim", trim_);
    out.field("proportion", proportion_);
    out.optionalField("heightToWidth", heightToWidth_);
}

PropFit PropFit::decode(const json::ObjectReader& in) {
    // One statement per key: the keys are read in field order and the first failure ends it.
    const auto shape = in.field<Shape>("shape");
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto paint = in.field<std::int64_t>("paint");
    const auto trim = in.field<std::int64_t>("trim");
    const auto proportion = in.field<double>("proportion");
    const auto heightToWidth = in.optionalField<double>("heightToWidth");
    return {shape, bounds, paint, trim, proportion, heightToWidth};
}

}  // namespace qv

/*
 * Keeps a memento record as four plain values: construction and decoding store whatever they are
 * given, encoding writes the same four keys back, and the range test is a separate step that
 * neither of them runs.
 */
#include "main/keepsakes/dioramas/garden/MementoFit.h"

#include "main/keepsakes/dioramas/FitRanges.h"

namespace qv {

MementoFit::MementoFit(Kind kind, geo::Rect bounds, double aspect, std::int64_t accent)
    : kind_(kind), bounds_(bounds), aspect_(aspect), accent_(accent) {}

std::string_view MementoFit::title(Kind kind) {
    switch (kind) {
        case Kind::cans:
            return "Silver cans";
        case Kind::tag:
            return "Shopping tag";
        case Kind::menu:
            return "Dinner menu";
        case Kind::plush:
            return "Blossom plush";
        case Kind::statue:
            return "Crested sculpture";
        case Kind::lamp:
            return "Stained-glass lamp";
    }
    // Reached only by a Kind value outside the six enumerators, such as one made by a cast. The
    // switch has no default, so a compiler can warn when a new kind is added without a title.
    return "";
}

std::string MementoFit::title() const {
    return std::string(title(kind_));
}

bool MementoFit::valid() const {
    return fits::isUnitRegion(bounds_) && fits::within(aspect_, 0.5, 3) && fits::isColor(accent_);
}

void MementoFit::encode(json::ObjectWriter& out) const {
    out.field("kind", kind_);
    out.field("bounds", bounds_);
    out.field("aspect", aspect_);
    out.field("accent", accent_);
}

MementoFit MementoFit::decode(const json::ObjectReader& in) {
    // One statement per key: the keys are read in field order and the first failure ends it.
    const auto kind = in.field<Kind>("kind");
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto aspect = in.field<double>("aspect");
    const auto accent = in.field<std::int64_t>("accent");
    return {kind, bounds, aspect, accent};
}

}  // namespace qv

/*
 * Writes the measured look of a charm's photo to JSON and reads it back: four required byte values
 * and a detail that may be missing.
 */
#include "main/core/CharmValues.h"

namespace qv::charm {

void Appearance::encode(json::ObjectWriter& out) const {
    out.field("light", light);
    out.field("saturation", saturation);
    out.field("balance", balance);
    out.field("sky", sky);
    out.optionalField("detail", detail);
}

Appearance Appearance::decode(const json::ObjectReader& in) {
    Appearance a;
    a.light = in.field<uint8_t>("light");
    a.saturation = in.field<uint8_t>("saturation");
    a.balance = in.field<uint8_t>("balance");
    a.sky = in.field<uint8_t>("sky");
    // A missing detail stays empty, so an appearance without one compares equal after a round
    // trip.
    a.detail = in.optionalField<Detail>("detail");
    return a;
}

}  // namespace qv::charm

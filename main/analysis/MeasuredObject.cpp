/*
 * Forwards each operation of a measured object to whichever fit its variant holds, and moves that
 * fit to and from JSON. Writing stores the fit under its case name; reading turns the name into an
 * index, which picks the decoder for the same variant alternative. Case names and alternatives
 * must therefore keep the same order.
 */
#include "main/analysis/MeasuredObject.h"

#include <utility>

namespace qv {

namespace {

// Every alternative is a fit record.
template <class Variant>
struct AllPhotoGeometry;
template <class... Fits>
struct AllPhotoGeometry<std::variant<Fits...>> {
    static constexpr bool value = (PhotoGeometry<Fits> && ...);
};
// Stops the build when a type added to the variant does not meet `PhotoGeometry`.
static_assert(AllPhotoGeometry<MeasuredObject::Record>::value);

// Decodes alternative I from the case's "_0".
template <std::size_t I>
MeasuredObject::Record decodeAlternative(const json::EnumCase& c) {
    using Fit = std::variant_alternative_t<I, MeasuredObject::Record>;
    return MeasuredObject::Record(std::in_place_index<I>, c.value<Fit>());
}

template <std::size_t... I>
MeasuredObject::Record decodeCase(const json::EnumCase& c, std::index_sequence<I...>) {
    using Decoder = MeasuredObject::Record (*)(const json::EnumCase&);
    // One decoder per alternative, in variant order, because the index is known only at run time
    // while `std::in_place_index` needs a constant.
    static constexpr Decoder decoders[] = {&decodeAlternative<I>...};
    return decoders[c.index](c);
}

}  // namespace

std::string MeasuredObject::title() const {
    return std::visit([](const auto& fit) { return fit.title(); }, record_);
}

geo::Rect MeasuredObject::bounds() const {
    return std::visit([](const auto& fit) { return fit.bounds(); }, record_);
}

bool MeasuredObject::valid() const {
    if (!std::visit([](const auto& fit) { return fit.valid(); }, record_)) return false;
    // Reached only after the fit's own test has passed. The negated comparisons also turn away
    // NaN.
    const geo::Rect b = bounds();
    if (!(b.width() > 0) || !(b.height() > 0)) return false;
    return geo::Rect{{0, 0}, {1, 1}}.contains(b);
}

std::shared_ptr<scene::Node> MeasuredObject::model() const {
    return std::visit([](const auto& fit) { return fit.model(); }, record_);
}

void MeasuredObject::encode(json::Writer& out) const {
    std::visit([&](const auto& fit) { out.enumCase(caseName(), fit); }, record_);
}

MeasuredObject MeasuredObject::decode(const json::Reader& in) {
    const json::EnumCase c = in.enumCase(caseNames);
    return MeasuredObject(decodeCase(c, std::make_index_sequence<std::variant_size_v<Record>>{}));
}

}  // namespace qv

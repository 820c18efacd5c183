/*
 * Lets one value stand for a fit of any family: title, bounds, model and encoding are forwarded by
 * std::visit to whichever record the variant holds, and validity adds a shared bounds test to the
 * record's own. Decoding runs the other way, from case name to index to variant alternative, so
 * the names and the alternatives must keep the same order. Matching runs detectors from a table
 * over a survey and wraps the record found. A theme on the survey selects one family or none;
 * without one, families are tried in turn.
 */
#include "main/keepsakes/dioramas/measured/MeasuredObject.h"

#include <utility>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/dioramas/measured/MeasuredObjectDetail.h"
#include "main/survey/SceneSurvey.h"

namespace qv {

namespace {

// Every alternative is a fit record.
template <class Variant>
struct AllPhotoGeometry;
// Unpacks the variant so the fold can test each alternative. The primary template stays undefined,
// so passing anything but a std::variant fails to compile.
template <class... Fits>
struct AllPhotoGeometry<std::variant<Fits...>> {
    static constexpr bool value = (PhotoGeometry<Fits> && ...);
};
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
    // One function pointer per alternative, in variant order, turns the run-time index into a
    // compile-time one: "memento" is at index 8, so decodeAlternative<8> runs and yields a
    // MementoFit. The array is indexed directly, so c.index must be a position in caseNames.
    static constexpr Decoder decoders[] = {&decodeAlternative<I>...};
    return decoders[c.index](c);
}

template <class Fit>
std::optional<MeasuredObject> wrapped(std::optional<Fit> fit) {
    if (!fit) return std::nullopt;
    return MeasuredObject(std::move(*fit));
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
    const geo::Rect b = bounds();
    // Written as !(size > 0) so that a NaN size fails too; size <= 0 is false for NaN and would
    // let it pass.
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

std::optional<MeasuredObject> MeasuredObject::match(const SceneSurvey& survey, int streetStart) {
    return detail::match(survey, streetStart, detail::SurveyDetectors::families());
}

namespace detail {

const SurveyDetectors& SurveyDetectors::families() {
    static const SurveyDetectors detectors{
        .garden = GardenFit::detect,
        .street = StreetscapeFit::detect,
        .landscape = StreetscapeFit::landscape,
        .prop = PropFit::detect,
        .meal = MealFit::detect,
        .takeout = TakeoutFit::detect,
        .platter = PlatterFit::detect,
        .memento = MementoFit::detect,
        .vista = VistaFit::detect,
        .trail = TrailFit::detect,
    };
    return detectors;
}

std::optional<MeasuredObject> match(const SceneSurvey& survey, int streetStart,
                                    const SurveyDetectors& detectors) {
    using Kind = charm::Kind;
    if (!survey.kind) {
        // A trail is looked for even among animals; nothing else is.
        if (auto trail = detectors.trail(survey)) return MeasuredObject(std::move(*trail));
        if (SubjectLifter::indicatesWildlife(survey.scores)) return std::nullopt;
        if (auto street = detectors.landscape(survey, streetStart))
            return MeasuredObject(std::move(*street));
        // Each detector from here on runs only if those before it found nothing, so a survey that
        // satisfies both takeout and memento becomes a takeout.
        if (auto takeout = detectors.takeout(survey)) return MeasuredObject(std::move(*takeout));
        if (auto platter = detectors.platter(survey)) return MeasuredObject(std::move(*platter));
        if (auto memento = detectors.memento(survey)) return MeasuredObject(std::move(*memento));
        return wrapped(detectors.vista(survey));
    }
    // With a theme, an empty result is final: when the meal detector finds nothing for sushi, no
    // other family is tried, not even the trail.
    switch (*survey.kind) {
        case Kind::fan:
        case Kind::parasol:
            return wrapped(detectors.garden(survey));
        case Kind::skyline:
        case Kind::sunset:
            return wrapped(detectors.street(survey));
        case Kind::balloons:
        case Kind::cableCar:
        case Kind::lantern:
        case Kind::palette:
            return wrapped(detectors.prop(survey));
        case Kind::sushi:
        case Kind::grill:
        case Kind::roe:
            return wrapped(detectors.meal(survey));
        case Kind::gate:
        case Kind::sailboat:
        case Kind::cone:
        case Kind::tea:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace detail

}  // namespace qv

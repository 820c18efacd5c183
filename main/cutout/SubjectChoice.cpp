/*
 * Gives access to a choice's payload and converts the choice to and from JSON. Both directions
 * rely on the variant's alternatives, the Case enumerators and the name table sharing one order,
 * because an index into one is used for the others; a new case has to take the same position in
 * all three.
 */
#include "main/cutout/SubjectChoice.h"

namespace qv {

namespace {
// In the order of SubjectChoice::Case.
constexpr std::string_view caseNames[] = {"automatic", "subject", "crop", "frame"};
}  // namespace

std::optional<geo::Point> SubjectChoice::point() const {
    if (auto* s = std::get_if<Subject>(&value_)) return s->point;
    return std::nullopt;
}

std::optional<geo::Rect> SubjectChoice::rect() const {
    if (auto* c = std::get_if<Crop>(&value_)) return c->rect;
    return std::nullopt;
}

void SubjectChoice::encode(json::Writer& out) const {
    // The variant index selects the name directly, so reordering the table would silently change
    // what is written.
    const std::string_view name = caseNames[value_.index()];
    switch (kind()) {
        case Case::subject:
            out.enumCase(name, std::get<Subject>(value_).point);
            break;
        case Case::crop:
            out.enumCase(name, std::get<Crop>(value_).rect);
            break;
        case Case::automatic:
        case Case::frame:
            out.enumCase(name);
            break;
    }
}

// Coordinates are taken as read, without a range check here; select() and choose() deal with
// values outside the photo.
SubjectChoice SubjectChoice::decode(const json::Reader& in) {
    const json::EnumCase c = in.enumCase(caseNames);
    switch (static_cast<Case>(c.index)) {
        case Case::automatic:
            return automatic();
        case Case::subject:
            return subject(c.value<geo::Point>());
        case Case::crop:
            return crop(c.value<geo::Rect>());
        case Case::frame:
            break;
    }
    return frame();
}

}  // namespace qv

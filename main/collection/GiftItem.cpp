/*
 * Gives gift items their titles, validity test and JSON form, choosing by the kind of payload
 * held. A GiftItem wraps one of five payload types in a variant. title() and passesWriteTest()
 * visit it with an overload per type, so a new type without one doesn't compile. encode() and
 * decode() meet through caseNames, whose order has to agree with the variant and with Case. The
 * built-in keepsakes also have fixed outlines, held as integer tables and turned into points on
 * request.
 */
#include "main/collection/GiftItem.h"
#include "main/keepsakes/charms/SceneCharm.h"

namespace qv {

namespace {

// Coordinates in the tables run from 106 to 626, well within 16 bits; points() widens them to
// double.
struct OutlinePoint {
    std::int16_t x, y;
};

// Measured on the demo photos' models by `demo-photos --crops`, in the units of Photo::crop.
constexpr OutlinePoint kLantern[] = {
    {423, 537}, {329, 501}, {347, 434}, {315, 383}, {366, 375}, {356, 287},
    {304, 267}, {426, 214}, {460, 152}, {500, 205}, {615, 242}, {554, 291},
    {563, 382}, {623, 402}, {582, 447}, {601, 522}, {458, 477},
};
constexpr OutlinePoint kPagoda[] = {
    {555, 574}, {280, 554}, {347, 475}, {249, 446}, {359, 443}, {323, 342},
    {371, 268}, {294, 223}, {385, 235}, {446, 198}, {460, 106}, {483, 216},
    {568, 248}, {565, 414}, {626, 453}, {565, 472}, {620, 534},
};
constexpr OutlinePoint kGundam[] = {
    {423, 544}, {400, 523}, {411, 381}, {417, 369}, {396, 310}, {387, 311}, {389, 374},
    {381, 403}, {361, 408}, {349, 375}, {366, 264}, {351, 214}, {398, 216}, {405, 233},
    {435, 231}, {421, 193}, {469, 159}, {503, 191}, {488, 232}, {565, 213}, {555, 264},
    {559, 307}, {578, 365}, {575, 397}, {551, 402}, {537, 375}, {529, 310}, {518, 322},
    {512, 414}, {519, 432}, {519, 503}, {526, 538}, {487, 540}, {462, 542},
};

// Taking the array by reference lets N be deduced, so a table can gain or lose points without a
// count to update.
template <std::size_t N>
std::vector<geo::Point> points(const OutlinePoint (&list)[N]) {
    std::vector<geo::Point> out;
    out.reserve(N);
    for (const OutlinePoint& p : list) out.push_back({double(p.x), double(p.y)});
    return out;
}

}  // namespace

std::string_view title(Keepsake keepsake) {
    switch (keepsake) {
        case Keepsake::lantern:
            return "Garden lantern";
        case Keepsake::pagoda:
            return "Kyoto pagoda";
        case Keepsake::gundam:
            return "Gundam";
    }
    // Reached just for a value that is none of the enumerators, which gets an empty title.
    return {};
}

std::vector<geo::Point> outline(Keepsake keepsake) {
    switch (keepsake) {
        case Keepsake::lantern:
            return points(kLantern);
        case Keepsake::pagoda:
            return points(kPagoda);
        case Keepsake::gundam:
            return points(kGundam);
    }
    return {};
}

std::string GiftItem::title() const {
    struct Titles {
        // The qualification is needed: inside this member function a plain title would find
        // GiftItem::title() and hide the free function.
        std::string operator()(Keepsake k) const { return std::string(qv::title(k)); }
        std::string operator()(const SubjectPixels& p) const {
            return p.form == SubjectPixels::Form::postcard ? "Collectible postcard"
                                                           : "Personal miniature";
        }
        // Same words as for a subject that isn't a postcard, so a title doesn't tell the kinds
        // apart; kind() does.
        std::string operator()(const TurnedProfile&) const { return "Personal miniature"; }
        std::string operator()(const SceneCharm& c) const { return c.title(); }
        std::string operator()(const MeasuredObject& m) const { return m.title(); }
    };
    return std::visit(Titles{}, value_);
}

bool GiftItem::passesWriteTest() const {
    // Keepsakes and charms pass without a check, while the other three types answer for their own
    // data.
    struct Tests {
        bool operator()(Keepsake) const { return true; }
        bool operator()(const SubjectPixels& p) const { return p.validShape(); }
        bool operator()(const TurnedProfile& p) const { return p.valid(); }
        bool operator()(const SceneCharm&) const { return true; }
        bool operator()(const MeasuredObject& m) const { return m.valid(); }
    };
    return std::visit(Tests{}, value_);
}

void GiftItem::encode(json::Writer& out) const {
    // index() is the position of the held alternative and picks its name. Reordering the variant
    // without caseNames would write items under another case's name.
    std::visit([&](const auto& payload) { out.enumCase(caseNames[value_.index()], payload); },
               value_);
}

GiftItem GiftItem::decode(const json::Reader& in) {
    const json::EnumCase c = in.enumCase(caseNames);
    // The matched name's position is taken as a Case value, so Case must count from 0 in the order
    // of caseNames.
    switch (static_cast<Case>(c.index)) {
        case Case::prepared:
            return GiftItem(c.value<Keepsake>());
        case Case::subject:
            return GiftItem(c.value<SubjectPixels>());
        case Case::profile:
            return GiftItem(c.value<TurnedProfile>());
        case Case::charm:
            return GiftItem(c.value<SceneCharm>());
        case Case::fitted:
            break;
    }
    // The fitted case leaves the switch and is read here, which gives the function a return after
    // the switch.
    return GiftItem(c.value<MeasuredObject>());
}

}  // namespace qv

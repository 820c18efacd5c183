#include "main/collection/GiftItem.h"

namespace qv {

namespace {

struct OutlinePoint {
    std::int16_t x, y;
};

constexpr OutlinePoint kLantern[] = {
    {284, 300}, {288, 283}, {286, 278}, {294, 275}, {294, 263}, {281, 257},
    {288, 250}, {300, 246}, {305, 237}, {310, 246}, {323, 250}, {330, 257},
    {316, 263}, {316, 275}, {324, 278}, {322, 284}, {326, 300},
};
constexpr OutlinePoint kPagoda[] = {
    {372, 253}, {372, 234}, {350, 223}, {377, 219}, {378, 204}, {349, 192},
    {383, 182}, {395, 167}, {398, 119}, {402, 167}, {416, 181}, {445, 192},
    {420, 204}, {420, 218}, {445, 222}, {419, 235}, {417, 246},
};
constexpr OutlinePoint kGundam[] = {
    {125, 893}, {116, 728}, {140, 634}, {108, 573}, {141, 462}, {131, 433}, {83, 441},
    {65, 391},  {82, 366},  {82, 301},  {102, 248}, {119, 246}, {143, 282}, {128, 303},
    {131, 371}, {175, 379}, {187, 362}, {177, 314}, {200, 321}, {211, 302}, {238, 311},
    {257, 359}, {249, 375}, {350, 348}, {370, 418}, {347, 439}, {386, 576}, {355, 613},
    {309, 579}, {313, 683}, {352, 893}, {256, 893}, {218, 640}, {184, 893},
};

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
        std::string operator()(Keepsake k) const { return std::string(qv::title(k)); }
        std::string operator()(const SubjectPixels& p) const {
            return p.form == SubjectPixels::Form::postcard ? "Collectible postcard"
                                                           : "Personal miniature";
        }
        std::string operator()(const TurnedProfile&) const { return "Personal miniature"; }
        std::string operator()(const SceneCharm& c) const { return c.title(); }
        std::string operator()(const MeasuredObject& m) const { return m.title(); }
    };
    return std::visit(Titles{}, value_);
}

bool GiftItem::passesWriteTest() const {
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
    std::visit([&](const auto& payload) { out.enumCase(caseNames[value_.index()], payload); },
               value_);
}

GiftItem GiftItem::decode(const json::Reader& in) {
    const json::EnumCase c = in.enumCase(caseNames);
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
    return GiftItem(c.value<MeasuredObject>());
}

}  // namespace qv

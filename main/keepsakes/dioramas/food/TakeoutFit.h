#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

// The measured record of a takeout pair side by side: where it lies in the photo, the share of
// the width its first half takes and the second half's colour. Travels in analysis records and
// gift files; decoding checks no ranges.
class TakeoutFit {
public:
    enum class Kind { coffee, roe, fries };

    // Each kind's raw value (its case name), which is its JSON form.
    static constexpr std::array<json::RawCase<Kind, std::string_view>, 3> kinds{{
        {Kind::coffee, "coffee"},
        {Kind::roe, "roe"},
        {Kind::fries, "fries"},
    }};

    TakeoutFit(Kind kind, geo::Rect bounds, double split, std::int64_t accent);

    Kind kind() const { return kind_; }
    geo::Rect bounds() const { return bounds_; }
    double split() const { return split_; }
    std::int64_t accent() const { return accent_; }

    // "Coffee for two", "Salmon roe and uni" or "Fries and croquette".
    std::string title() const;
    // Bounds of positive size inside the unit square, 0.25 ≤ split ≤ 0.75 and an accent
    // 0…0xFFFFFF. NaN fails.
    bool valid() const;
    // The pair on the table (TakeoutModel.cpp), a root named with the title. Built for every
    // record, valid or not.
    std::shared_ptr<scene::Node> model() const;

    // {"kind", "bounds" [[x, y], [w, h]], "split", "accent"}, every key required; an unknown
    // kind is data corrupted.
    void encode(json::ObjectWriter& out) const;
    static TakeoutFit decode(const json::ObjectReader& in);

    // The pair the scores name, measured from two colour patches of the survey, or nothing.
    // Reads the scores, the aspect ratio and the colours only.
    static std::optional<TakeoutFit> detect(const SceneSurvey& survey);

    friend bool operator==(const TakeoutFit&, const TakeoutFit&) = default;

private:
    Kind kind_;
    geo::Rect bounds_;
    double split_;
    std::int64_t accent_;
};

static_assert(PhotoGeometry<TakeoutFit>);

constexpr const auto& jsonRawValues(std::type_identity<TakeoutFit::Kind>) {
    return TakeoutFit::kinds;
}

}  // namespace qv

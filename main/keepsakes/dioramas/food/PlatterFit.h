#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

// The measured record of a prepared-food scene on a table: where it lies in the photo, an
// accent colour, the region's height-to-width ratio in photo pixels and, for pan-fried buns,
// the six bun colours. Travels in analysis records and gift files; decoding checks no ranges.
class PlatterFit {
public:
    enum class Kind { pastry, tasting, takoyaki, bowls, buns };

    // Each kind's raw value (its case name), which is its JSON form.
    static constexpr std::array<json::RawCase<Kind, std::string_view>, 5> kinds{{
        {Kind::pastry, "pastry"},
        {Kind::tasting, "tasting"},
        {Kind::takoyaki, "takoyaki"},
        {Kind::bowls, "bowls"},
        {Kind::buns, "buns"},
    }};

    PlatterFit(Kind kind, geo::Rect bounds, std::int64_t accent, double depth,
               std::optional<std::vector<std::int64_t>> bunColors = std::nullopt);

    Kind kind() const { return kind_; }
    geo::Rect bounds() const { return bounds_; }
    std::int64_t accent() const { return accent_; }
    double depth() const { return depth_; }
    const std::optional<std::vector<std::int64_t>>& bunColors() const { return bunColors_; }

    // The kind's title.
    std::string title() const;
    // Exactly six bun colours for buns and none otherwise; bounds of positive size inside the
    // unit square; colours 0…0xFFFFFF; 0.5 ≤ depth ≤ 1. NaN fails.
    bool valid() const;
    // The kind's food on a platter leaning back on a wooden wedge (PlatterModel.cpp): a root
    // named with the title holding the platter, then the stand; no children when invalid.
    std::shared_ptr<scene::Node> model() const;

    // {"kind", "bounds" [[x, y], [w, h]], "accent", "depth", "bunColors"}; "bunColors" is
    // written only when present and an absent or null one decodes as absent. An unknown kind
    // is data corrupted.
    void encode(json::ObjectWriter& out) const;
    static PlatterFit decode(const json::ObjectReader& in);

    // The scene the scores name, measured in the survey's colour patches (buns by a scan of
    // the bright pan and six sampled spots, the only reading that honours `excluded`), or
    // nothing. The theme is not read.
    static std::optional<PlatterFit> detect(const SceneSurvey& survey);

    friend bool operator==(const PlatterFit&, const PlatterFit&) = default;

private:
    Kind kind_;
    geo::Rect bounds_;
    std::int64_t accent_;
    double depth_;
    std::optional<std::vector<std::int64_t>> bunColors_;
};

static_assert(PhotoGeometry<PlatterFit>);

constexpr const auto& jsonRawValues(std::type_identity<PlatterFit::Kind>) {
    return PlatterFit::kinds;
}

}  // namespace qv

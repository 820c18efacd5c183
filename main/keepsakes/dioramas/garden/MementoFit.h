#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

struct SceneSurvey;

// The fitted record of a souvenir photo: which of six souvenirs it shows, where it lies, how
// tall it is for its width and its main colour. Stored as keyed JSON in analysis records and in
// other people's gift files, so a decoded record is untrusted until valid() passes.
class MementoFit {
public:
    enum class Kind { cans, tag, menu, plush, statue, lamp };

    // The raw value of each kind (its case name, the JSON form).
    static constexpr std::array<json::RawCase<Kind, std::string_view>, 6> kinds{{
        {Kind::cans, "cans"},
        {Kind::tag, "tag"},
        {Kind::menu, "menu"},
        {Kind::plush, "plush"},
        {Kind::statue, "statue"},
        {Kind::lamp, "lamp"},
    }};

    // aspect: the souvenir's height over width as seen in the photo; accent: 0xRRGGBB.
    MementoFit(Kind kind, geo::Rect bounds, double aspect, std::int64_t accent);

    Kind kind() const { return kind_; }
    geo::Rect bounds() const { return bounds_; }
    double aspect() const { return aspect_; }
    std::int64_t accent() const { return accent_; }

    // "Silver cans", "Shopping tag", ...; also the name of the model's root.
    static std::string_view title(Kind kind);
    std::string title() const;
    // Bounds of positive size inside the unit square, aspect 0.5...3, accent 0...0xFFFFFF. NaN
    // fails every range.
    bool valid() const;
    // The keepsake, built from any record: callers test valid() first.
    std::shared_ptr<scene::Node> model() const;

    // {"kind" (the raw value), "bounds" [[x, y], [w, h]], "aspect", "accent"}, all required.
    // Decoding tests no validity.
    void encode(json::ObjectWriter& out) const;
    static MementoFit decode(const json::ObjectReader& in);

    // The souvenir the survey's labels name, placed by its colour patches: paper (a tag or a
    // menu), a plush, a statue, two cans or a stained-glass lamp. The first kind whose labels
    // pass decides; nothing when its measurement fails. A returned record is valid.
    static std::optional<MementoFit> detect(const SceneSurvey& survey);

    friend bool operator==(const MementoFit&, const MementoFit&) = default;

private:
    Kind kind_;
    geo::Rect bounds_;
    double aspect_;
    std::int64_t accent_;
};

static_assert(PhotoGeometry<MementoFit>);

constexpr const auto& jsonRawValues(std::type_identity<MementoFit::Kind>) {
    return MementoFit::kinds;
}

}  // namespace qv

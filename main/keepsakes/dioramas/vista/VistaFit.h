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
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

class Model;
struct SceneSurvey;

// The fitted record of a lookout or waterside photo: which of seven vista scenes it shows, where
// the scene's subject lies, its main colour, eight band heights for four of the scenes and the
// boats of the harbor. Stored as keyed JSON in analysis records and in other people's gift
// files, so a decoded record is untrusted until valid() passes.
class VistaFit {
public:
    enum class Kind { deck, path, overlook, pond, harbor, suncatcher, reflectingPool };

    // The raw value of each kind, which is also its title and its JSON form.
    static constexpr std::array<json::RawCase<Kind, std::string_view>, 7> kinds{{
        {Kind::deck, "Harbor observation deck"},
        {Kind::path, "Bamboo walkway"},
        {Kind::overlook, "Hilltop lookout"},
        {Kind::pond, "Pond and boathouses"},
        {Kind::harbor, "Lakeside harbor"},
        {Kind::suncatcher, "Veranda suncatcher"},
        {Kind::reflectingPool, "Forest reflecting pool"},
    }};

    // profile: one value per band of 12 survey columns, left to right; deck and pond on a 0...80
    // scale, harbor and reflectingPool as survey rows; empty for the other kinds. boats: the
    // harbor's two to four boat centres in the photo's unit square; absent for other kinds.
    VistaFit(Kind kind, geo::Rect bounds, std::int64_t paint, std::vector<std::int64_t> profile,
             std::optional<std::vector<geo::Point>> boats = std::nullopt);

    Kind kind() const { return kind_; }
    geo::Rect bounds() const { return bounds_; }
    std::int64_t paint() const { return paint_; }
    const std::vector<std::int64_t>& profile() const { return profile_; }
    const std::optional<std::vector<geo::Point>>& boats() const { return boats_; }

    // The kind's raw value.
    std::string title() const;
    // In this order: 2...4 boats inside the bounds (min edges in, max edges out) for a harbor and
    // none at all for the rest; bounds at least 0.04 on each side inside the unit square; paint
    // 0...0xFFFFFF; eight profile values for deck, pond, harbor and reflectingPool, none for the
    // rest; every value 0...80. NaN fails every range.
    bool valid() const;
    // The scene's diorama; an empty, unnamed node for a record that is not valid.
    std::shared_ptr<scene::Node> model() const;

    // {"kind" (the title), "bounds" [[x, y], [w, h]], "paint", "profile", "boats" [[x, y], ...]};
    // absent boats are left out. Decoding tests no validity.
    void encode(json::ObjectWriter& out) const;
    static VistaFit decode(const json::ObjectReader& in);

    // The vista scene of a survey without a theme: a cascade of label tests picks the scene to
    // look for, then cell tests confirm and measure it; the forest pool when nothing else
    // answers. The record is not tested: a measured harbor may fail valid().
    static std::optional<VistaFit> detect(const SceneSurvey& survey);

    friend bool operator==(const VistaFit&, const VistaFit&) = default;

private:
    Kind kind_;
    geo::Rect bounds_;
    std::int64_t paint_;
    std::vector<std::int64_t> profile_;
    std::optional<std::vector<geo::Point>> boats_;

    // A pond in a forest: a tree line above, a water line and a wide light-blue reflection.
    static std::optional<VistaFit> forestPool(const SceneSurvey& survey);

    // Each adds its scene's parts to the frame's model, after the base slab (and the plate
    // for the first three); one file each.
    void buildPond(Model& model) const;
    void buildWalkway(Model& model) const;
    void buildOverlook(Model& model) const;
    void buildHarbor(Model& model) const;
    void buildSuncatcher(Model& model) const;
    void buildReflectingPool(Model& model) const;
};

static_assert(PhotoGeometry<VistaFit>);

constexpr const auto& jsonRawValues(std::type_identity<VistaFit::Kind>) {
    return VistaFit::kinds;
}

}  // namespace qv

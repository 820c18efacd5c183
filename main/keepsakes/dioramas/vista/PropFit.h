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

class Model;
struct SceneSurvey;

// The fitted record of a themed prop: which of six props a balloon, cable-car, lantern or
// palette photo becomes, where it was measured, two colours and two numbers that shape it.
// Stored as keyed JSON in analysis records and in other people's gift files, so a decoded record
// is untrusted until valid() passes.
class PropFit {
public:
    enum class Shape { spheres, cap, board, tower, veranda, bench };

    // The raw value of each shape, which is also its title and its JSON form.
    static constexpr std::array<json::RawCase<Shape, std::string_view>, 6> shapes{{
        {Shape::spheres, "Light installation"},
        {Shape::cap, "Festival hat"},
        {Shape::board, "Shop sign"},
        {Shape::tower, "Cableway tower"},
        {Shape::veranda, "Timber veranda"},
        {Shape::bench, "Window seat"},
    }};

    // paint and trim are 0xRRGGBB; proportion (0.1...1) is what the shape measures (the amber
    // share, the hat's height over width, ...); heightToWidth is the measured rectangle's ratio
    // in the photo's proportions (0.2...2.5), always set by detection.
    PropFit(Shape shape, geo::Rect bounds, std::int64_t paint, std::int64_t trim, double proportion,
            std::optional<double> heightToWidth = std::nullopt);

    Shape shape() const { return shape_; }
    geo::Rect bounds() const { return bounds_; }
    std::int64_t paint() const { return paint_; }
    std::int64_t trim() const { return trim_; }
    double proportion() const { return proportion_; }
    std::optional<double> heightToWidth() const { return heightToWidth_; }

    // The shape's raw value.
    std::string title() const;
    // Both colours 0...0xFFFFFF, proportion 0.1...1, heightToWidth absent or 0.2...2.5, bounds
    // of positive size inside the unit square. NaN fails every range.
    bool valid() const;
    // The prop's diorama; an empty, unnamed node for a record that is not valid.
    std::shared_ptr<scene::Node> model() const;

    // {"shape" (the title), "bounds" [[x, y], [w, h]], "paint", "trim", "proportion",
    // "heightToWidth"}; an absent heightToWidth is left out. Decoding tests no validity.
    void encode(json::ObjectWriter& out) const;
    static PropFit decode(const json::ObjectReader& in);

    // The prop of a balloons, cableCar, lantern or palette survey, measured by the theme's own
    // cell rules; nothing for any other theme or when the rule finds nothing. Every record it
    // returns is valid.
    static std::optional<PropFit> detect(const SceneSurvey& survey);

    friend bool operator==(const PropFit&, const PropFit&) = default;

private:
    Shape shape_;
    geo::Rect bounds_;
    std::int64_t paint_;
    std::int64_t trim_;
    double proportion_;
    std::optional<double> heightToWidth_;

    // Each adds its prop's parts under the model's node (PropModel.cpp and one file each).
    void spheres(Model& model) const;
    void cap(Model& model) const;
    void board(Model& model) const;
    void tower(Model& model) const;
    void veranda(Model& model) const;
    void bench(Model& model) const;
};

static_assert(PhotoGeometry<PropFit>);

constexpr const auto& jsonRawValues(std::type_identity<PropFit::Shape>) {
    return PropFit::shapes;
}

}  // namespace qv

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "main/fits/PhotoGeometry.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

// The fitted record of a torii gate: where it stands in the photo, its proportions and paint,
// and two flags a wooden gate sets. Stored as keyed JSON in analysis records and in other
// people's gift files, so a decoded record is untrusted until valid() passes.
class GateFit {
public:
    // The five lengths are fractions of the gate's lower beam, which the model draws one unit
    // long: post spacing (centre to centre), post diameter, the drop from the top beam to the
    // lower beam, the lower beam's thickness and the overall height. paint is 0xRRGGBB.
    // wood: found as a dark wooden silhouette (absent for a painted gate); medallions: brass
    // medallions on the top beam, set only for a wooden gate.
    GateFit(geo::Rect bounds, double spacing, double diameter, double pitch, double thickness,
            double height, std::int64_t paint, std::optional<bool> wood = std::nullopt,
            std::optional<bool> medallions = std::nullopt);

    geo::Rect bounds() const { return bounds_; }
    double spacing() const { return spacing_; }
    double diameter() const { return diameter_; }
    double pitch() const { return pitch_; }
    double thickness() const { return thickness_; }
    double height() const { return height_; }
    std::int64_t paint() const { return paint_; }
    std::optional<bool> wood() const { return wood_; }
    std::optional<bool> medallions() const { return medallions_; }

    // "Torii gate", for every record.
    std::string title() const;
    // Bounds of positive size inside the unit square, spacing 0.42...0.8, diameter
    // 0.025...0.12, pitch 0.09...0.23, thickness 0.02...0.09, pitch > 1.6 x thickness, height
    // 0.55...1.2, paint 0...0xFFFFFF. NaN fails every range; the flags are not tested.
    bool valid() const;
    // The torii; an empty, unnamed node for a record that is not valid.
    std::shared_ptr<scene::Node> model() const;

    // {"bounds" [[x, y], [w, h]], "spacing", "diameter", "pitch", "thickness", "height",
    // "paint", "wood", "medallions"}; absent flags are left out. Decoding tests no validity.
    void encode(json::ObjectWriter& out) const;
    static GateFit decode(const json::ObjectReader& in);

    friend bool operator==(const GateFit&, const GateFit&) = default;

private:
    geo::Rect bounds_;
    double spacing_;
    double diameter_;
    double pitch_;
    double thickness_;
    double height_;
    std::int64_t paint_;
    std::optional<bool> wood_;
    std::optional<bool> medallions_;
};

static_assert(PhotoGeometry<GateFit>);

}  // namespace qv

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

// The measured record of sushi pieces, a row of salmon roe or food on a tabletop grill: the
// portions found in the survey, in a frame of their own, and the photo region they cover.
// Travels in analysis records and gift files; decoding checks no ranges, so a record from
// outside is trusted only once valid() holds.
class MealFit {
public:
    // One portion. x and z are its centre across and into the scene (z grows down the photo,
    // towards the viewer), width its length along its long axis, all in units of the scene's
    // span from the middle of all portions; yaw turns its long axis about the vertical.
    struct Portion {
        double x = 0;
        double z = 0;
        double width = 0;
        std::int64_t color = 0;
        double yaw = 0;

        void encode(json::ObjectWriter& out) const;
        static Portion decode(const json::ObjectReader& in);
        friend bool operator==(const Portion&, const Portion&) = default;
    };

    MealFit(geo::Rect bounds, bool grill, std::vector<Portion> portions);

    geo::Rect bounds() const { return bounds_; }
    bool grill() const { return grill_; }
    const std::vector<Portion>& portions() const { return portions_; }

    // "Tabletop grill", else "Nigiri pair" for exactly two portions, else "Sushi platter".
    std::string title() const;
    // Bounds of positive size inside the unit square; 2 to 12 portions, each 0.08 ≤ width ≤ 1,
    // |x|, |z| ≤ 1, |yaw| ≤ π/2 and a colour 0…0xFFFFFF. NaN fails every range.
    bool valid() const;
    // The tray on its stand with the serving board or the grill and the portions (MealModel.cpp):
    // a root named "grillTray" or "nigiriTray", without children for an invalid record.
    std::shared_ptr<scene::Node> model() const;

    // {"bounds" [[x, y], [w, h]], "grill", "portions" [{"x", "z", "width", "color", "yaw"}]},
    // every key required.
    void encode(json::ObjectWriter& out) const;
    static MealFit decode(const json::ObjectReader& in);

    // The record of a survey themed sushi, grill or roe (roe only with "salmon" above 0.15), or
    // nothing. Reads the theme, scores, aspect ratio and colours, never the excluded cells.
    static std::optional<MealFit> detect(const SceneSurvey& survey);

    friend bool operator==(const MealFit&, const MealFit&) = default;

private:
    geo::Rect bounds_;
    bool grill_;
    std::vector<Portion> portions_;
};

static_assert(PhotoGeometry<MealFit>);

}  // namespace qv

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

struct SceneSurvey;

// The fitted record of a park trail along a fence: where the fence line lies in the photo and
// its slope. Stored as keyed JSON in analysis records and in other people's gift files, so a
// decoded record is untrusted until valid() passes.
class TrailFit {
public:
    // incline: the fence line's slope; the model raises its right end for a positive value.
    TrailFit(geo::Rect bounds, double incline);

    geo::Rect bounds() const { return bounds_; }
    double incline() const { return incline_; }

    // "Park trail", for every record; also the name of the model's root.
    std::string title() const;
    // |incline| <= 1 (NaN fails). The bounds are the measured-object wrapper's to test.
    bool valid() const;
    // The diorama, built from any record: callers test valid() first.
    std::shared_ptr<scene::Node> model() const;

    // {"bounds" [[x, y], [w, h]], "incline"}, both required. Decoding tests no validity.
    void encode(json::ObjectWriter& out) const;
    static TrailFit decode(const json::ObjectReader& in);

    // The fence of a park photo ("park", "outdoor" and "fence" labels): the longest nearly
    // straight line of at least 20 rail cells on the survey, its incline clamped to -1...1.
    static std::optional<TrailFit> detect(const SceneSurvey& survey);

    friend bool operator==(const TrailFit&, const TrailFit&) = default;

private:
    geo::Rect bounds_;
    double incline_;
};

static_assert(PhotoGeometry<TrailFit>);

}  // namespace qv

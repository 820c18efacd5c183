#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

struct SceneSurvey;

// One measured fit of any of the eleven fit families: the payload of a fitted keepsake wherever
// it is kept or given (analysis records, gift files, the gift scene). A family is one alternative
// of Record with its case name at the same position in caseNames, in the families' fixed order.
class MeasuredObject {
public:
    using Record = std::variant<GateFit, DessertFit, GardenFit, StreetscapeFit, PropFit, MealFit,
                                TakeoutFit, PlatterFit, MementoFit, VistaFit, TrailFit>;
    static constexpr std::array<std::string_view, std::variant_size_v<Record>> caseNames{
        "gate",    "dessert", "garden",  "street", "prop", "meal",
        "takeout", "platter", "memento", "vista",  "trail"};

    explicit MeasuredObject(Record record) : record_(std::move(record)) {}

    const Record& record() const { return record_; }
    // The case name.
    std::string_view caseName() const { return caseNames[record_.index()]; }

    std::string title() const;
    geo::Rect bounds() const;
    // The record's own test, then bounds of positive width and height inside the unit square
    // (edges included).
    bool valid() const;
    // The record's model, built anew. Most families give an empty node for an invalid record but
    // not all (a takeout pair is built whatever it holds), so callers test valid() first.
    std::shared_ptr<scene::Node> model() const;

    // {"<case>": {"_0": record}}. Decoding counts only case names; not exactly one is the
    // one-key type mismatch. Validity is not tested here (a record's own decoder may).
    void encode(json::Writer& out) const;
    static MeasuredObject decode(const json::Reader& in);

    // The fit the survey's detectors find. A theme names the one family tried: fan and parasol
    // a garden, skyline and sunset a street, balloons, cable car, lantern and palette a prop,
    // sushi, grill and roe a meal, the others none (the gate and the dessert are read on the
    // photo itself). Without a theme the trail goes first, then, unless the scores show an
    // animal, the street landscape from `streetStart` (a survey row), takeout, platter, memento
    // and vista; the first record found wins. The record is returned as found, valid or not.
    static std::optional<MeasuredObject> match(const SceneSurvey& survey, int streetStart);

    friend bool operator==(const MeasuredObject&, const MeasuredObject&) = default;

private:
    Record record_;
};

}  // namespace qv

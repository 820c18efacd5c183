/*
 * Holds the table that the survey command walks to fill its output. An entry pairs a key with a
 * function that runs one detector on the survey and turns its optional fit into JSON. Building the
 * table detects nothing; the work happens when a caller invokes `measure`.
 */
#include "tools/fit-probe/SurveyFields.h"

#include <optional>

#include "main/keepsakes/dioramas/food/MealFit.h"
#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "platform/json/Coding.h"

namespace qv::fitprobe {
namespace {

// A template because each detector returns a fit type of its own; json::toValue has to accept that
// type.
template <class Fit>
json::OrderedValue record(const std::optional<Fit>& fit) {
    return fit ? json::toValue(*fit) : json::OrderedValue(nullptr);
}

}  // namespace

// A new detector adds its line here. The vista detector is asked whatever the theme, though the
// analysis asks it only for photos without one.
const std::vector<SurveyField>& surveyFields() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The lambdas must not capture, or they wouldn't convert to the plain function pointer
    // in SurveyField.
    static const std::vector<SurveyField> fields = {
        {"prop", [](const SceneSurvey& s) { return record(PropFit::detect(s)); }},
        {"vista", [](const SceneSurvey& s) { return record(VistaFit::detect(s)); }},
        {"meal", [](const SceneSurvey& s) { return record(MealFit::detect(s)); }},
        {"platter", [](const SceneSurvey& s) { return record(PlatterFit::detect(s)); }},
        {"takeout", [](const SceneSurvey& s) { return record(TakeoutFit::detect(s)); }},
        {"garden", [](const SceneSurvey& s) { return record(GardenFit::detect(s)); }},
        {"memento", [](const SceneSurvey& s) { return record(MementoFit::detect(s)); }},
        {"trail", [](const SceneSurvey& s) { return record(TrailFit::detect(s)); }},
    };
    return fields;
}

}  // namespace qv::fitprobe

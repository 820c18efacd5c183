#pragma once

#include <string_view>
#include <vector>

#include "platform/json/Value.h"

namespace qv {
struct SceneSurvey;
}

namespace qv::fitprobe {

// One member of the survey command's object after "theme": a detector's record for the survey,
// or null when it finds nothing.
struct SurveyField {
    std::string_view name;
    json::OrderedValue (*measure)(const SceneSurvey& survey);
};

// The members in the order they are printed.
const std::vector<SurveyField>& surveyFields();

}  // namespace qv::fitprobe

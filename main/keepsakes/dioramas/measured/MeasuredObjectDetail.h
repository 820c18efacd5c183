#pragma once

#include <functional>
#include <optional>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"

namespace qv::detail {

template <class Fit>
using SurveyDetector = std::function<std::optional<Fit>(const SceneSurvey&)>;

// The detectors MeasuredObject::match runs, one per family that reads the survey; its tests put
// in their own to see which run and in what order.
struct SurveyDetectors {
    SurveyDetector<GardenFit> garden;
    SurveyDetector<StreetscapeFit> street;
    std::function<std::optional<StreetscapeFit>(const SceneSurvey&, int streetStart)> landscape;
    SurveyDetector<PropFit> prop;
    SurveyDetector<MealFit> meal;
    SurveyDetector<TakeoutFit> takeout;
    SurveyDetector<PlatterFit> platter;
    SurveyDetector<MementoFit> memento;
    SurveyDetector<VistaFit> vista;
    SurveyDetector<TrailFit> trail;

    // The families' own detectors.
    static const SurveyDetectors& families();
};

std::optional<MeasuredObject> match(const SceneSurvey& survey, int streetStart,
                                    const SurveyDetectors& detectors);

}  // namespace qv::detail

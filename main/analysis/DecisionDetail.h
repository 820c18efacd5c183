#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "main/analysis/Sculptor.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "main/survey/SceneSurvey.h"

// The readings the keepsake decision calls, in one table so its tests can script them.
namespace qv::detail {

struct Readings {
    using Scan = Sculptor::PhotoScan;
    using Source = const imageio::ImageSource*;

    std::function<Skippable<Sculptor::Cutout>(const Sculptor&, const gfx::Image&,
                                              const SubjectChoice&, std::stop_token)>
        select;
    std::function<Skippable<Sculpture>(Sculptor::Cutout, Scan&, const SubjectChoice&, Source)>
        shape;
    std::function<std::optional<Sculpture>(const Sculptor&, Scan&, Source, SkipReason)> recover;
    std::function<std::optional<SceneCharm::Recognition>(vision::Service&, const gfx::Image&,
                                                         std::stop_token)>
        recognize;
    std::function<std::optional<GateFit>(const gfx::Image&, std::span<const geo::Rect>, bool)> gate;
    std::function<std::optional<DessertFit>(const gfx::Image&)> dessert;
    std::function<std::optional<Sculpture>(const Sculptor&, Scan&, Source, SceneCharm::Kind)>
        closeUp;
    std::function<std::optional<SceneSurvey>(const gfx::Image&, std::optional<SceneCharm::Kind>,
                                             LabelScores,
                                             const std::optional<std::vector<geo::Rect>>&)>
        survey;
    std::function<int(Scan&, const SceneSurvey&)> streetStart;
    std::function<std::optional<MeasuredObject>(const SceneSurvey&, int)> match;
    std::function<std::optional<double>(const SceneSurvey&)> horizon;
    std::function<bool(const Sculptor&, const std::optional<Sculptor::Evidence>&, SkipReason,
                       Source, std::stop_token)>
        allowsGeneralScene;
    std::function<std::optional<gfx::Image>(const imageio::ImageSource&, std::int64_t)> upright;
    std::function<std::optional<Sculpture>(const gfx::Image&, double, std::stop_token)> postcard;

    // The analysis's own readings.
    static const Readings& real();
};

}  // namespace qv::detail

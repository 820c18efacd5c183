#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "main/keepsakes/objects/PostcardModel.h"
#include "main/survey/SceneSurvey.h"

// The keepsake decision as data: its steps in run order, each a name and a function of the
// decision so far, and the readings those steps call, which its tests script.
namespace qv::detail {

// What the steps call; each is the analysis's own unless a test replaces it.
struct Inputs {
    using Scan = Sculptor::PhotoScan;
    using Source = const imageio::ImageSource*;

    std::function<Skippable<SubjectLifter::Cutout>(const SubjectLifter&, const gfx::Image&,
                                                   const SubjectChoice&, std::stop_token)>
        select = [](const SubjectLifter& lifter, const gfx::Image& photo,
                    const SubjectChoice& choice,
                    std::stop_token stop) { return lifter.select(photo, choice, stop); };
    std::function<Skippable<Sculpture>(SubjectLifter::Cutout, Scan&, const SubjectChoice&, Source)>
        shape =
            [](SubjectLifter::Cutout cutout, Scan& scan, const SubjectChoice& choice,
               Source source) { return Sculptor::shape(std::move(cutout), scan, choice, source); };
    std::function<std::optional<Sculpture>(const Sculptor&, Scan&, Source, SkipReason)> recover =
        [](const Sculptor& s, Scan& scan, Source source, SkipReason reason) {
            return s.recover(scan, source, reason);
        };
    std::function<std::optional<SceneCharm::Recognition>(vision::Service&, const gfx::Image&,
                                                         std::stop_token)>
        recognize = &SceneCharm::recognize;
    std::function<std::optional<GateFit>(const gfx::Image&, std::span<const geo::Rect>, bool)>
        gate = &GateFit::detect;
    std::function<std::optional<DessertFit>(const gfx::Image&)> dessert = &DessertFit::detect;
    std::function<std::optional<Sculpture>(const Sculptor&, Scan&, Source, SceneCharm::Kind)>
        closeUp = [](const Sculptor& s, Scan& scan, Source source, SceneCharm::Kind kind) {
            return s.closeUp(scan, source, kind);
        };
    std::function<std::optional<SceneSurvey>(const gfx::Image&, std::optional<SceneCharm::Kind>,
                                             LabelScores,
                                             const std::optional<std::vector<geo::Rect>>&)>
        survey = &SceneSurvey::make;
    std::function<int(Scan&, const SceneSurvey&)> streetStart = &Sculptor::streetStart;
    std::function<std::optional<MeasuredObject>(const SceneSurvey&, int)> match =
        &MeasuredObject::match;
    std::function<std::optional<double>(const SceneSurvey&)> horizon =
        &PostcardModel::scenicHorizon;
    std::function<bool(const Sculptor&, const std::optional<Sculptor::Evidence>&, SkipReason,
                       Source, std::stop_token)>
        allowsGeneralScene = [](const Sculptor& s,
                                const std::optional<Sculptor::Evidence>& evidence, SkipReason first,
                                Source source, std::stop_token stop) {
            return s.allowsGeneralScene(evidence, first, source, stop);
        };
    std::function<std::optional<gfx::Image>(const imageio::ImageSource&, std::int64_t)> upright =
        &SubjectLifter::upright;
    std::function<std::optional<Sculpture>(const gfx::Image&, double, std::stop_token)> postcard =
        &Sculptor::postcard;
};

// One decision under way: what its steps read, and what they learn for the steps after them.
struct Decision {
    const Sculptor& sculptor;
    const SubjectLifter& lifter;
    Sculptor::PhotoScan& scan;
    const SubjectChoice& choice;
    const imageio::ImageSource* source;
    const Inputs& inputs;
    // Traced, the evidence is asked for first, as a step of its own.
    bool traced = false;

    // The lifted subject, until it is shaped.
    std::optional<SubjectLifter::Cutout> cutout{};
    // Why the subject half failed; once it is over, the decision's first reason.
    SkipReason reason = SkipReason::unavailable;
    // Set when the recognition step goes on; the steps after it read it.
    std::optional<SceneCharm::Recognition> recognition{};
    std::optional<SceneSurvey> survey{};
    // What the survey matched, valid or not.
    std::optional<MeasuredObject> matched{};

    bool stopped() const { return scan.stop().stop_requested(); }
    // A failure found while cancelled is reported as such: callers store it as `unavailable`,
    // never as a reason the photo was judged for.
    Skippable<Sculpture> failure(SkipReason why) const {
        return stopped() ? SkipReason::unavailable : why;
    }
};

// What one step made of the photo: traced as `outcome` when the step applied, and the end of
// the decision when it gives `result` (a keepsake or the reason the photo stays framed).
struct Reading {
    std::optional<std::string> outcome;
    std::optional<Skippable<Sculpture>> result;
};

struct Step {
    // The stage name in a `DecisionTrace`.
    std::string_view name;
    std::function<Reading(Decision&)> run;
};

// The decision's steps in run order: evidence, cutout, shape, recovery, recognition, gate,
// dessert, closeUp, survey, match, postcard, charm.
const std::vector<Step>& steps();

}  // namespace qv::detail

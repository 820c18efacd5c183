// The keepsake decision: the subject half (cut-out, routing, recovery), then the scene readings
// from the specific to the general (gate, dessert, close-up dish, measured fits, postcard) and
// the theme's charm.
#include <chrono>
#include <string>
#include <utility>

#include "main/analysis/DecisionDetail.h"
#include "main/keepsakes/objects/PostcardModel.h"
#include "main/keepsakes/charms/SceneCharm.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

std::string describe(const Sculpture& s) {
    switch (s.origin.kind()) {
        case Sculpture::Origin::Case::cutout: {
            const auto& form = s.origin.get<Sculpture::Origin::Cutout>()->pixels.form;
            return form ? "cutout " + std::string(SubjectPixels::rawValue(*form)) : "cutout";
        }
        case Sculpture::Origin::Case::charm:
            return "charm " + std::string(SceneCharm::rawValue(s.origin.get<SceneCharm>()->kind));
        case Sculpture::Origin::Case::fitted:
            return "fitted " + std::string(s.origin.get<MeasuredObject>()->caseName());
    }
    return {};
}

std::string describe(const Skippable<Sculpture>& result) {
    return result ? describe(*result) : std::string(name(result.reason()));
}

std::string describe(const std::optional<Sculpture>& result) {
    return result ? describe(*result) : "nothing";
}

// Runs one reading, recording it when there is a trace.
template <class Read, class Describe>
auto traced(DecisionTrace* trace, std::string_view stage, Read&& read, Describe&& outcome) {
    if (!trace) return read();
    const auto start = Clock::now();
    auto result = read();
    const std::chrono::duration<double, std::milli> ms = Clock::now() - start;
    trace->stages.push_back({stage, ms.count(), outcome(result)});
    return result;
}

template <class Read>
auto traced(DecisionTrace* trace, std::string_view stage, Read&& read) {
    return traced(trace, stage, std::forward<Read>(read),
                  [](const auto& result) { return describe(result); });
}

Sculpture fitted(MeasuredObject object) {
    auto model = object.model();
    const geo::Rect bounds = object.bounds();
    return Sculpture{std::move(model), Sculpture::Origin(std::move(object)), bounds};
}

// What the survey and the gate detector keep clear of: exclusions, bodies, pets.
std::vector<geo::Rect> avoidList(const Sculptor::Evidence& evidence) {
    std::vector<geo::Rect> avoid = evidence.exclusions();
    avoid.insert(avoid.end(), evidence.bodies.begin(), evidence.bodies.end());
    avoid.insert(avoid.end(), evidence.pets.begin(), evidence.pets.end());
    return avoid;
}

bool retried(SkipReason reason) {
    return reason == SkipReason::noSubject || reason == SkipReason::cutOff ||
           reason == SkipReason::unsupported;
}

}  // namespace

const detail::Readings& detail::Readings::real() {
    static const Readings readings{
        .select = [](const Sculptor& s, const gfx::Image& photo, const SubjectChoice& choice,
                     std::stop_token stop) { return s.select(photo, choice, stop); },
        .shape =
            [](Sculptor::Cutout cutout, Scan& scan, const SubjectChoice& choice, Source source) {
                return Sculptor::shape(std::move(cutout), scan, choice, source);
            },
        .recover = [](const Sculptor& s, Scan& scan, Source source,
                      SkipReason reason) { return s.recover(scan, source, reason); },
        .recognize = &SceneCharm::recognize,
        .gate = &GateFit::detect,
        .dessert = &DessertFit::detect,
        .closeUp = [](const Sculptor& s, Scan& scan, Source source,
                      SceneCharm::Kind kind) { return s.closeUp(scan, source, kind); },
        .survey = &SceneSurvey::make,
        .streetStart = &Sculptor::streetStart,
        .match = &MeasuredObject::match,
        .horizon = &PostcardModel::scenicHorizon,
        .allowsGeneralScene =
            [](const Sculptor& s, const std::optional<Sculptor::Evidence>& evidence,
               SkipReason first, Source source, std::stop_token stop) {
                return s.allowsGeneralScene(evidence, first, source, stop);
            },
        .upright = &Sculptor::upright,
        .postcard = &Sculptor::postcard,
    };
    return readings;
}

Skippable<Sculpture> Sculptor::collectible(const gfx::Image& photo, const SubjectChoice& choice,
                                           const imageio::ImageSource* source, std::stop_token stop,
                                           DecisionTrace* trace) {
    const std::lock_guard lock(executor_);
    return decide(detail::Readings::real(), photo, choice, source, std::move(stop), trace);
}

Skippable<Sculpture> Sculptor::assess(const detail::Readings& readings, PhotoScan& scan,
                                      const SubjectChoice& choice,
                                      const imageio::ImageSource* source,
                                      DecisionTrace* trace) const {
    const std::stop_token& stop = scan.stop();
    if (stop.stop_requested()) return SkipReason::unavailable;
    auto cutout = traced(
        trace, "cutout", [&] { return readings.select(*this, scan.photo(), choice, stop); },
        [](const auto& c) { return c ? std::string("cut") : std::string(name(c.reason())); });
    SkipReason reason = SkipReason::unavailable;
    if (cutout) {
        auto sculpture = traced(trace, "shape", [&] {
            return readings.shape(std::move(*cutout), scan, choice, source);
        });
        if (sculpture) return sculpture;
        reason = sculpture.reason();
    } else {
        reason = cutout.reason();
    }
    if (choice.kind() == SubjectChoice::Case::automatic && retried(reason) &&
        !stop.stop_requested()) {
        auto recovered = traced(trace, "recovery",
                                [&] { return readings.recover(*this, scan, source, reason); });
        if (recovered) return std::move(*recovered);
    }
    return stop.stop_requested() ? SkipReason::unavailable : reason;
}

Skippable<Sculpture> Sculptor::decide(const detail::Readings& readings, const gfx::Image& photo,
                                      const SubjectChoice& choice,
                                      const imageio::ImageSource* source, std::stop_token stop,
                                      DecisionTrace* trace) const {
    PhotoScan scan(*vision_, photo, stop);
    // Traced, the evidence is asked for first so that its time is its own, not the time of
    // whichever reading happens to need it.
    if (trace && choice.kind() != SubjectChoice::Case::frame && !stop.stop_requested()) {
        traced(
            trace, "evidence", [&] { return scan.evidence().has_value(); },
            [](bool found) { return found ? "found" : "unavailable"; });
    }
    auto subject = assess(readings, scan, choice, source, trace);
    if (subject) return subject;
    const SkipReason first = subject.reason();
    // A failure found while cancelled is reported as such: callers store it as `unavailable`,
    // never as a reason the photo was judged for.
    const auto failure = [&](SkipReason reason) -> Skippable<Sculpture> {
        return stop.stop_requested() ? SkipReason::unavailable : reason;
    };
    if (choice.kind() != SubjectChoice::Case::automatic || first == SkipReason::unavailable ||
        stop.stop_requested())
        return failure(first);

    const auto recognition = traced(
        trace, "recognition", [&] { return readings.recognize(*vision_, photo, stop); },
        [](const auto& r) -> std::string {
            if (!r) return "nothing";
            return r->charm ? std::string(SceneCharm::rawValue(r->charm->kind)) : "no theme";
        });
    if (!recognition) return failure(first);
    const LabelScores& scores = recognition->scores;
    const std::optional<SceneCharm::Kind> theme =
        recognition->charm ? std::optional(recognition->charm->kind) : std::nullopt;

    const float outdoor = score(scores, "outdoor");
    const bool structure = score(scores, "structure") > 0.5f;
    const bool gateTry = theme ? (*theme == SceneCharm::Kind::gate || structure || outdoor >= 0.25f)
                               : (outdoor >= 0.25f || structure);
    if (gateTry && !indicatesWildlife(scores)) {
        if (const auto& evidence = scan.evidence()) {
            const bool silhouette = structure && outdoor > 0.5f && score(scores, "sky") > 0.5f;
            const std::vector<geo::Rect> avoid = avoidList(*evidence);
            auto gate = traced(
                trace, "gate", [&] { return readings.gate(photo, avoid, silhouette); },
                [](const auto& g) { return g ? "gate" : "nothing"; });
            if (gate) return fitted(MeasuredObject(std::move(*gate)));
        }
    }

    if (theme) {
        if (*theme == SceneCharm::Kind::cone) {
            auto dessert = traced(
                trace, "dessert", [&] { return readings.dessert(photo); },
                [](const auto& d) {
                    if (!d) return "nothing";
                    return MeasuredObject(*d).valid() ? "dessert" : "invalid";
                });
            if (dessert) {
                MeasuredObject object(std::move(*dessert));
                if (object.valid()) return fitted(std::move(object));
            }
        }
        auto dish =
            traced(trace, "closeUp", [&] { return readings.closeUp(*this, scan, source, *theme); });
        if (dish) return std::move(*dish);
    }
    if (stop.stop_requested()) return SkipReason::unavailable;

    const std::optional<Evidence>& evidence = scan.evidence();
    std::optional<std::vector<geo::Rect>> avoid;
    if (evidence) avoid = avoidList(*evidence);
    const auto survey = traced(
        trace, "survey", [&] { return readings.survey(photo, theme, scores, avoid); },
        [](const auto& s) { return s ? "made" : "nothing"; });
    if (survey) {
        auto object = traced(
            trace, "match",
            [&] { return readings.match(*survey, readings.streetStart(scan, *survey)); },
            [](const auto& o) -> std::string {
                if (!o) return "nothing";
                return std::string(o->caseName()) + (o->valid() ? "" : " invalid");
            });
        if (object) {
            if (object->valid()) return fitted(std::move(*object));
        } else {
            auto card = traced(trace, "postcard", [&]() -> std::optional<Sculpture> {
                const auto horizon = readings.horizon(*survey);
                if (!horizon || !source ||
                    !readings.allowsGeneralScene(*this, evidence, first, source, stop))
                    return std::nullopt;
                const auto upright = readings.upright(*source, 2048);
                if (!upright) return std::nullopt;
                return readings.postcard(*upright, *horizon, stop);
            });
            if (card) return std::move(*card);
        }
    }

    if (recognition->charm) {
        return traced(trace, "charm", [&] {
            const SceneCharm& charm = *recognition->charm;
            return Sculpture{charm.model(), Sculpture::Origin(charm), {{0.25, 0.25}, {0.5, 0.5}}};
        });
    }
    if (first == SkipReason::people) return failure(SkipReason::people);
    if (indicatesWildlife(scores)) return failure(SkipReason::living);
    return failure(first);
}

}  // namespace qv

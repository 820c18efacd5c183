// The keepsake decision: one loop over its steps, the subject half (cut-out, routing, recovery)
// first, then the scene readings from the specific to the general (gate, dessert, close-up dish,
// measured fits, postcard) and the theme's charm.
#include <chrono>
#include <string>
#include <utility>

#include "main/analysis/DecisionDetail.h"
#include "platform/vision/PassCache.h"
#include "main/core/Labels.h"
#include "main/keepsakes/charms/SceneCharm.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;
using detail::Decision;
using detail::Reading;

// Names a kept sculpture for the trace by its origin. A cut-out whose pixels carry no form reads
// plain "cutout", one with a form has the form's raw value appended. The empty return after the
// switch is reached only by a kind outside the three cases.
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

// The step applies and the decision goes on.
Reading went(std::string outcome) {
    return {std::move(outcome), std::nullopt};
}

// The decision ends with `result`, traced as `outcome` when the step applied.
Reading ended(Skippable<Sculpture> result, std::optional<std::string> outcome = std::nullopt) {
    return {std::move(outcome), std::move(result)};
}

Reading kept(Sculpture sculpture) {
    // Described before the next line moves the sculpture away.
    std::string outcome = describe(sculpture);
    return ended(std::move(sculpture), std::move(outcome));
}

// The step does not apply to this photo.
Reading skipped() {
    return {};
}

Sculpture fitted(MeasuredObject object) {
    // The model and bounds are read while the object is still whole, since it is then moved into
    // the origin.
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

// Only these failures earn the recovery step; after any other reason it is skipped and that reason
// stands.
bool retried(SkipReason reason) {
    return reason == SkipReason::noSubject || reason == SkipReason::cutOff ||
           reason == SkipReason::unsupported;
}

bool automatic(const Decision& d) {
    return d.choice.kind() == SubjectChoice::Case::automatic;
}

// Dereferences the recognition, so only steps after a successful recognition step may call it.
// Empty when the photo was recognized but no charm came of it.
std::optional<SceneCharm::Kind> theme(const Decision& d) {
    const auto& charm = d.recognition->charm;
    return charm ? std::optional(charm->kind) : std::nullopt;
}

namespace step {

// Asked for first when traced, so that its time is its own, not the time of whichever reading
// happens to need it.
Reading evidence(Decision& d) {
    if (!d.traced || d.choice.kind() == SubjectChoice::Case::frame || d.stopped()) return skipped();
    return went(d.scan.evidence() ? "found" : "unavailable");
}

// A failed selection does not end the decision: its reason is stored for the recovery and
// recognition steps to judge. Only a stop ends it here, and without an outcome, so the trace gets
// no stage for it.
Reading cutout(Decision& d) {
    if (d.stopped()) return ended(SkipReason::unavailable);
    auto cut = d.inputs.select(d.lifter, d.scan.photo(), d.choice, d.scan.stop());
    if (!cut) {
        d.reason = cut.reason();
        return went(std::string(name(d.reason)));
    }
    d.cutout = std::move(*cut);
    return went("cut");
}

Reading shape(Decision& d) {
    if (!d.cutout) return skipped();
    auto sculpture = d.inputs.shape(std::move(*d.cutout), d.scan, d.choice, d.source);
    // Moving from the optional's content leaves it engaged, so it is emptied explicitly; no later
    // step can then take the spent cut-out for a real one.
    d.cutout.reset();
    if (sculpture) return kept(std::move(*sculpture));
    d.reason = sculpture.reason();
    return went(std::string(name(d.reason)));
}

// A second try on the photo's salient regions, after a failure to find a whole subject.
Reading recovery(Decision& d) {
    // By now the reason is the one set by the cutout step or, if that succeeded, by the shape
    // step. When recovery finds nothing the reason stays as it was, so the first failure is the
    // one finally reported.
    if (!automatic(d) || !retried(d.reason) || d.stopped()) return skipped();
    auto recovered = d.inputs.recover(d.sculptor, d.scan, d.source, d.reason);
    if (!recovered) return went("nothing");
    return kept(std::move(*recovered));
}

// The subject half is over; only an automatic choice the photo itself failed goes on to the
// scene.
Reading recognition(Decision& d) {
    // A stop overrides whatever reason was stored. The next line asks again because a stop may
    // arrive in between, and its reason test also catches a selection or shaping that itself
    // reported unavailable.
    if (d.stopped()) d.reason = SkipReason::unavailable;
    if (!automatic(d) || d.reason == SkipReason::unavailable || d.stopped())
        return ended(d.failure(d.reason));
    d.recognition = d.inputs.recognize(d.scan.vision(), d.scan.photo(), d.scan.stop());
    // Ending here is what lets every later step dereference the recognition without checking it.
    if (!d.recognition) return ended(d.failure(d.reason), "nothing");
    return went(d.recognition->charm ? std::string(SceneCharm::rawValue(d.recognition->charm->kind))
                                     : "no theme");
}

Reading gate(Decision& d) {
    const LabelScores& scores = d.recognition->scores;
    const float outdoor = score(scores, labels::outdoor);
    const bool structure = score(scores, labels::structure) > 0.5f;
    // A gate theme is enough by itself; any other theme, or none, needs one of the two scores.
    // Outdoor 0.25 with structure 0.5 is tried, but only through outdoor, because structure must
    // exceed 0.5.
    const bool tried = theme(d)
                           ? (*theme(d) == SceneCharm::Kind::gate || structure || outdoor >= 0.25f)
                           : (outdoor >= 0.25f || structure);
    if (!tried || SubjectLifter::indicatesWildlife(scores)) return skipped();
    const auto& evidence = d.scan.evidence();
    if (!evidence) return skipped();
    // Stricter than the test for trying at all: all three scores must exceed 0.5, so a photo with
    // outdoor 0.3 may be searched for a gate but never with the silhouette flag.
    const bool silhouette = structure && outdoor > 0.5f && score(scores, labels::sky) > 0.5f;
    const std::vector<geo::Rect> avoid = avoidList(*evidence);
    auto found = d.inputs.gate(d.scan.photo(), avoid, silhouette);
    if (!found) return went("nothing");
    return ended(fitted(MeasuredObject(std::move(*found))), "gate");
}

Reading dessert(Decision& d) {
    // An empty theme also compares unequal to cone, so a photo without a theme is skipped too.
    if (theme(d) != SceneCharm::Kind::cone) return skipped();
    auto found = d.inputs.dessert(d.scan.photo());
    if (!found) return went("nothing");
    MeasuredObject object(std::move(*found));
    // An invalid fit is only traced; the decision goes on to the later steps.
    if (!object.valid()) return went("invalid");
    return ended(fitted(std::move(object)), "dessert");
}

Reading closeUp(Decision& d) {
    const auto kind = theme(d);
    if (!kind) return skipped();
    auto dish = d.inputs.closeUp(d.sculptor, d.scan, d.source, *kind);
    if (!dish) return went("nothing");
    return kept(std::move(*dish));
}

Reading survey(Decision& d) {
    if (d.stopped()) return ended(SkipReason::unavailable);
    // Left empty when there is no evidence, which differs from an empty list, where evidence
    // exists but holds nothing to avoid. Unlike the gate step, the survey is made either way.
    std::optional<std::vector<geo::Rect>> avoid;
    if (const auto& evidence = d.scan.evidence()) avoid = avoidList(*evidence);
    d.survey = d.inputs.survey(d.scan.photo(), theme(d), d.recognition->scores, avoid);
    return went(d.survey ? "made" : "nothing");
}

Reading match(Decision& d) {
    if (!d.survey) return skipped();
    d.matched = d.inputs.match(*d.survey, d.inputs.streetStart(d.scan, *d.survey));
    if (!d.matched) return went("nothing");
    // The invalid match stays in the decision, which makes the postcard step skip, so such a photo
    // goes on to its charm or a reason.
    if (!d.matched->valid()) return went(std::string(d.matched->caseName()) + " invalid");
    // Copied before the match is moved into the sculpture.
    std::string outcome(d.matched->caseName());
    return ended(fitted(std::move(*d.matched)), std::move(outcome));
}

// Only where the survey matched nothing at all.
Reading postcard(Decision& d) {
    if (!d.survey || d.matched) return skipped();
    const auto horizon = d.inputs.horizon(*d.survey);
    // The checks short-circuit: the general scene is judged only when there is both a horizon and
    // a source, and the source dereferenced below is known not to be null.
    if (!horizon || !d.source ||
        !d.inputs.allowsGeneralScene(d.sculptor, d.scan.evidence(), d.reason, d.source,
                                     d.scan.stop()))
        return went("nothing");
    const auto& upright = d.scan.upright(*d.source, d.inputs.upright);
    if (!upright) return went("nothing");
    auto card = d.inputs.postcard(*upright, *horizon, d.scan.stop());
    if (!card) return went("nothing");
    return kept(std::move(*card));
}

// The theme's charm, or why the photo stays framed.
Reading charm(Decision& d) {
    // Each path through this step gives a result, so the list of steps ends here at the latest.
    // The charm's bounds are fixed: origin 0.25 and size 0.5 span 0.25 to 0.75 on both axes.
    if (const auto& charm = d.recognition->charm)
        return kept(
            Sculpture{charm->model(), Sculpture::Origin(*charm), {{0.25, 0.25}, {0.5, 0.5}}});
    // People take precedence over wildlife labels when both apply.
    if (d.reason == SkipReason::people) return ended(d.failure(SkipReason::people));
    if (SubjectLifter::indicatesWildlife(d.recognition->scores))
        return ended(d.failure(SkipReason::living));
    return ended(d.failure(d.reason));
}

}  // namespace step

}  // namespace

const std::vector<detail::Step>& detail::steps() {
    // The order carries meaning: the first step to give a result wins, and the steps from gate on
    // read the recognition set before them. Built once, on first use.
    static const std::vector<Step> list{
        {"evidence", &step::evidence},
        {"cutout", &step::cutout},
        {"shape", &step::shape},
        {"recovery", &step::recovery},
        {"recognition", &step::recognition},
        {"gate", &step::gate},
        {"dessert", &step::dessert},
        {"closeUp", &step::closeUp},
        {"survey", &step::survey},
        {"match", &step::match},
        {"postcard", &step::postcard},
        {"charm", &step::charm},
    };
    return list;
}

Skippable<Sculpture> Sculptor::collectible(const gfx::Image& photo, const SubjectChoice& choice,
                                           const imageio::ImageSource* source, std::stop_token stop,
                                           DecisionTrace* trace) {
    static const detail::Inputs inputs;
    // One decision at a time per executor lock. The analysis scope is declared after the lock, so
    // it is destroyed before the lock is released.
    const std::lock_guard lock(executor_);
    // The readings ask for the same networks on the same pixels; they share each pass.
    const vision::AnalysisScope analysis;
    return decide(detail::steps(), inputs, photo, choice, source, std::move(stop), trace);
}

Skippable<Sculpture> Sculptor::decide(const std::vector<detail::Step>& steps,
                                      const detail::Inputs& inputs, const gfx::Image& photo,
                                      const SubjectChoice& choice,
                                      const imageio::ImageSource* source, std::stop_token stop,
                                      DecisionTrace* trace) const {
    PhotoScan scan(*vision_, photo, std::move(stop));
    // Holds references to the scan, choice and inputs, so it must not outlive this call.
    Decision d{*this, lifter_, scan, choice, source, inputs, trace != nullptr};
    for (const detail::Step& step : steps) {
        const auto start = trace ? Clock::now() : Clock::time_point{};
        Reading reading = step.run(d);
        // A skipped step has no outcome and leaves no stage. A step that both applies and ends the
        // decision is recorded here before its result is returned.
        if (trace && reading.outcome) {
            const std::chrono::duration<double, std::milli> ms = Clock::now() - start;
            // The stage keeps only a view of the name, so the step names must outlive the trace;
            // those in steps() are string literals.
            trace->stages.push_back({step.name, ms.count(), std::move(*reading.outcome)});
        }
        if (reading.result) return std::move(*reading.result);
    }
    // Reached only if the given steps run out without a result. If none of them set a reason, that
    // is unavailable.
    return d.failure(d.reason);
}

}  // namespace qv

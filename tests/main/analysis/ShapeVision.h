#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "tests/main/analysis/DrawnGrids.h"
#include "tests/main/analysis/ScriptedVision.h"

namespace qv::test {

// One service for the shape routing: the evidence's requests (its six, and the hand strips of a
// photo of tableware) are answered by `photo`, every other call (the cut-out's classification,
// saliency, foreground) by `rest`.
struct ShapeVision {
    std::unique_ptr<vision::ScriptedService> photo =
        std::make_unique<vision::ScriptedService>(nothingSeen({}));
    std::unique_ptr<vision::ScriptedService> rest = std::make_unique<vision::ScriptedService>();
    vision::ScriptedService service{[this](const vision::Requests& r, const gfx::Image& image) {
        return r.personSegmentation || r.handPose ? photo->perform(r, image)
                                                  : rest->perform(r, image);
    }};

    void answerPhoto(Script script) {
        photo = std::make_unique<vision::ScriptedService>(std::move(script));
    }
    template <class Answer>
    void answerRest(Answer answer) {
        rest = std::make_unique<vision::ScriptedService>(std::move(answer));
    }
    // The cut-out is classified with these observations, in this order.
    void classifyCutout(std::vector<vision::ClassificationObservation> observations) {
        Script script;
        script.classification = std::move(observations);
        answerRest(script);
    }
    void seeInPhoto(LabelScores scores) { answerPhoto(nothingSeen(std::move(scores))); }
};

// A cut-out of a drawn grid lifted from `bounds` of the photo.
inline SubjectLifter::Cutout cutoutOf(const SubjectPixels& grid,
                                      geo::Rect bounds = {{0.2, 0.2}, {0.5, 0.5}},
                                      bool ownAlpha = false) {
    return {imageOf(grid), grid.rgba, ownAlpha, bounds};
}

// What the routing made: the form's raw value, "relief" without one, or the reason's name.
inline std::string outcome(const Skippable<Sculpture>& s) {
    if (!s) return std::string(name(s.reason()));
    const auto* cut = s->origin.get<Sculpture::Origin::Cutout>();
    if (!cut) return "not a cut-out";
    return cut->pixels.form ? std::string(SubjectPixels::rawValue(*cut->pixels.form)) : "relief";
}

}  // namespace qv::test

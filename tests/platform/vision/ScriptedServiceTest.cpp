/*
 * Runs a vision service that answers from prepared scripts instead of models. A script holds one
 * optional list for each kind of request, and perform hands back the lists that were asked for or
 * throws Error when it can't. The tests start from a script that covers four kinds of request,
 * take parts away or add to them, and look at what comes back. They also cover scripts queued one
 * after another, the record of past calls, and a handler function that takes the place of a
 * script.
 */
#include <gtest/gtest.h>

#include "testing/platform/ScriptedService.h"

namespace qv::vision {
namespace {

gfx::Image image(int w, int h) {
    return *gfx::Image::fromRGBA(std::vector<uint8_t>(size_t(w) * h * 4, 255), w, h);
}

Requests everything() {
    Requests r;
    r.foregroundInstanceMask.emplace();
    r.classification.emplace();
    r.objectnessSaliency.emplace();
    r.attentionSaliency.emplace();
    return r;
}

// The mask is 2 x 2 with labels 0, 1, 1, 0, so its one instance is label 1 on a diagonal. The
// attention list is set but empty, which lets a test tell "nothing found" from "not answered".
ScriptedService::Script fullScript() {
    ScriptedService::Script s;
    s.foregroundInstanceMask = {{{0, 1, 1, 0}, 2, 2, {}}};
    s.classification = {{"cup", 0.5f}, {"tableware", 0.4f}};
    s.objectnessSaliency = {{std::vector<SalientObject>{{{{0.1, 0.2}, {0.3, 0.4}}, 0.9f}}}};
    s.attentionSaliency = std::vector<SaliencyObservation>{};
    return s;
}

TEST(ScriptedService, AnswersOnlyWhatWasRequested) {
    ScriptedService service(fullScript());
    Requests r;
    r.classification.emplace();
    const Results res = service.perform(r, image(4, 4));
    ASSERT_TRUE(res.classification);
    EXPECT_EQ(res.classification->size(), 2u);
    EXPECT_FALSE(res.foregroundInstanceMask);
    EXPECT_FALSE(res.objectnessSaliency);
    EXPECT_FALSE(res.attentionSaliency);
}

TEST(ScriptedService, AnEmptyListIsNotAMissingList) {
    ScriptedService service(fullScript());
    const Results res = service.perform(everything(), image(4, 4));
    ASSERT_TRUE(res.attentionSaliency);
    EXPECT_TRUE(res.attentionSaliency->empty());
    ASSERT_TRUE(res.objectnessSaliency);
    EXPECT_EQ(res.objectnessSaliency->front().salientObjects->front().confidence, 0.9f);
}

TEST(ScriptedService, ARequestWithoutAnAnswerFailsTheWholeCall) {
    ScriptedService::Script s = fullScript();
    // Only this answer is gone. The three others are still scripted, yet the call must not return
    // them as a partial result.
    s.attentionSaliency.reset();
    ScriptedService service(s);
    EXPECT_THROW(service.perform(everything(), image(4, 4)), Error);
    // The same service still answers a request that its script covers, so a gap in the script
    // matters only when it is asked for.
    Requests r;
    r.classification.emplace();
    EXPECT_NO_THROW(service.perform(r, image(4, 4)));
}

TEST(ScriptedService, ScriptedFailure) {
    ScriptedService::Script s = fullScript();
    s.failure = "model missing";
    ScriptedService service(s);
    try {
        service.perform(everything(), image(4, 4));
        // Reached only when perform returns normally. Without it the test would pass if nothing
        // were thrown.
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "model missing");
    }
}

TEST(ScriptedService, MasksAreBoundToThePerformedImage) {
    ScriptedService service(fullScript());
    Requests r;
    r.foregroundInstanceMask.emplace();
    // The scripted mask is 2 x 2 but the image is 20 x 10. The scaled mask must come out at 20 x
    // 10, so its size has to come from the image given to perform.
    const Results res = service.perform(r, image(20, 10));
    ASSERT_EQ(res.foregroundInstanceMask->size(), 1u);
    const auto& obs = res.foregroundInstanceMask->front();
    EXPECT_EQ(obs.allInstances(), IndexSet{1});
    const gfx::PixelBuffer m = obs.scaledMask({1});
    EXPECT_EQ(m.width(), 20);
    EXPECT_EQ(m.height(), 10);
}

TEST(ScriptedService, ScriptsAnswerInTurnAndTheLastOneStays) {
    ScriptedService::Script a, b;
    a.classification = {{"food", 0.2f}};
    b.classification = {{"cup", 0.7f}};
    ScriptedService service(a);
    service.then(b);
    Requests r;
    r.classification.emplace();
    EXPECT_EQ(service.perform(r, image(4, 4)).classification->front().identifier, "food");
    // This call has its own image size, 6 x 2, so that its entry in the record can be told from
    // its neighbours.
    EXPECT_EQ(service.perform(r, image(6, 2)).classification->front().identifier, "cup");
    // A third call with two scripts: the second script answers again.
    EXPECT_EQ(service.perform(r, image(4, 4)).classification->front().identifier, "cup");
    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].width, 6);
    EXPECT_EQ(calls[1].height, 2);
    EXPECT_TRUE(calls[1].requests.classification);
    EXPECT_FALSE(calls[1].requests.objectnessSaliency);
}

TEST(ScriptedService, HandlerAnswersEveryCall) {
    ScriptedService service([](const Requests& r, const gfx::Image& img) {
        Results res;
        // The confidence carries the image's width, 7 for the 7 x 3 image below, which shows that
        // the handler saw the image of this very call.
        if (r.classification) res.classification = {{"width", float(img.width())}};
        return res;
    });
    Requests r;
    r.classification.emplace();
    EXPECT_EQ(service.perform(r, image(7, 3)).classification->front().confidence, 7.0f);
}

}  // namespace
}  // namespace qv::vision

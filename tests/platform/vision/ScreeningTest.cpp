// The screening requests through the service interface: the scripted fake's
// contract, and a model-backed service whose models are missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vision/ModelService.h"
#include "testing/platform/ScriptedService.h"
#include "tests/platform/vision/VisionTestSupport.h"

namespace qv::vision {
namespace {

using fixtures::screening;

// The cast comes first so that the whole product is computed in size_t rather than int. All bytes
// are 255, which gives opaque white.
gfx::Image image(int w, int h) {
    return *gfx::Image::fromRGBA(std::vector<uint8_t>(size_t(w) * h * 4, 255), w, h);
}

// One point per joint, all at the centre and with the hand's own confidence, so the joint list has
// its full length.
HandObservation hand(float confidence) {
    return {confidence, std::vector<RecognizedPoint>(kHandJointCount, {{0.5, 0.5}, confidence})};
}

ScriptedService::Script script() {
    ScriptedService::Script s;
    s.personSegmentation = {{*gfx::PixelBuffer::allocate(gfx::PixelFormat::oneComponent8, 4, 3)}};
    s.humanRectangles = {{{{0.1, 0.2}, {0.3, 0.6}}, 0.7f}};
    s.handPose = {hand(0.9f), hand(0.8f), hand(0.7f)};
    // The type is spelled out because assigning plain {} to an optional would clear it. An engaged
    // but empty list means that the search ran and found no face.
    s.faceRectangles = std::vector<DetectedObjectObservation>{};
    s.animalRecognition = {{{{0.5, 0.5}, {0.2, 0.2}}, 0.4f, "cat"}};
    return s;
}

TEST(Screening, ScriptedAnswersKeepEmptyApartFromAbsent) {
    ScriptedService service(script());
    const Results r = service.perform(screening(), image(8, 6));
    // This has to be an assertion, since the lines below dereference these optionals.
    ASSERT_TRUE(r.personSegmentation && r.humanRectangles && r.handPose && r.faceRectangles &&
                r.animalRecognition);
    EXPECT_EQ(r.personSegmentation->front().pixelBuffer.width(), 4);
    EXPECT_EQ(r.humanRectangles->front().confidence, 0.7f);
    EXPECT_EQ(r.handPose->size(), 3u);
    EXPECT_TRUE(r.faceRectangles->empty());  // performed, nothing found
    EXPECT_EQ(r.animalRecognition->front().identifier, "cat");
    EXPECT_FALSE(r.classification);

    // The script still holds all five answers, so what is absent from this result is absent
    // because it was not requested.
    Requests faces;
    faces.faceRectangles.emplace();
    const Results only = service.perform(faces, image(8, 6));
    EXPECT_TRUE(only.faceRectangles);
    EXPECT_FALSE(only.personSegmentation || only.humanRectangles || only.handPose ||
                 only.animalRecognition);
}

TEST(Screening, ScriptedHandPoseHonoursTheHandCount) {
    ScriptedService service(script());
    Requests r;
    r.handPose = HandPoseRequest{2};
    // The script offers three hands and the request allows two, so the list is cut to two. The
    // recorded call still shows the limit as it was asked for.
    EXPECT_EQ(service.perform(r, image(8, 6)).handPose->size(), 2u);
    EXPECT_EQ(service.calls().back().requests.handPose->maximumHandCount, 2);
}

TEST(Screening, AnUnansweredRequestFailsTheWholeCall) {
    // A screening request without an answer must never read as "nobody here".
    for (int missing = 0; missing < 5; ++missing) {
        // Each round starts from the full script and drops one answer. The other four remain
        // available, so the throw can only come from the dropped one.
        ScriptedService::Script s = script();
        switch (missing) {
            case 0:
                s.personSegmentation.reset();
                break;
            case 1:
                s.humanRectangles.reset();
                break;
            case 2:
                s.handPose.reset();
                break;
            case 3:
                s.faceRectangles.reset();
                break;
            case 4:
                s.animalRecognition.reset();
                break;
        }
        ScriptedService service(s);
        EXPECT_THROW(service.perform(screening(), image(8, 6)), Error) << missing;
    }
}

TEST(Screening, MissingModelsFailEveryScreeningRequest) {
    const auto empty = std::filesystem::path(::testing::TempDir()) / "screening-no-models";
    // The directory exists but holds no models, unlike a path that is not there at all. The
    // service must still construct, because the errors are expected from perform.
    std::filesystem::create_directories(empty);
    ModelSettings settings;
    settings.directory = empty;
    ModelService service(settings);
    const Requests all = screening();
    // Requests go out one at a time. Sent together, the first missing model could fail the call
    // and hide a request that wrongly succeeds without its own. Each is copied from the full
    // screening set, so it keeps the options used there.
    for (int which = 0; which < 5; ++which) {
        Requests r;
        switch (which) {
            case 0:
                r.personSegmentation = all.personSegmentation;
                break;
            case 1:
                r.humanRectangles = all.humanRectangles;
                break;
            case 2:
                r.handPose = all.handPose;
                break;
            case 3:
                r.faceRectangles = all.faceRectangles;
                break;
            case 4:
                r.animalRecognition = all.animalRecognition;
                break;
        }
        EXPECT_THROW(service.perform(r, image(64, 48)), Error) << which;
    }
}

}  // namespace
}  // namespace qv::vision

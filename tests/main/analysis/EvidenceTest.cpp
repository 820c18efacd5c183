/*
 * Checks what Sculptor gathers about a photo from a vision service that answers from a script.
 * Each test fills in a Script, runs Sculptor::analyze or reads a PhotoScan, and compares both the
 * evidence and the calls the service recorded. Boxes and points are scripted from the bottom left,
 * while people, bodies and pets are expected from the top left. Labels of the first call decide
 * whether hands are sought again in strips of the photo, and the last tests cover caching and
 * failures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "tests/main/analysis/ScriptedVision.h"

namespace qv {
namespace {

using test::hand;
using test::nothingSeen;
using test::photo;
using test::Script;
using test::seen;
using vision::ScriptedService;

geo::Rect rect(double x, double y, double w, double h) {
    return {{x, y}, {w, h}};
}

// Flipping an axis computes sums such as 1 − 0.6 − 0.3, which is not exactly 0.1 in floating
// point, hence the tolerance.
void expectNear(const geo::Rect& actual, const geo::Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-12);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-12);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-12);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-12);
}

TEST(Evidence, PeopleAreTheFacesTheBodiesCentralHalvesThenTheHands) {
    Script script = nothingSeen({{"outdoor", 0.8f}, {"cup", 0.2f}});
    script.faceRectangles = {seen(0.1, 0.6, 0.2, 0.3)};
    script.humanRectangles = {seen(0.2, 0.0, 0.4, 0.8)};
    script.handPose = {hand({{{0.5, 0.5}, 0.9f}})};
    script.animalRecognition = {{{{0.6, 0.1}, {0.3, 0.2}}, 0.8f, "cat"}};
    script.classification->push_back({"cup", 0.6f});  // a repeated label keeps its best
    ScriptedService vision(script);

    const auto evidence = Sculptor::analyze(vision, photo(200, 100));
    ASSERT_TRUE(evidence);
    // The face as reported, bottom-left, and again top-left among the people.
    EXPECT_EQ(evidence->faces, std::vector<geo::Rect>{rect(0.1, 0.6, 0.2, 0.3)});
    ASSERT_EQ(evidence->people.size(), 3u);
    // The face's top edge is 1 − 0.6 − 0.3 = 0.1 from the top.
    expectNear(evidence->people[0], rect(0.1, 0.1, 0.2, 0.3));
    // The body flips to (0.2, 0.2) with size 0.4 × 0.8; a quarter is then cut off at each side,
    // which leaves (0.3, 0.4) with size 0.2 × 0.4. The uncut box stays in bodies.
    expectNear(evidence->people[1], rect(0.3, 0.4, 0.2, 0.4));
    // The hand has a single point, so its box is the margin around it; only the centre is checked
    // here, the size in HandBoxesGrowByTheirMargin.
    EXPECT_NEAR(evidence->people[2].midX(), 0.5, 1e-12);
    EXPECT_NEAR(evidence->people[2].midY(), 0.5, 1e-12);
    ASSERT_EQ(evidence->bodies.size(), 1u);
    expectNear(evidence->bodies[0], rect(0.2, 0.2, 0.4, 0.8));
    ASSERT_EQ(evidence->pets.size(), 1u);
    expectNear(evidence->pets[0], rect(0.6, 0.7, 0.3, 0.2));
    EXPECT_TRUE(evidence->hasHands);
    EXPECT_EQ(evidence->scores, (LabelScores{{"outdoor", 0.8f}, {"cup", 0.6f}}));

    // One call of the six requests.
    const auto calls = vision.calls();
    ASSERT_EQ(calls.size(), 1u);
    const vision::Requests& asked = calls[0].requests;
    EXPECT_TRUE(asked.personSegmentation && asked.humanRectangles && asked.handPose &&
                asked.faceRectangles && asked.animalRecognition && asked.classification);
    EXPECT_EQ(asked.handPose->maximumHandCount, 8);
    EXPECT_FALSE(asked.foregroundInstanceMask || asked.objectnessSaliency ||
                 asked.attentionSaliency);
}

// Empty lists are a valid answer and yield evidence with nothing in it, unlike the missing lists
// among the failure cases, which yield none.
TEST(Evidence, APhotoWithNobodyInIt) {
    ScriptedService vision(nothingSeen({{"outdoor", 0.8f}}));
    const auto evidence = Sculptor::analyze(vision, photo(64, 48));
    ASSERT_TRUE(evidence);
    EXPECT_TRUE(evidence->faces.empty() && evidence->bodies.empty() && evidence->people.empty() &&
                evidence->pets.empty());
    EXPECT_FALSE(evidence->hasHands);
    // The mask keeps its own coarse size, here 4 × 2 for a photo of 64 × 48.
    EXPECT_EQ(evidence->mask.width, 4);
    EXPECT_EQ(evidence->mask.height, 2);
    EXPECT_TRUE(evidence->exclusions().empty());
    EXPECT_EQ(evidence->scores, (LabelScores{{"outdoor", 0.8f}}));
}

struct HandCase {
    const char* name;
    std::vector<vision::RecognizedPoint> points;  // bottom-left, in a 200 × 100 photo
    std::optional<geo::Rect> box;                 // top-left
};

// The margin is measured in pixels, then divided by each side of the photo: 3.5 pixels are 3.5 /
// 200 = 0.0175 across but 3.5 / 100 = 0.035 down. It is the larger of the two amounts: for the
// small hand 0.14 · 20 = 2.8 pixels would be less than 3.5. A lone point has a box of no size and
// still gets the margin.
TEST(Evidence, HandBoxesGrowByTheirMargin) {
    const HandCase cases[] = {
        // 20 × 20 pixels: the margin is 3.5 pixels, 0.035 of the shorter side.
        {"small hand",
         {{{0.5, 0.5}, 0.9f}, {{0.6, 0.3}, 0.9f}, {{0.0, 0.0}, 0.29f}},
         rect(0.5 - 0.0175, 0.5 - 0.035, 0.1 + 0.035, 0.2 + 0.07)},
        // 80 × 80 pixels: 0.14 of that, 11.2 pixels, and clipped to the photo.
        {"large hand", {{{0.1, 0.9}, 0.9f}, {{0.5, 0.1}, 0.9f}}, rect(0.044, 0, 0.512, 1)},
        {"one point at the threshold", {{{0.25, 0.75}, 0.3f}}, rect(0.2325, 0.215, 0.035, 0.07)},
        {"every joint below 0.3", {{{0.5, 0.5}, 0.29f}, {{0.6, 0.6}, 0.1f}}, std::nullopt},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Script script = nothingSeen();
        script.handPose = {hand(c.points)};
        ScriptedService vision(script);
        const auto evidence = Sculptor::analyze(vision, photo(200, 100));
        ASSERT_TRUE(evidence);
        // A reported hand counts even when its joints are all too weak to give a box, so the last
        // case has hands but no people.
        EXPECT_TRUE(evidence->hasHands);
        ASSERT_EQ(evidence->people.size(), c.box ? 1u : 0u);
        if (c.box) expectNear(evidence->people[0], *c.box);
    }
}

// The calls include the first one for the whole photo, so three strips make 4.
struct StripCase {
    const char* name;
    LabelScores scores;
    std::size_t calls;
};

// Either label is enough at 0.1 or above, and the two are not added up: 0.09 + 0.099 would pass
// the threshold, yet brings no strips.
TEST(Evidence, FoodOrTablewareBringsThreeStripPasses) {
    const StripCase cases[] = {
        {"no labels", {}, 1},
        {"tableware 0.12 beside food 0.05", {{"food", 0.05f}, {"tableware", 0.12f}}, 4},
        {"food at 0.1", {{"food", 0.1f}}, 4},
        {"both below 0.1", {{"food", 0.09f}, {"tableware", 0.099f}}, 1},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedService vision(nothingSeen(c.scores));
        ASSERT_TRUE(Sculptor::analyze(vision, photo(64, 48)));
        const auto calls = vision.calls();
        ASSERT_EQ(calls.size(), c.calls);
        // Call 0 is the whole photo's; the strips after it ask for hands and nothing else.
        for (std::size_t i = 1; i < calls.size(); ++i) {
            const vision::Requests& asked = calls[i].requests;
            EXPECT_TRUE(asked.handPose && asked.handPose->maximumHandCount == 8);
            EXPECT_FALSE(asked.personSegmentation || asked.humanRectangles ||
                         asked.faceRectangles || asked.animalRecognition || asked.classification);
        }
    }
}

TEST(Evidence, StripPointsMapBackToThePhoto) {
    // 202 pixels wide: the middle strip runs from 50.5 to 151.5, rounded out to 50…152.
    Script strip;
    // The list must exist though it is empty: a strip without a hand list would discard the whole
    // evidence.
    strip.handPose.emplace();
    Script middle;
    middle.handPose = {hand({{{0.0, 0.5}, 0.9f}})};
    ScriptedService vision(nothingSeen({{"food", 0.5f}}));
    // The first call gets the script with the food label; these answer the left, middle and right
    // strips in that order.
    vision.then(strip).then(middle).then(strip);

    const auto evidence = Sculptor::analyze(vision, photo(202, 100));
    ASSERT_TRUE(evidence);
    const auto calls = vision.calls();
    ASSERT_EQ(calls.size(), 4u);
    const std::int64_t widths[] = {202, 101, 102, 101};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].width, widths[i]) << i;
        EXPECT_EQ(calls[i].height, 100) << i;
    }
    EXPECT_TRUE(evidence->hasHands);
    ASSERT_EQ(evidence->people.size(), 1u);
    // The point lies on the middle strip's left edge, which is pixel 50 after rounding out.
    // Mapping back from the unrounded 50.5 would give exactly 0.25 and fail.
    EXPECT_NEAR(evidence->people[0].midX(), 50.0 / 202, 1e-12);
    EXPECT_NEAR(evidence->people[0].midY(), 0.5, 1e-12);
}

TEST(Evidence, ExclusionsArePeopleThenTheMasksRuns) {
    Script script = nothingSeen();
    script.faceRectangles = {seen(0.1, 0.6, 0.2, 0.3)};
    // 4 × 3: a run between two others, one closed by the row's end, two in the last row; 127
    // is no person.
    script.personSegmentation = {{test::personMask({127, 200, 200, 0,  //
                                                    0, 0, 128, 255,    //
                                                    255, 0, 255, 0},
                                                   4, 3)}};
    ScriptedService vision(script);
    const auto evidence = Sculptor::analyze(vision, photo(64, 48));
    ASSERT_TRUE(evidence);
    const double third = 1.0 / 3;
    // The face comes first, ahead of the runs from the mask.
    std::vector<geo::Rect> expected = evidence->people;
    ASSERT_EQ(expected.size(), 1u);
    // Row 0 has its run in columns 1 and 2 of 4, so it starts at 0.25 and is 0.5 wide. A run
    // covers one row: this one and the next share column 2 but stay separate rectangles.
    expected.push_back(rect(0.25, 0, 0.5, third));
    expected.push_back(rect(0.5, third, 0.5, third));
    expected.push_back(rect(0, 2.0 / 3, 0.25, third));
    expected.push_back(rect(0.5, 2.0 / 3, 0.25, third));
    EXPECT_EQ(evidence->exclusions(), expected);
}

TEST(Evidence, AScanAsksOnceAndOnlyWhenRead) {
    ScriptedService vision(nothingSeen());
    Sculptor::PhotoScan scan(vision, photo(64, 48));
    EXPECT_TRUE(vision.calls().empty());
    // Equal addresses on both reads show that the stored evidence is handed out again, not an
    // equal one made afresh.
    const Sculptor::Evidence* first = scan.evidence() ? &*scan.evidence() : nullptr;
    ASSERT_TRUE(first);
    EXPECT_EQ(&*scan.evidence(), first);
    EXPECT_EQ(vision.calls().size(), 1u);
}

// --- Failures: every one discards everything, and the scan never asks again -------------------

struct FailureCase {
    const char* name;
    LabelScores scores;
    int atCall;  // 1 the evidence's call, 2…4 the strips
    // What goes wrong at that call: the results are spoilt, the call throws, or the task is
    // cancelled while it runs.
    enum class What { spoil, throws, cancel } what;
    // Called for What::spoil alone; the other kinds leave it null.
    std::function<void(vision::Results&)> spoil;
    // Equal to atCall in each case, since no call may follow the one that went wrong.
    std::size_t calls;
};

// Scores high enough to bring the strips; without them calls 2 to 4 would never happen.
const LabelScores food{{"food", 0.5f}};

using What = FailureCase::What;
const FailureCase failureCases[] = {
    {"the call fails", {}, 1, What::throws, nullptr, 1},
    {"no segmentation list",
     {},
     1,
     What::spoil,
     [](vision::Results& r) { r.personSegmentation.reset(); },
     1},
    {"no mask", {}, 1, What::spoil, [](vision::Results& r) { r.personSegmentation->clear(); }, 1},
    {"an unreadable mask",
     {},
     1,
     What::spoil,
     [](vision::Results& r) {
         // The list holds one entry here, so the failure has to come from reading the mask, not
         // from finding none.
         r.personSegmentation = {{gfx::PixelBuffer(0x4C303038, 4, 2, 4, nullptr)}};
     },
     1},
    {"no body list", {}, 1, What::spoil, [](vision::Results& r) { r.humanRectangles.reset(); }, 1},
    {"no face list", {}, 1, What::spoil, [](vision::Results& r) { r.faceRectangles.reset(); }, 1},
    {"no animal list",
     {},
     1,
     What::spoil,
     [](vision::Results& r) { r.animalRecognition.reset(); },
     1},
    {"no classification list",
     {},
     1,
     What::spoil,
     [](vision::Results& r) { r.classification.reset(); },
     1},
    {"no hand list", {}, 1, What::spoil, [](vision::Results& r) { r.handPose.reset(); }, 1},
    {"a hand's points can't be read",
     {},
     1,
     What::spoil,
     [](vision::Results& r) {
         // The hand is listed but has no points to read. That is a failure, whereas points that
         // are merely weak just give no box.
         r.handPose = {{0.9f, std::nullopt}};
     },
     1},
    {"cancelled during the call", {}, 1, What::cancel, nullptr, 1},
    {"cancelled before a strip", food, 2, What::cancel, nullptr, 2},
    {"a strip's call fails", food, 3, What::throws, nullptr, 3},
    {"a strip without a hand list", food, 2, What::spoil,
     [](vision::Results& r) { r.handPose.reset(); }, 2},
};

TEST(Evidence, AnyFailureLeavesTheScanWithoutEvidence) {
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(c.name);
        // Gives the healthy answers; the service below passes them on, damages the one at atCall
        // and records the calls that are counted at the end.
        ScriptedService script(nothingSeen(c.scores));
        std::stop_source cancel;
        int call = 0;
        ScriptedService vision([&](const vision::Requests& requests, const gfx::Image& image) {
            vision::Results results = script.perform(requests, image);
            if (++call != c.atCall) return results;
            switch (c.what) {
                case What::spoil:
                    c.spoil(results);
                    break;
                case What::throws:
                    throw vision::Error("scripted failure");
                case What::cancel:
                    // The results are still returned whole, so the stop has to be noticed after
                    // the call. In the case at call 2 the two remaining strips are then not asked
                    // for.
                    cancel.request_stop();
                    break;
            }
            return results;
        });
        Sculptor::PhotoScan scan(vision, photo(64, 48), cancel.get_token());
        EXPECT_FALSE(scan.evidence());
        // The second read must not try again: a retry would raise the call count checked next.
        EXPECT_FALSE(scan.evidence());
        EXPECT_EQ(vision.calls().size(), c.calls);
    }
}

}  // namespace
}  // namespace qv

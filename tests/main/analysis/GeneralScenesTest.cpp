/*
 * Checks three jobs of Sculptor: finding the row where a street may start, deciding whether a
 * photo may become a general scene, and cropping and building a postcard. The first two run
 * against ScriptedService, which plays back Scripts and records its calls, so the tables state
 * both the answer and how many vision calls it took. Both can ask for a second look after the
 * first evidence, and both treat an absent list in that look as a refusal, while an empty list
 * means nobody was found. The postcard tests use no vision service, but their fixture needs a
 * GuiApplication.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <functional>
#include <stop_token>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "main/analysis/SculptorDetail.h"
#include "platform/graphics/GuiApplication.h"
#include "tests/main/analysis/ScriptedVision.h"

namespace qv {
namespace {

using test::hand;
using test::nothingSeen;
using test::photo;
using test::Script;
using test::seen;
using vision::ScriptedService;
using Theme = charm::Kind;

// Without a second argument the survey has no theme, which a street start requires: the themed row
// below ends at 96 without a single vision call.
SceneSurvey survey(LabelScores scores, std::optional<Theme> theme = std::nullopt) {
    SceneSurvey s;
    s.kind = theme;
    s.scores = std::move(scores);
    return s;
}

// --- Street start ------------------------------------------------------------------------------

const LabelScores stairs{{"outdoor", 0.8f}, {"stairs", 0.6f}};
// Both labels clear their limits, since outdoor has to be above 0.4 and a rail or stairs label
// above 0.5. Stairs have their own constant because evidence that shows nobody is followed there
// by a second look, while the rail rows stay at one call.
const LabelScores railway{{"outdoor", 0.8f}, {"track_rail", 0.6f}};

// The start counts rows from the top on a scale of 96: 0 keeps the full height, 96 or more leaves
// nothing. The rows with a person or pet fit ceil(96 × bottom) + 2, where bottom is the lowest
// edge as a fraction from the top, held to at most 1.
struct StartCase {
    const char* name;
    SceneSurvey survey;
    std::function<void(Script&)> evidence;  // what the photo's evidence holds; nullptr: nothing
    std::optional<Script> stairPass;        // the second look on stairs; absent: nobody
    int start;
    // Vision calls expected in all: 0 means the survey alone settled it, 1 that the evidence was
    // fetched, 2 that the centre was looked at again.
    std::size_t calls;
};

TEST(StreetStart, IsTheRowBelowTheLowestPersonOnStreetsOfStairsRailsAndShops) {
    // The second look sees only the centred square, so its result has to be mapped back: 0.7 of
    // 200 rows is 140, plus the offset 50 is row 190 of 300, or 0.633. Times 96 that is 60.8,
    // rounded up to 61, plus 2 gives the expected 63.
    Script bodyInTheSquare;
    bodyInTheSquare.humanRectangles = {seen(0.4, 0.3, 0.2, 0.5)};  // its bottom 0.7 down
    Script failing;
    failing.failure = "scripted failure";
    // Scores exactly on a limit are refused, as outdoor 0.4 and storefront 0.25 show, while
    // storefront 0.26 passes. Vision boxes count y from the bottom, so y = 0.55 puts the lower
    // edge 0.45 down: 43.2 rounds up to 44, plus 2 is 46. A box with y = -0.3 would end at 1.3 and
    // is held to 1, giving 98.
    const StartCase cases[] = {
        {"themed survey", survey(stairs, Theme::skyline), nullptr, std::nullopt, 96, 0},
        {"no scores", survey({}), nullptr, std::nullopt, 96, 0},
        {"outdoor exactly 0.4", survey({{"outdoor", 0.4f}, {"stairs", 0.9f}}), nullptr,
         std::nullopt, 96, 0},
        {"no street label",
         survey({{"outdoor", 0.8f}, {"stairs", 0.5f}, {"track_rail", 0.5f}, {"storefront", 0.25f}}),
         nullptr, std::nullopt, 96, 0},
        {"a shop with nobody", survey({{"outdoor", 0.8f}, {"storefront", 0.26f}}), nullptr,
         std::nullopt, 0, 1},
        {"a body reaching 0.45 down", survey(railway),
         [](Script& s) { s.humanRectangles = {seen(0.1, 0.55, 0.2, 0.4)}; }, std::nullopt, 46, 1},
        {"a body reaching the bottom", survey(railway),
         [](Script& s) { s.humanRectangles = {seen(0.1, 0.0, 0.2, 0.4)}; }, std::nullopt, 98, 1},
        {"a box past the bottom", survey(railway),
         [](Script& s) { s.faceRectangles = {seen(0.1, -0.3, 0.2, 0.4)}; }, std::nullopt, 98, 1},
        {"a pet", survey(railway),
         [](Script& s) {
             // The lower edge lies 0.7 above the bottom, thus 0.3 down: 28.8 rounds up to 29, plus
             // 2 is 31. Pets push the start down just as people do.
             s.animalRecognition = {{{{0.1, 0.7}, {0.2, 0.2}}, 0.8f, "dog"}};
         },
         std::nullopt, 31, 1},
        {"a person-mask run in the last row", survey(railway),
         [](Script& s) {
             // Eight values in two rows of four, so the 200 falls in the last row and its run ends
             // at the bottom edge of the photo.
             s.personSegmentation = {{test::personMask({0, 0, 0, 0, 0, 0, 200, 0}, 4, 2)}};
         },
         std::nullopt, 98, 1},
        {"no evidence", survey(railway), [](Script& s) { s.failure = "scripted failure"; },
         std::nullopt, 96, 1},
        {"stairs with nobody", survey(stairs), nullptr, std::nullopt, 0, 2},
        {"stairs with a body in the centre", survey(stairs), nullptr, bodyInTheSquare, 63, 2},
        {"a failed second look", survey(stairs), nullptr, failing, 96, 2},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Script evidence = nothingSeen();
        // An empty std::function tests false, so rows with nullptr keep the evidence of
        // nothingSeen; calling it would throw.
        if (c.evidence) c.evidence(evidence);
        // The emplaced list is present but empty, which is the answer "nobody" and yields 0 on
        // stairs. Left unset, it would be no answer and yield 96, as the next test shows.
        Script nobody;
        nobody.humanRectangles.emplace();
        ScriptedService vision(evidence);
        // Answers the call after the evidence; rows that expect fewer than two calls leave it
        // unused.
        vision.then(c.stairPass.value_or(nobody));
        // Portrait: the centred square is 200 × 200 from row 50.
        Sculptor::PhotoScan scan(vision, photo(200, 300));
        EXPECT_EQ(Sculptor::streetStart(scan, c.survey), c.start);
        const auto calls = vision.calls();
        ASSERT_EQ(calls.size(), c.calls);
        if (calls.size() == 2) {
            // The second look asks for bodies and nothing else, on a square whose side is the
            // shorter side of the 200 × 300 photo.
            const vision::Requests& asked = calls[1].requests;
            EXPECT_TRUE(asked.humanRectangles);
            EXPECT_FALSE(asked.personSegmentation || asked.handPose || asked.faceRectangles ||
                         asked.animalRecognition || asked.classification);
            EXPECT_EQ(calls[1].width, 200);
            EXPECT_EQ(calls[1].height, 200);
        }
    }
}

TEST(StreetStart, ASecondLookWithoutABodyListGivesNoStart) {
    ScriptedService evidence(nothingSeen());
    int call = 0;
    ScriptedService vision([&](const vision::Requests& requests, const gfx::Image& image) {
        // Only the first call reaches the scripted evidence. The second returns Results with every
        // list unset, which must not pass for an empty staircase.
        if (++call == 1) return evidence.perform(requests, image);
        return vision::Results{};
    });
    Sculptor::PhotoScan scan(vision, photo(200, 300));
    EXPECT_EQ(Sculptor::streetStart(scan, survey(stairs)), 96);
}

// --- General scenes ----------------------------------------------------------------------------

// The bytes of an opaque picture in a format the image source reads.
QByteArray pictureBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    QByteArray bytes;
    // QBuffer writes into the array it points to, so bytes has to outlive it, and save needs the
    // device open for writing.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 50);
    return bytes;
}

// Scores that pass both looks. The sky label is not required: a row below with only outdoor and a
// faint people label is allowed too.
const LabelScores outside{{"outdoor", 0.8f}, {"sky", 0.7f}};

Sculptor::Evidence clearEvidence(LabelScores scores = outside) {
    Sculptor::Evidence evidence;
    // Zero everywhere means no person pixel. The number of values has to equal 4 × 2, and one case
    // writes to index 5.
    evidence.mask = {std::vector<std::uint8_t>(8, 0), 4, 2};
    evidence.scores = std::move(scores);
    return evidence;
}

// The second look's answer: the four lists, with these labels and nothing seen.
Script secondLook(LabelScores scores = outside) {
    Script script;
    script.humanRectangles.emplace();
    script.faceRectangles.emplace();
    script.handPose.emplace();
    script.classification = test::classified(scores);
    return script;
}

// The defaults describe a photo refused before any second look, so a row names only what differs.
// Designated initialisers must follow the order of these fields.
struct SceneCase {
    const char* name;
    std::optional<Sculptor::Evidence> evidence = clearEvidence();
    SkipReason first = SkipReason::noSubject;
    Script look = secondLook();
    bool allowed = false;
    std::size_t calls = 0;
};

std::vector<SceneCase> sceneCases() {
    // Changes one thing in otherwise clear evidence, so a refusal can be traced to that one thing.
    auto with = [](auto change) {
        Sculptor::Evidence e = clearEvidence();
        change(e);
        return e;
    };
    auto looking = [](auto change) {
        Script s = secondLook();
        change(s);
        return s;
    };
    std::vector<SceneCase> cases;
    // After any of these four first reasons an empty outdoor photo is still allowed, at the price
    // of one more call.
    for (const SkipReason first :
         {SkipReason::noSubject, SkipReason::cutOff, SkipReason::size, SkipReason::unsupported})
        cases.push_back(
            {.name = "an empty outdoor scene", .first = first, .allowed = true, .calls = 1});
    // These reasons refuse by themselves, clear evidence or not, before a call is spent.
    for (const SkipReason first : {SkipReason::unavailable, SkipReason::people, SkipReason::living})
        cases.push_back({.name = "a first reason that rules it out", .first = first});
    cases.push_back({.name = "no evidence", .evidence = std::nullopt});
    const geo::Rect somewhere{{0.1, 0.1}, {0.1, 0.1}};
    cases.push_back({.name = "a face", .evidence = with([&](auto& e) { e.faces = {somewhere}; })});
    cases.push_back({.name = "a body", .evidence = with([&](auto& e) { e.bodies = {somewhere}; })});
    cases.push_back({.name = "a pet", .evidence = with([&](auto& e) { e.pets = {somewhere}; })});
    // The flag alone must refuse, because a hand can be reported without a rectangle to go with
    // it.
    cases.push_back(
        {.name = "a hand without a box", .evidence = with([](auto& e) { e.hasHands = true; })});
    // Index 5 is the second column of the second row. One pixel at 128 is enough to refuse.
    cases.push_back(
        {.name = "a person pixel", .evidence = with([](auto& e) { e.mask.values[5] = 128; })});
    // The braces build an empty score list instead of selecting the default argument, so the
    // outdoor label is gone.
    cases.push_back({.name = "no labels", .evidence = clearEvidence({})});
    // The limit itself refuses: people at 0.1 stops before the second look, 0.099 goes on and is
    // allowed.
    cases.push_back({.name = "people exactly 0.1",
                     .evidence = clearEvidence({{"outdoor", 0.8f}, {"people", 0.1f}})});
    cases.push_back({.name = "people just below 0.1",
                     .evidence = clearEvidence({{"outdoor", 0.8f}, {"people", 0.099f}}),
                     .allowed = true,
                     .calls = 1});
    cases.push_back(
        {.name = "an adult", .evidence = clearEvidence({{"outdoor", 0.8f}, {"adult", 0.1f}})});
    cases.push_back(
        {.name = "a child", .evidence = clearEvidence({{"outdoor", 0.8f}, {"child", 0.2f}})});
    cases.push_back(
        {.name = "an animal", .evidence = clearEvidence({{"outdoor", 0.8f}, {"animal", 0.45f}})});
    // From here on the first evidence is clear, so the second look takes place and does the
    // refusing: one call, not allowed.
    cases.push_back(
        {.name = "a body at second look",
         .look = looking([](Script& s) { s.humanRectangles = {seen(0.1, 0.1, 0.2, 0.5)}; }),
         .calls = 1});
    cases.push_back(
        {.name = "a face at second look",
         .look = looking([](Script& s) { s.faceRectangles = {seen(0.1, 0.1, 0.2, 0.2)}; }),
         .calls = 1});
    cases.push_back({.name = "a hand at second look",
                     .look = looking([](Script& s) { s.handPose = {hand({})}; }),
                     .calls = 1});
    cases.push_back({.name = "people among the new labels",
                     .look = secondLook({{"outdoor", 0.8f}, {"people", 0.3f}}),
                     .calls = 1});
    // Empty scores again, this time in the second look: the outdoor label from the first evidence
    // does not carry over.
    cases.push_back({.name = "no new labels", .look = secondLook({}), .calls = 1});
    // A dashboard at 0.1, or a car at 0.4 in the next row, outweighs an outdoor score of 0.8.
    cases.push_back({.name = "a dashboard at 0.1",
                     .look = secondLook({{"outdoor", 0.8f}, {"dashboard", 0.1f}}),
                     .calls = 1});
    cases.push_back({.name = "a car at 0.4",
                     .look = secondLook({{"outdoor", 0.8f}, {"car", 0.4f}}),
                     .calls = 1});
    // A failing service counts as a refusal and its error does not reach the caller.
    cases.push_back({.name = "a failed second look",
                     .look = looking([](Script& s) { s.failure = "scripted failure"; }),
                     .calls = 1});
    return cases;
}

TEST(GeneralScene, OnlyAnEmptyExteriorSeenTwiceMayBecomeAPostcard) {
    const auto source = imageio::ImageSource::open(pictureBytes(64, 32));
    ASSERT_TRUE(source);
    for (const SceneCase& c : sceneCases()) {
        // Four rows share one name, so the first reason is added to tell them apart in a failure
        // message.
        SCOPED_TRACE(std::string(c.name) + " after " + std::string(name(c.first)));
        ScriptedService vision(c.look);
        const Sculptor sculptor(vision);
        EXPECT_EQ(sculptor.allowsGeneralScene(c.evidence, c.first, &*source), c.allowed);
        EXPECT_EQ(vision.calls().size(), c.calls);
    }
}

TEST(GeneralScene, TheSecondLookIsOneCallOnAnUprightCopyOf1536Pixels) {
    const auto source = imageio::ImageSource::open(pictureBytes(1600, 800));
    ASSERT_TRUE(source);
    ScriptedService vision(secondLook());
    const Sculptor sculptor(vision);
    EXPECT_TRUE(sculptor.allowsGeneralScene(clearEvidence(), SkipReason::size, &*source));
    const auto calls = vision.calls();
    ASSERT_EQ(calls.size(), 1u);
    // The longer side comes down from 1600 to 1536 and the shorter one follows in proportion: 800
    // × 1536 / 1600 = 768.
    EXPECT_EQ(calls[0].width, 1536);
    EXPECT_EQ(calls[0].height, 768);
    const vision::Requests& asked = calls[0].requests;
    EXPECT_TRUE(asked.classification && asked.humanRectangles && asked.faceRectangles &&
                asked.handPose);
    EXPECT_EQ(asked.handPose->maximumHandCount, 8);
    // Person pixels and pets are judged on the first evidence only, so the second look does not
    // pay for them.
    EXPECT_FALSE(asked.personSegmentation || asked.animalRecognition);
}

TEST(GeneralScene, CancellationOrAMissingListAnswersNo) {
    const auto source = imageio::ImageSource::open(pictureBytes(64, 32));
    ASSERT_TRUE(source);
    {
        // Without a source there is no second look.
        ScriptedService vision(secondLook());
        EXPECT_FALSE(
            Sculptor(vision).allowsGeneralScene(clearEvidence(), SkipReason::size, nullptr));
        EXPECT_TRUE(vision.calls().empty());
    }
    {
        // A stop requested beforehand must be noticed before the service is asked, hence the empty
        // call list.
        std::stop_source cancel;
        cancel.request_stop();
        ScriptedService vision(secondLook());
        EXPECT_FALSE(Sculptor(vision).allowsGeneralScene(clearEvidence(), SkipReason::size,
                                                         &*source, cancel.get_token()));
        EXPECT_TRUE(vision.calls().empty());
    }
    {
        // Cancelled while the vision requests ran.
        std::stop_source cancel;
        // The wrapped service gives a complete, favourable answer, so only a check of the token
        // after the call can turn it into a no.
        ScriptedService look(secondLook());
        ScriptedService vision([&](const vision::Requests& requests, const gfx::Image& image) {
            cancel.request_stop();
            return look.perform(requests, image);
        });
        EXPECT_FALSE(Sculptor(vision).allowsGeneralScene(clearEvidence(), SkipReason::size,
                                                         &*source, cancel.get_token()));
    }
    // Each function removes one of the four lists from a favourable answer. One list missing is
    // enough to refuse, because the absence of people was then not established.
    for (const auto& drop : std::vector<std::function<void(vision::Results&)>>{
             [](vision::Results& r) { r.classification.reset(); },
             [](vision::Results& r) { r.humanRectangles.reset(); },
             [](vision::Results& r) { r.faceRectangles.reset(); },
             [](vision::Results& r) { r.handPose.reset(); }}) {
        ScriptedService look(secondLook());
        ScriptedService vision([&](const vision::Requests& requests, const gfx::Image& image) {
            vision::Results results = look.perform(requests, image);
            drop(results);
            return results;
        });
        EXPECT_FALSE(
            Sculptor(vision).allowsGeneralScene(clearEvidence(), SkipReason::size, &*source));
    }
}

// --- Picture postcards -------------------------------------------------------------------------

struct CropCase {
    const char* name;
    std::int64_t width, height;
    // Measured from the top as a fraction of the height: 0 is the upper edge, 1 the lower.
    double horizon;
    geo::Rect crop;
};

TEST(Postcard, CropsToACardAroundTheHorizon) {
    // The expected sizes keep width / height between 0.62 and 2.2, cut to whole pixels: 1000 /
    // 0.62 gives 1612, 1000 × 2.2 gives 2200. Tall photos are cropped about the middle, (6000 −
    // 4838) / 2 = 581, unless the horizon would lie too low in the card. With 0.9 it is at row
    // 2700 and is held at 88 % of the card: 2700 − 0.88 × 1612 leaves 1281. The result stays
    // inside the photo, at most 3000 − 1612 = 1388.
    const CropCase cases[] = {
        {"landscape, the whole photo", 4000, 3000, 0.5, {{0, 0}, {4000, 3000}}},
        {"portrait, centred", 3000, 6000, 0.3, {{0, 581}, {3000, 4838}}},
        {"panorama, centred across", 8000, 1000, 0.5, {{2900, 0}, {2200, 1000}}},
        {"portrait, low horizon at 88 %", 1000, 3000, 0.9, {{0, 1281}, {1000, 1612}}},
        {"portrait, horizon at the top", 1000, 3000, 0, {{0, 0}, {1000, 1612}}},
        {"portrait, horizon at the bottom", 1000, 3000, 1, {{0, 1388}, {1000, 1612}}},
    };
    for (const CropCase& c : cases) {
        EXPECT_EQ(detail::postcardCrop(c.width, c.height, c.horizon), c.crop) << c.name;
    }
}

class PostcardKeepsake : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so each postcard is built with the
    // application in place.
    static void SetUpTestSuite() { ASSERT_NE(gfx::ensureGuiApplication(), nullptr); }
};

// A landscape of sky over ground, opaque.
gfx::Image landscape(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(qRgb(120, 170, 230));
    for (int y = height / 2; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(90, 110, 60));
    }
    return *gfx::Image::fromQImage(image);
}

TEST_F(PostcardKeepsake, IsTheCropBuiltAsAPostcard) {
    struct Case {
        int width, height;
        double horizon;
        geo::Rect bounds;
    };
    // A portrait photo 300 × 600 with its horizon at 0.3: a card 483 high from row 58.
    const Case cases[] = {{400, 300, 0.5, {{0, 0}, {1, 1}}},
                          {300, 600, 0.3, {{0, 58.0 / 600}, {1, 483.0 / 600}}}};
    // In the second case 300 / 0.62 gives 483 rows, and half of the remaining 117, cut to a whole
    // row, is 58. The bounds are these rows divided by the photo height of 600.
    for (const Case& c : cases) {
        const auto card = Sculptor::postcard(landscape(c.width, c.height), c.horizon);
        ASSERT_TRUE(card) << c.width;
        ASSERT_TRUE(card->model);
        EXPECT_EQ(card->model->name(), "Postcard");
        EXPECT_EQ(card->bounds, c.bounds);
        // The pointer is null when the origin holds another kind, so it is tested before use.
        const auto* cut = card->origin.get<Sculpture::Origin::Cutout>();
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->pixels.form, SubjectPixels::Form::postcard);
        // Fractions such as 483 / 600 need not multiply back to a whole number exactly, hence the
        // rounding.
        EXPECT_EQ(cut->texture.width(), std::lround(c.bounds.width() * c.width));
        EXPECT_EQ(cut->texture.height(), std::lround(c.bounds.height() * c.height));
    }
}

TEST_F(PostcardKeepsake, NothingWhenCancelledOrWhenTheCropMakesNoCard) {
    std::stop_source cancel;
    cancel.request_stop();
    // The same photo and horizon give a card in the test above, so the stop request alone causes
    // the empty result.
    EXPECT_FALSE(Sculptor::postcard(landscape(400, 300), 0.5, cancel.get_token()));
    // A picture without opaque pixels has no grid to build from.
    const std::vector<std::uint8_t> clear(4 * 400 * 300, 0);
    EXPECT_FALSE(Sculptor::postcard(*gfx::Image::fromRGBA(clear, 400, 300), 0.5));
}

}  // namespace
}  // namespace qv

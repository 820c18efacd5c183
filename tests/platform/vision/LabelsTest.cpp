/*
 * Checks how detector output and plain pixel measurements turn into named labels with confidences.
 * The helpers paint synthetic 240 x 160 RGB pictures, roughen parts of them with seeded noise and
 * wrap them with an optional alpha mask; det makes detections in fractions of the frame. Single
 * rules for sky, water, buildings, plates, plants and crowds are tested on pictures that should
 * and should not trigger them, while classify is tested on the combined, sorted result. Some rules
 * build on others: one sky reading feeds the sky, sunset and night confidences, and the water body
 * rule takes the water confidence as input.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <set>

#include "platform/vision/Labels.h"

namespace qv::vision {
namespace {

// Several tests use literal rectangles, for example one reaching x = 180 and y = 100, so a smaller
// canvas would push them outside the matrix.
constexpr int W = 240, H = 160;

// The default box is centred and covers 4 % of the frame. Detections that leave it out therefore
// overlap completely, which the cat and dog cases rely on.
Detection det(int cls, float score, cv::Rect2f box = {0.4f, 0.4f, 0.2f, 0.2f}) {
    return {cls, score, box};
}

cv::Mat3b canvas(cv::Vec3b colour) {
    return cv::Mat3b(H, W, colour);
}

// Adds a value from 0 up to, but not including, amplitude to each channel. The addition saturates
// at 255, so noise only brightens, and the fixed seed keeps a picture the same from run to run.
// The rectangle must lie inside the image.
void noise(cv::Mat3b& m, cv::Rect r, int amplitude, int seed) {
    cv::Mat3b n(r.size());
    cv::RNG rng(seed);
    rng.fill(n, cv::RNG::UNIFORM, 0, amplitude);
    m(r) += n;
}

SceneImage scene(const cv::Mat3b& rgb, const cv::Mat1b& alpha = {}) {
    return makeSceneImage(rgb, alpha);
}

// Channels are in RGB order, not OpenCV's usual BGR: the 230 of kBlue is its blue.
const cv::Vec3b kBlue(90, 150, 230), kEarth(120, 80, 40), kWhite(245, 245, 245);

TEST(LabelTable, EveryMappedLabelIsInTheVocabulary) {
    std::set<std::string_view> seen;
    // A repeated vocabulary entry makes insert report false.
    for (std::string_view l : labelVocabulary()) EXPECT_TRUE(seen.insert(l).second) << l;
    for (int c = 0; c < 80; ++c)
        for (std::string_view l : labelsOfCocoClass(c))
            EXPECT_TRUE(isVocabularyLabel(l)) << cocoNames()[size_t(c)] << " -> " << l;
    // The class loop reaches only what the class table holds. Dog maps to mammal and animal there,
    // so a label such as canine would go unchecked without this list.
    for (std::string_view l :
         {"sky",        "sunset_sunrise", "night_sky", "water",    "lake",      "ocean",
          "water_body", "hill",           "mountain",  "building", "structure", "vegetation",
          "plant",      "grass",          "tree",      "forest",   "flower",    "outdoor",
          "crowd",      "plate",          "canine",    "feline"})
        EXPECT_TRUE(isVocabularyLabel(l)) << l;
    // Valid classes run from 0 to 79; the values just outside give an empty list, not an
    // out-of-range read.
    EXPECT_TRUE(labelsOfCocoClass(80).empty());
    EXPECT_TRUE(labelsOfCocoClass(-1).empty());
}

TEST(LabelTable, MapsTheClassesTheScreeningReadsByTheirNames) {
    // The labels are compared as a sequence, so their order counts. An empty list means the class
    // is known but names nothing.
    struct Case {
        const char* coco;
        std::vector<std::string_view> labels;
    } cases[] = {{"person", {"people"}},
                 {"cup", {"cup", "tableware"}},
                 {"cat", {"mammal", "animal"}},
                 {"dog", {"mammal", "animal"}},
                 {"bird", {"bird", "animal"}},
                 {"giraffe", {"mammal", "animal"}},
                 {"banana", {"fruit", "food"}},
                 {"bowl", {"bowl", "tableware"}},
                 {"potted plant", {"plant", "decorative_plant"}},
                 {"toilet", {}},
                 // On the labelled photos these were never the thing.
                 {"vase", {}},
                 {"dining table", {}}};
    for (const Case& k : cases) {
        // Looks the class up by name so that the cases do not depend on index numbers. An unknown
        // name leaves c at 80, and the assertion then stops the test before that index is used.
        int c = 0;
        while (c < 80 && std::string_view(cocoNames()[size_t(c)]) != k.coco) ++c;
        ASSERT_LT(c, 80) << k.coco;
        const auto got = labelsOfCocoClass(c);
        EXPECT_EQ(std::vector<std::string_view>(got.begin(), got.end()), k.labels) << k.coco;
    }
}

TEST(Classify, MapsDetectionsKeepsTheBestOfRepeatsAndSorts) {
    const cv::Mat3b grey = canvas({128, 128, 128});
    // cup 0.3 and 0.46, laptop 0.41, wine glass 0.5 (tableware again).
    const auto out =
        classify(scene(grey), {det(41, 0.3f), det(41, 0.46f), det(63, 0.41f), det(40, 0.5f)});
    std::vector<std::pair<std::string, float>> got;
    for (const auto& o : out) got.emplace_back(o.identifier, o.confidence);
    // The expected values go through imageConfidence, so a new calibration needs no edit here as
    // long as it keeps glass above cup above laptop. Tableware comes from both cup and glass and
    // must carry the glass value, the higher one.
    const float glass = imageConfidence(det(40, 0.5f)), cup = imageConfidence(det(41, 0.46f)),
                laptop = imageConfidence(det(63, 0.41f));
    // This is an exact comparison, order included. Labels of equal confidence, such as
    // drinking_glass and tableware, are expected in alphabetical order.
    const std::vector<std::pair<std::string, float>> want = {{"drinking_glass", glass},
                                                             {"tableware", glass},
                                                             {"cup", cup},
                                                             {"computer", laptop},
                                                             {"consumer_electronics", laptop}};
    EXPECT_EQ(got, want);
    // Flat grey gives no scene label, so with no detections nothing is named. That is also why the
    // list above holds detection labels only.
    EXPECT_TRUE(classify(scene(grey), {}).empty());
}

// A missing label reads as 0, so an expected 0 below covers both an absent label and one with no
// confidence.
float score(const std::vector<ClassificationObservation>& out, std::string_view label) {
    for (const auto& o : out)
        if (o.identifier == label) return o.confidence;
    return 0;
}

TEST(Classify, NamesACatOrADogOnlyWhenItLeadsTheOtherSpecies) {
    const cv::Rect2f other(0.0f, 0.0f, 0.2f, 0.2f);  // apart from the default box
    // A species needs a sufficient score and a clear lead over its rival on the same box. Dog 0.7
    // against cat 0.6 names neither, while 0.8 against 0.45 names the dog. The last case puts the
    // rival in a separate box, where both are named although the scores differ by only 0.02.
    struct Case {
        const char* what;
        std::vector<Detection> detections;
        float canine, feline;
    } cases[] = {
        {"a dog at 0.48 (the detector's score on a tabby close-up)", {det(16, 0.48f)}, 0, 0},
        {"a clear dog", {det(16, 0.6f)}, imageConfidence(det(16, 0.6f)), 0},
        {"a clear cat", {det(15, 0.55f)}, 0, imageConfidence(det(15, 0.55f))},
        {"dog and cat close on one box", {det(16, 0.7f), det(15, 0.6f)}, 0, 0},
        {"dog well ahead of a cat on one box",
         {det(16, 0.8f), det(15, 0.45f)},
         imageConfidence(det(16, 0.8f)),
         0},
        {"a cat beside a dog elsewhere",
         {det(15, 0.6f), det(16, 0.58f, other)},
         imageConfidence(det(16, 0.58f, other)),
         imageConfidence(det(15, 0.6f))},
    };
    for (const Case& c : cases) {
        const auto out = classify(scene(canvas({128, 128, 128})), c.detections);
        EXPECT_FLOAT_EQ(score(out, "canine"), c.canine) << c.what;
        EXPECT_FLOAT_EQ(score(out, "feline"), c.feline) << c.what;
        // Withholding the species must not lose the broader labels: the dog at 0.48 is still an
        // animal and a mammal.
        EXPECT_GT(score(out, "animal"), 0.0f) << c.what;
        EXPECT_GT(score(out, "mammal"), 0.0f) << c.what;
    }
}

TEST(Classify, NamesTheImageFromBoxesLargeEnoughAtCalibratedConfidences) {
    // A range of [0, 0.01) means practically absent. Size matters as much as score: 0.5 on a
    // pebble of 0.05 * 0.06 = 0.3 % of the frame counts for nothing, while 0.38 on a cat covering
    // 81 % must reach 0.45, more than the raw score. People differ, since 0.6 on 0.5 % of the
    // frame still has to give at least 0.5.
    struct Case {
        const char* what;
        Detection detection;
        const char* label;
        float atLeast, below;  // the label's confidence lies in [atLeast, below)
    } cases[] = {
        // Six white pebbles of 0.04-0.3 % of the frame read as sheep at 0.32-0.50.
        {"a pebble read as a sheep", det(18, 0.5f, {0.5f, 0.5f, 0.05f, 0.06f}), "animal", 0, 0.01f},
        {"a distant boat read as a bird", det(14, 0.45f, {0.3f, 0.6f, 0.09f, 0.1f}), "bird", 0,
         0.01f},
        // The detector's box on a tabby kitten filling the frame scores 0.38.
        {"a cat filling the frame", det(15, 0.38f, {0.05f, 0.05f, 0.9f, 0.9f}), "animal", 0.45f, 1},
        {"its mammal follows", det(15, 0.38f, {0.05f, 0.05f, 0.9f, 0.9f}), "mammal", 0.45f, 1},
        {"a weak small box stays weak", det(41, 0.3f, {0.4f, 0.4f, 0.12f, 0.12f}), "cup", 0.05f,
         0.45f},
        // A frame-filling wave read as a person at 0.31; pedestrians far down a street.
        {"a weak person filling the frame", det(0, 0.31f, {0.05f, 0.05f, 0.9f, 0.9f}), "people",
         0, 0.5f},
        {"a clear person of 0.5 % of the frame", det(0, 0.6f, {0.4f, 0.4f, 0.05f, 0.1f}),
         "people", 0.5f, 1},
        // A flower close-up read as a bird at 0.39, a bee at 0.37; a real bird scores 0.56.
        {"a flower read as a bird", det(14, 0.39f, {0.02f, 0.02f, 0.96f, 0.96f}), "bird", 0,
         0.3f},
        {"its animal follows", det(14, 0.39f, {0.02f, 0.02f, 0.96f, 0.96f}), "animal", 0, 0.45f},
        {"a bird filling the frame", det(14, 0.56f, {0.1f, 0.1f, 0.75f, 0.75f}), "bird", 0.3f, 1},
        {"a bird's animal", det(14, 0.56f, {0.1f, 0.1f, 0.75f, 0.75f}), "animal", 0.45f, 1},
        // Kites on cartoon houses, teddy bears on flowers and fruit.
        {"a kite", det(33, 0.4f, {0.1f, 0.1f, 0.8f, 0.8f}), "toy", 0, 0.01f},
        {"a teddy bear", det(77, 0.47f, {0.1f, 0.1f, 0.8f, 0.8f}), "toy", 0, 0.01f},
    };
    for (const Case& c : cases) {
        // Each detection is judged alone and without pixels, so no scene rule or second box can
        // affect the number.
        const float got = score(classifyDetections({c.detection}), c.label);
        EXPECT_GE(got, c.atLeast) << c.what;
        EXPECT_LT(got, c.below) << c.what;
    }
}

// The measured labels' confidences: monotone in the rule's number, within 0...1, nothing under
// the floor; the labels the photos showed wrong whenever their rule fired name nothing at all.
TEST(RuleConfidence, MonotoneAndSilentWhereTheRuleCannotTell) {
    // Plate is also among the labels that keep their own numbers further down, so it has to meet
    // both demands: unchanged at 0.3 and 0.6, and zero under 0.05.
    const std::vector<std::string_view> mapped = {
        "sky",   "night_sky", "water", "lake",  "water_body", "hill",      "mountain", "vegetation",
        "plant", "flower",    "tree",  "grass", "building",   "structure", "outdoor",  "plate"};
    for (std::string_view label : mapped) {
        float last = 0;
        for (int i = 0; i <= 100; ++i) {
            const float raw = float(i) / 100;
            const float p = ruleConfidence(label, raw);
            EXPECT_GE(p, 0.0f) << label << " " << raw;
            EXPECT_LE(p, 1.0f) << label << " " << raw;
            // Covers raw values 0.00 to 0.04, which must give exactly zero. The value 0.05 itself
            // is not bound by this check.
            if (raw < 0.05f) EXPECT_EQ(p, 0.0f) << label << " " << raw;
            // Equal neighbours are allowed, so a calibration may have flat steps but may never
            // fall as the raw value rises.
            EXPECT_GE(p, last) << label << " " << raw;
            last = p;
        }
        // A label stuck at zero would pass every check in the loop above; this one catches it.
        EXPECT_GT(ruleConfidence(label, 1.0f), 0.0f) << label;
    }
    // Forest is a real vocabulary label and still yields zero at every strength, just like a name
    // that does not exist.
    for (std::string_view label : {"forest", "no_such_label"})
        for (float raw : {0.05f, 0.5f, 1.0f}) EXPECT_EQ(ruleConfidence(label, raw), 0.0f) << label;
    // The crowd rule counts the detector's people, the photos hold two plates at all, and the
    // sunset and open-sea rules never reached their thresholds there: they keep their own numbers.
    for (std::string_view label : {"crowd", "plate", "sunset_sunrise", "ocean"})
        for (float raw : {0.3f, 0.6f}) EXPECT_FLOAT_EQ(ruleConfidence(label, raw), raw) << label;
}

TEST(CrowdRule, RisesWithThePeopleDetected) {
    // The expected values follow (people - 2) / 5, held between 0 and 1: 3 people give 0.2, 5 give
    // 0.6, and from 7 on the result stays at 1.
    struct Case {
        int people;
        float crowd;
    } cases[] = {{0, 0.0f}, {2, 0.0f}, {3, 0.2f}, {5, 0.6f}, {7, 1.0f}, {12, 1.0f}};
    for (const Case& c : cases) {
        // All the people share the same box, so the rule has to count detections without merging
        // overlapping ones.
        std::vector<Detection> d(size_t(c.people), det(0, 0.5f));
        d.push_back(det(2, 0.9f));  // a car is nobody
        EXPECT_NEAR(crowdConfidence(d), c.crowd, 1e-6) << c.people;
    }
}

SkyReading sky(const cv::Mat3b& m, const cv::Mat1b& alpha = {}) {
    return readSky(scene(m, alpha));
}

TEST(SkyRule, SmoothBlueAtTheTopIsSky) {
    cv::Mat3b m = canvas(kEarth);
    m(cv::Rect(0, 0, W, H / 2)).setTo(kBlue);
    noise(m, {0, H / 2, W, H / 2}, 40, 1);
    EXPECT_GE(skyConfidence(sky(m)), 0.9f);
    const auto out = classify(scene(m), {});
    ASSERT_FALSE(out.empty());
    // With no detections the labels come from the pixels alone, and outdoor must be sorted ahead
    // of any other scene label.
    EXPECT_EQ(out[0].identifier, "outdoor");
}

TEST(SkyRule, BlueThatIsNotSkyIsNot) {
    struct Case {
        const char* what;
        cv::Mat3b image;
        cv::Mat1b alpha;
    };
    // Copying a cv::Mat shares its pixels, so each picture gets its own canvas and is finished
    // before it is pushed; drawing on it later would change the stored case.
    std::vector<Case> cases;
    cases.push_back({"a blue backdrop all around", canvas(kBlue), {}});
    cv::Mat3b middle = canvas(kEarth);
    // Spans x 60 to 180 and y 40 to 100, so the blue touches no edge of the frame.
    middle(cv::Rect(60, 40, 120, 60)).setTo(kBlue);
    cases.push_back({"a blue object in the middle", middle, {}});
    cv::Mat3b overcast = canvas(kEarth);
    overcast(cv::Rect(0, 0, W, H / 2)).setTo(kWhite);
    cases.push_back({"white over a plain floor (a wall, not an overcast sky)", overcast, {}});
    cv::Mat3b cutout = canvas(kEarth);
    cutout(cv::Rect(0, 0, W, H / 2)).setTo(kBlue);
    cv::Mat1b alpha(H, W, uint8_t(255));
    // Only the brown lower half stays opaque. The colour under the transparent half is still sky
    // blue, so a rule that ignored alpha would report sky.
    alpha(cv::Rect(0, 0, W, H / 2)).setTo(0);
    cases.push_back({"blue that is transparent", cutout, alpha});
    cv::Mat3b page = canvas(kWhite);  // white with dark lines of text
    for (int y = 20; y < H; y += 12) page(cv::Rect(10, y, W - 20, 3)).setTo(cv::Vec3b(30, 30, 30));
    cases.push_back({"a page of text", page, {}});
    cv::Mat3b warm = canvas(kEarth);  // warm, but veined like petals or wood
    warm(cv::Rect(0, 0, W, H / 2)).setTo(cv::Vec3b(240, 130, 40));
    for (int x = 0; x < W; x += 6) cv::line(warm, {x, 0}, {x + 20, H / 2}, cv::Scalar(200, 90, 20));
    cases.push_back({"an orange top with veins", warm, {}});
    cv::Mat3b dark = canvas({20, 15, 10});  // a brown-black backdrop with a candle
    dark(cv::Rect(100, 60, 20, 60)).setTo(cv::Vec3b(250, 240, 200));
    cases.push_back({"a dark backdrop indoors", dark, {}});
    // The comparison is with exactly zero, so even a faint trace of sky in one of these pictures
    // fails.
    for (const Case& c : cases) EXPECT_EQ(sky(c.image, c.alpha).total(), 0.0) << c.what;
}

TEST(SkyRule, CloudsBesideBlueCount) {
    cv::Mat3b m = canvas(kEarth);
    m(cv::Rect(0, 0, W, H / 2)).setTo(kBlue);
    // Paints over the left half of the blue. The white counts here because blue sky lies beside
    // it, unlike the white wall over a plain floor in the test above.
    m(cv::Rect(0, 0, W / 2, H / 2)).setTo(kWhite);
    noise(m, {0, H / 2, W, H / 2}, 40, 2);
    EXPECT_GE(skyConfidence(sky(m)), 0.9f);
}

TEST(SkyRule, OvercastEveningAndNightSkies) {
    cv::Mat3b overcast = canvas({70, 60, 50});  // bright grey over dark land
    overcast(cv::Rect(0, 0, W, H / 2)).setTo(cv::Vec3b(225, 225, 228));
    // The ground is what separates this from the wall case: it is darker than the plain floor
    // there, and textured.
    noise(overcast, {0, H / 2, W, H / 2}, 60, 6);
    EXPECT_GE(sky(overcast).cloud, 0.9);
    EXPECT_GE(skyConfidence(sky(overcast)), 0.9f);

    cv::Mat3b dusk = canvas({40, 30, 40});  // an orange glow over a dark shore
    // The glow runs from (250, 150, 60) in the top row to (171, 71, 99) in row 79, so red stays
    // the strongest channel all the way down.
    for (int y = 0; y < H / 2; ++y)
        dusk.row(y).setTo(cv::Vec3b(uint8_t(250 - y), uint8_t(150 - y), uint8_t(60 + y / 2)));
    noise(dusk, {0, H / 2, W, H / 2}, 50, 7);
    EXPECT_GE(sunsetConfidence(sky(dusk)), 0.9f);
    EXPECT_GE(skyConfidence(sky(dusk)), 0.9f);

    cv::Mat3b night = canvas({10, 10, 30});  // dark blue over a lit street
    night(cv::Rect(0, H / 2, W, H / 2)).setTo(cv::Vec3b(60, 50, 40));
    // Twelve small lights, at x = 10 to 230, in a row just below the dark half.
    for (int x = 10; x < W; x += 20) night(cv::Rect(x, H / 2 + 10, 4, 4)).setTo(kWhite);
    EXPECT_GE(nightSkyConfidence(sky(night)), 0.9f);
    // Repainting the lower half erases the lights and leaves the sky as it was. The result must
    // drop to zero, so darkness above is not enough without lights below.
    night(cv::Rect(0, H / 2, W, H / 2)).setTo(cv::Vec3b(60, 50, 40));  // the lights off
    EXPECT_EQ(nightSkyConfidence(sky(night)), 0.0f);
}

TEST(SkyRule, ABlurredWarmBackgroundIsNoDusk) {
    // A smooth orange gradient from top to bottom, as a long lens blurs the ground behind a
    // snake or a cheetah, and the textured subject in front, over most of the bottom edge.
    auto behind = [](cv::Rect subject) {
        cv::Mat3b m(H, W);
        // Unlike the dusk picture, the gradient does not stop at a shore: it goes on to (161, 97,
        // 50) in the bottom row, wherever the subject leaves it visible.
        for (int y = 0; y < H; ++y)
            m.row(y).setTo(cv::Vec3b(uint8_t(240 - y / 2), uint8_t(150 - y / 3), uint8_t(50)));
        m(subject).setTo(cv::Vec3b(90, 80, 50));
        noise(m, subject, 80, 11);
        return m;
    };
    // Each subject reaches the bottom row and hides 150, 190 or 140 of its 240 pixels, so warm
    // background still shows beside it.
    struct Case {
        const char* what;
        cv::Rect subject;
    } cases[] = {
        {"a subject rising from the bottom", {50, 50, 150, H - 50}},
        {"a wide subject low in the frame", {30, 90, 190, H - 90}},
        {"a subject off to one side", {0, 40, 140, H - 40}},
    };
    for (const Case& c : cases) {
        const SkyReading r = sky(behind(c.subject));
        EXPECT_EQ(r.dusk, 0.0) << c.what;
        EXPECT_LT(sunsetConfidence(r), 0.05f) << c.what;
    }
}

TEST(WaterRule, TexturedBlueBelowTheSkyIsWater) {
    cv::Mat3b m = canvas({150, 190, 240});
    // The upper 70 rows stay pale sky and the lower 90 become darker blue, with noise added so
    // that the two differ in texture as well as colour.
    m(cv::Rect(0, H / 2 - 10, W, H / 2 + 10)).setTo(cv::Vec3b(20, 60, 120));
    noise(m, {0, H / 2 - 10, W, H / 2 + 10}, 30, 3);
    EXPECT_GE(waterConfidence(scene(m)), 0.8f);
    EXPECT_GE(skyConfidence(sky(m)), 0.8f);
    // A flat horizon right under the sky: open sea.
    const WaterBody body = waterBodyConfidence(scene(m), waterConfidence(scene(m)));
    // The water confidence passed in says how much water there is; this step decides its kind. A
    // straight horizon must favour ocean and keep lake close to zero.
    EXPECT_GE(body.ocean, 0.5f);
    EXPECT_LT(body.lake, 0.1f);
    // The same blue as a smooth wash from top to bottom is one sky, no water.
    cv::Mat3b sky = canvas({150, 190, 240});
    sky.row(H - 1).colRange(0, W / 3).setTo(kEarth);
    sky(cv::Rect(0, H - 20, W, 20)).setTo(kEarth);
    // From its declaration on, the local image named sky hides the helper function of that name,
    // so the helper cannot be called in the rest of this test.
    EXPECT_EQ(waterConfidence(scene(sky)), 0.0f);
}

TEST(BuildingRule, AFacadeOfWindowsIsABuilding) {
    cv::Mat3b facade = canvas({200, 190, 170});
    // Gives 5 rows of 7 dark windows, each 18 x 20 pixels on a 30 pixel grid.
    for (int y = 10; y + 20 < H; y += 30)
        for (int x = 10; x + 20 < W; x += 30)
            cv::rectangle(facade, cv::Rect(x, y, 18, 20), cv::Scalar(40, 50, 60), cv::FILLED);
    // The lines start at x = 5 and keep the same 30 pixel step, so they run through the wall
    // between the windows and stay unbroken over the full height.
    for (int x = 5; x < W; x += 30) cv::line(facade, {x, 0}, {x, H - 1}, cv::Scalar(90, 80, 70), 2);
    EXPECT_GE(buildingConfidence(scene(facade)), 0.5f);
}

TEST(BuildingRule, StoreysOfShortPillarsAreABuilding) {
    // Four storeys (a pagoda's): a dark beam, then pillars only 14 pixels
    // (9 % of the frame) high, then plain wall.
    cv::Mat3b storeys = canvas({210, 90, 40});
    // Each 40 pixel storey is 6 rows of beam, 14 of pillars and 20 of bare wall. No vertical edge
    // crosses from one storey to the next, so a rule that asks for tall lines would miss this
    // building.
    for (int y = 0; y + 40 <= H; y += 40) {
        storeys(cv::Rect(0, y, W, 6)).setTo(cv::Vec3b(40, 40, 50));
        for (int x = 8; x < W; x += 16)
            storeys(cv::Rect(x, y + 6, 4, 14)).setTo(cv::Vec3b(240, 220, 190));
    }
    EXPECT_GE(buildingConfidence(scene(storeys)), 0.5f);
}

TEST(BuildingRule, ACutOutsOwnStraightOutlineIsNot) {
    // A red box on transparency (the gas cylinder stamp's case): its sides
    // are straight, but they are the cut-out's outline.
    cv::Mat3b m = canvas({255, 255, 255});
    cv::Mat1b alpha(H, W, uint8_t(0));
    // Draws three boxes, at x = 30, 90 and 150, each 140 pixels tall. The alpha mask gets the same
    // rectangles, so every straight edge in the picture is also an edge of the mask and must not
    // count.
    for (int x = 30; x + 40 < W; x += 60) {
        m(cv::Rect(x, 10, 40, H - 20)).setTo(cv::Vec3b(200, 30, 30));
        alpha(cv::Rect(x, 10, 40, H - 20)).setTo(255);
    }
    EXPECT_EQ(buildingConfidence(scene(m, alpha)), 0.0f);
}

TEST(BuildingRule, NaturalShapesAreNot) {
    cv::Mat3b rings = canvas({60, 120, 60});
    // The rings have strong edges, but each is vertical only for a short stretch. The noise and
    // the flat grey cover the other extremes: edges in all directions and none at all.
    for (int r = 8; r < 200; r += 12)
        cv::circle(rings, {W / 2, H / 2}, r, cv::Scalar(200, 220, 120), 3);
    cv::Mat3b grass = canvas({40, 110, 30});
    noise(grass, {0, 0, W, H}, 120, 4);
    for (const auto& m : {rings, grass, canvas({128, 128, 128})})
        EXPECT_LT(buildingConfidence(scene(m)), 0.2f);
}

TEST(PlateRule, ABrightEllipseUnderTablewareIsAPlate) {
    cv::Mat3b m = canvas({60, 40, 30});
    // The ellipse spans x 30 to 210 and y 20 to 140. The detection box starts near (101, 61) and
    // is about 38 pixels square, so it fits the food circle in the middle.
    cv::ellipse(m, {W / 2, H / 2}, {90, 60}, 0, 0, 360, cv::Scalar(240, 240, 235), cv::FILLED);
    cv::circle(m, {W / 2, H / 2}, 20, cv::Scalar(180, 90, 40), cv::FILLED);  // the food
    const cv::Rect2f centre(0.42f, 0.38f, 0.16f, 0.24f);
    // All three conditions are needed. The lines below remove them one at a time: a person instead
    // of food, a box in the corner away from the ellipse, and a canvas without an ellipse.
    EXPECT_GE(plateConfidence(scene(m), {det(53, 0.5f, centre)}), 0.5f);  // pizza
    EXPECT_EQ(plateConfidence(scene(m), {det(0, 0.9f, centre)}), 0.0f);   // person
    EXPECT_EQ(plateConfidence(scene(m), {det(53, 0.5f, {0.0f, 0.0f, 0.1f, 0.1f})}), 0.0f);
    EXPECT_EQ(plateConfidence(scene(canvas({60, 40, 30})), {det(53, 0.5f, centre)}), 0.0f);
}

// A cut-out's outline is the plate when it is a clean ellipse well beyond the
// detected thing: a red saucer under a cup, not a cup cut tight nor a flower.
TEST(PlateRule, ACutOutsOwnEllipseUnderACupIsAPlateOfAnyColour) {
    const cv::Mat3b red = canvas({150, 40, 30});
    // In pixels this is x 72 to 168 and y 16 to 96, while the saucer spans x 10 to 230 and y 10 to
    // 150, so the outline reaches well past the cup.
    const cv::Rect2f cup(0.3f, 0.1f, 0.4f, 0.5f);
    cv::Mat1b saucer(H, W, uint8_t(0));
    cv::ellipse(saucer, {W / 2, H / 2}, {110, 70}, 0, 0, 360, 255, cv::FILLED);
    // The clone is needed because a plain copy would share pixels, and cutting the petals would
    // then damage the saucer too.
    cv::Mat1b flower = saucer.clone();
    // Each gap takes 15 of every 45 degrees, removing a third of the ellipse and leaving an
    // outline that is no longer a clean curve.
    for (int k = 0; k < 8; ++k)  // gaps between petals
        cv::ellipse(flower, {W / 2, H / 2}, {110, 70}, 0, 45 * k, 45 * k + 15, 0, cv::FILLED);
    struct Case {
        const char* what;
        cv::Mat1b alpha;
        cv::Rect2f box;
        // The upper limit of 1.1 lets a full confidence of 1 pass the strict comparison below.
        float atLeast, below;
    } cases[] = {
        {"saucer under its cup", saucer, cup, 0.5f, 1.1f},
        {"saucer without the cup", saucer, {0.02f, 0.02f, 0.96f, 0.96f}, 0.0f, 0.01f},
        {"petals around their heart", flower, cup, 0.0f, 0.01f},
    };
    for (const Case& c : cases) {
        const float plate = plateConfidence(scene(red, c.alpha), {det(41, 0.5f, c.box)});
        EXPECT_GE(plate, c.atLeast) << c.what;
        EXPECT_LT(plate, c.below) << c.what;
    }
    // A photo of the same colours has no outline of its own.
    EXPECT_EQ(plateConfidence(scene(red), {det(41, 0.5f, cup)}), 0.0f);
}

TEST(OutdoorRule, TheStrongestOfTheSceneAndOutdoorObjects) {
    // Water counts at nine tenths, so 0.5 gives 0.45 and beats sky at 0.2. A car lends its own
    // score of 0.6, while a cup at 0.9 adds nothing and the sky's 0.2 stands. Full tree evidence
    // beside half grass gives 0.8, not 1.
    struct Case {
        SceneEvidence evidence;
        std::vector<Detection> detections;
        float outdoor;
    } cases[] = {
        {{.sky = 0.2f, .water = 0.5f}, {}, 0.45f},
        {{.sky = 0.2f}, {det(2, 0.6f)}, 0.6f},   // car
        {{.sky = 0.2f}, {det(41, 0.9f)}, 0.2f},  // cup
        {{.landform = 0.7f}, {}, 0.7f},
        {{.grass = 0.5f, .tree = 1.0f}, {}, 0.8f},
        {{.forest = 0.6f}, {}, 0.6f},
        {{.building = 1.0f}, {}, 0.0f},  // a corridor has straight lines too
        {{}, {}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(outdoorConfidence(c.evidence, c.detections), c.outdoor);
}

TEST(VegetationRule, LeavesAreVegetationAMadeGreenIsNot) {
    cv::Mat3b leaves = canvas({30, 60, 20});
    cv::RNG rng(8);
    // Leaves of varied size, angle and brightness are scattered over the whole frame. Green g
    // leads each colour: g = 120 gives (40, 120, 30).
    for (int i = 0; i < 700; ++i) {
        const cv::Point c(rng.uniform(0, W), rng.uniform(0, H));
        const int g = rng.uniform(110, 220);
        cv::ellipse(leaves, c, {rng.uniform(3, 7), rng.uniform(2, 4)}, rng.uniform(0, 180), 0, 360,
                    cv::Scalar(g / 3, g, g / 4), cv::FILLED);
    }
    const Vegetation v = vegetationConfidence(scene(leaves));
    EXPECT_GE(v.vegetation, 0.8f);
    EXPECT_GE(v.forest, 0.5f);  // leaves over the whole frame, top included

    cv::Mat3b board = canvas({20, 90, 40});  // a circuit board: green with straight traces
    // Straight traces every 24 pixels in both directions give the board plenty of edges, so
    // texture alone must not turn green into vegetation.
    for (int y = 6; y < H; y += 24) board(cv::Rect(0, y, W, 3)).setTo(cv::Vec3b(200, 190, 120));
    for (int x = 6; x < W; x += 24) board(cv::Rect(x, 0, 3, H)).setTo(cv::Vec3b(200, 190, 120));
    EXPECT_LT(vegetationConfidence(scene(board)).vegetation, 0.1f);
    // The opposite case: a strong green without any texture must give exactly zero.
    EXPECT_EQ(vegetationConfidence(scene(canvas({40, 160, 40}))).vegetation, 0.0f);  // flat green
}

}  // namespace
}  // namespace qv::vision

namespace qv::vision {
namespace {

TEST(SceneRules, TinyAndThinImagesMeasureNothing) {
    // Sizes are width by height, so the thin cases are a column 1 pixel wide and a strip 2 pixels
    // high. They matter because one long side does not make up for a short one.
    for (cv::Size size : {cv::Size(1, 1), cv::Size(2, 1), cv::Size(1, 300), cv::Size(300, 2)}) {
        const SceneImage s = makeSceneImage(cv::Mat3b(size, cv::Vec3b(90, 150, 230)), {});
        // An OpenCV error raised on such a small matrix would surface here as an exception.
        EXPECT_NO_THROW(classify(s, {det(41, 0.5f)})) << size;
        EXPECT_EQ(buildingConfidence(s), 0.0f) << size;
        EXPECT_EQ(plateConfidence(s, {det(41, 0.5f)}), 0.0f) << size;
        const Landform land = landformConfidence(s, 0.0f);
        // Confidences are not negative, so a zero sum means that both are zero.
        EXPECT_EQ(land.hill + land.mountain, 0.0f) << size;
        EXPECT_EQ(vegetationConfidence(s).tree, 0.0f) << size;
        // Even with the water confidence given as 1, an image this small must not be called a
        // lake.
        EXPECT_EQ(waterBodyConfidence(s, 1.0f).lake, 0.0f) << size;
    }
}

}  // namespace
}  // namespace qv::vision

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <set>

#include "platform/vision/Labels.h"

namespace qv::vision {
namespace {

constexpr int W = 240, H = 160;

Detection det(int cls, float score, cv::Rect2f box = {0.4f, 0.4f, 0.2f, 0.2f}) {
    return {cls, score, box};
}

cv::Mat3b canvas(cv::Vec3b colour) {
    return cv::Mat3b(H, W, colour);
}

void noise(cv::Mat3b& m, cv::Rect r, int amplitude, int seed) {
    cv::Mat3b n(r.size());
    cv::RNG rng(seed);
    rng.fill(n, cv::RNG::UNIFORM, 0, amplitude);
    m(r) += n;
}

SceneImage scene(const cv::Mat3b& rgb, const cv::Mat1b& alpha = {}) {
    return makeSceneImage(rgb, alpha);
}

const cv::Vec3b kBlue(90, 150, 230), kEarth(120, 80, 40), kWhite(245, 245, 245);

TEST(LabelTable, EveryMappedLabelIsInTheVocabulary) {
    std::set<std::string_view> seen;
    for (std::string_view l : labelVocabulary()) EXPECT_TRUE(seen.insert(l).second) << l;
    for (int c = 0; c < 80; ++c)
        for (std::string_view l : labelsOfCocoClass(c))
            EXPECT_TRUE(isVocabularyLabel(l)) << cocoNames()[size_t(c)] << " -> " << l;
    for (std::string_view l : {"sky", "water", "building", "structure", "outdoor", "plate"})
        EXPECT_TRUE(isVocabularyLabel(l)) << l;
    EXPECT_TRUE(labelsOfCocoClass(80).empty());
    EXPECT_TRUE(labelsOfCocoClass(-1).empty());
}

TEST(LabelTable, MapsTheClassesTheScreeningReadsByTheirNames) {
    struct Case {
        const char* coco;
        std::vector<std::string_view> labels;
    } cases[] = {{"person", {"people"}},
                 {"cup", {"cup", "tableware"}},
                 {"cat", {"feline", "mammal", "animal"}},
                 {"dog", {"canine", "mammal", "animal"}},
                 {"bird", {"bird", "animal"}},
                 {"giraffe", {"mammal", "animal"}},
                 {"banana", {"fruit", "food"}},
                 {"bowl", {"bowl", "tableware"}},
                 {"potted plant", {"plant", "decorative_plant"}},
                 {"toilet", {}}};
    for (const Case& k : cases) {
        int c = 0;
        while (c < 80 && std::string_view(cocoNames()[size_t(c)]) != k.coco) ++c;
        ASSERT_LT(c, 80) << k.coco;
        const auto got = labelsOfCocoClass(c);
        EXPECT_EQ(std::vector<std::string_view>(got.begin(), got.end()), k.labels) << k.coco;
    }
}

TEST(Classify, MapsDetectionsKeepsTheBestOfRepeatsAndSorts) {
    const cv::Mat3b grey = canvas({128, 128, 128});
    // cup 0.3 and 0.46, dining table 0.41, wine glass 0.5 (tableware again).
    const auto out =
        classify(scene(grey), {det(41, 0.3f), det(41, 0.46f), det(60, 0.41f), det(40, 0.5f)});
    std::vector<std::pair<std::string, float>> got;
    for (const auto& o : out) got.emplace_back(o.identifier, o.confidence);
    const std::vector<std::pair<std::string, float>> want = {{"drinking_glass", 0.5f},
                                                             {"tableware", 0.5f},
                                                             {"cup", 0.46f},
                                                             {"furniture", 0.41f},
                                                             {"table", 0.41f}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(classify(scene(grey), {}).empty());
}

TEST(SkyRule, SmoothBlueAtTheTopIsSky) {
    cv::Mat3b m = canvas(kEarth);
    m(cv::Rect(0, 0, W, H / 2)).setTo(kBlue);
    noise(m, {0, H / 2, W, H / 2}, 40, 1);
    EXPECT_GE(skyConfidence(scene(m)), 0.9f);
    const auto out = classify(scene(m), {});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].identifier, "outdoor");
}

TEST(SkyRule, BlueThatIsNotSkyIsNot) {
    struct Case {
        const char* what;
        cv::Mat3b image;
        cv::Mat1b alpha;
    };
    std::vector<Case> cases;
    cases.push_back({"a blue backdrop all around", canvas(kBlue), {}});
    cv::Mat3b middle = canvas(kEarth);
    middle(cv::Rect(60, 40, 120, 60)).setTo(kBlue);
    cases.push_back({"a blue object in the middle", middle, {}});
    cv::Mat3b overcast = canvas(kEarth);
    overcast(cv::Rect(0, 0, W, H / 2)).setTo(kWhite);
    cases.push_back({"white alone at the top", overcast, {}});
    cv::Mat3b cutout = canvas(kEarth);
    cutout(cv::Rect(0, 0, W, H / 2)).setTo(kBlue);
    cv::Mat1b alpha(H, W, uint8_t(255));
    alpha(cv::Rect(0, 0, W, H / 2)).setTo(0);
    cases.push_back({"blue that is transparent", cutout, alpha});
    for (const Case& c : cases) EXPECT_EQ(skyConfidence(scene(c.image, c.alpha)), 0.0f) << c.what;
}

TEST(SkyRule, CloudsBesideBlueCount) {
    cv::Mat3b m = canvas(kEarth);
    m(cv::Rect(0, 0, W, H / 2)).setTo(kBlue);
    m(cv::Rect(0, 0, W / 2, H / 2)).setTo(kWhite);
    noise(m, {0, H / 2, W, H / 2}, 40, 2);
    EXPECT_GE(skyConfidence(scene(m)), 0.9f);
}

TEST(WaterRule, TexturedBlueBelowTheSkyIsWater) {
    cv::Mat3b m = canvas({150, 190, 240});
    m(cv::Rect(0, H / 2 - 10, W, H / 2 + 10)).setTo(cv::Vec3b(20, 60, 120));
    noise(m, {0, H / 2 - 10, W, H / 2 + 10}, 30, 3);
    EXPECT_GE(waterConfidence(scene(m)), 0.8f);
    EXPECT_GE(skyConfidence(scene(m)), 0.8f);
    // The same blue as a smooth wash from top to bottom is one sky, no water.
    cv::Mat3b sky = canvas({150, 190, 240});
    sky.row(H - 1).colRange(0, W / 3).setTo(kEarth);
    sky(cv::Rect(0, H - 20, W, 20)).setTo(kEarth);
    EXPECT_EQ(waterConfidence(scene(sky)), 0.0f);
}

TEST(BuildingRule, AFacadeOfWindowsIsABuilding) {
    cv::Mat3b facade = canvas({200, 190, 170});
    for (int y = 10; y + 20 < H; y += 30)
        for (int x = 10; x + 20 < W; x += 30)
            cv::rectangle(facade, cv::Rect(x, y, 18, 20), cv::Scalar(40, 50, 60), cv::FILLED);
    for (int x = 5; x < W; x += 30) cv::line(facade, {x, 0}, {x, H - 1}, cv::Scalar(90, 80, 70), 2);
    EXPECT_GE(buildingConfidence(scene(facade)), 0.5f);
}

TEST(BuildingRule, NaturalShapesAreNot) {
    cv::Mat3b rings = canvas({60, 120, 60});
    for (int r = 8; r < 200; r += 12)
        cv::circle(rings, {W / 2, H / 2}, r, cv::Scalar(200, 220, 120), 3);
    cv::Mat3b grass = canvas({40, 110, 30});
    noise(grass, {0, 0, W, H}, 120, 4);
    for (const auto& m : {rings, grass, canvas({128, 128, 128})})
        EXPECT_LT(buildingConfidence(scene(m)), 0.2f);
}

TEST(PlateRule, ABrightEllipseUnderTablewareIsAPlate) {
    cv::Mat3b m = canvas({60, 40, 30});
    cv::ellipse(m, {W / 2, H / 2}, {90, 60}, 0, 0, 360, cv::Scalar(240, 240, 235), cv::FILLED);
    cv::circle(m, {W / 2, H / 2}, 20, cv::Scalar(180, 90, 40), cv::FILLED);  // the food
    const cv::Rect2f centre(0.42f, 0.38f, 0.16f, 0.24f);
    EXPECT_GE(plateConfidence(scene(m), {det(53, 0.5f, centre)}), 0.5f);  // pizza
    EXPECT_EQ(plateConfidence(scene(m), {det(0, 0.9f, centre)}), 0.0f);   // person
    EXPECT_EQ(plateConfidence(scene(m), {det(53, 0.5f, {0.0f, 0.0f, 0.1f, 0.1f})}), 0.0f);
    EXPECT_EQ(plateConfidence(scene(canvas({60, 40, 30})), {det(53, 0.5f, centre)}), 0.0f);
}

TEST(OutdoorRule, TheStrongestOfSkyWaterAndOutdoorObjects) {
    EXPECT_FLOAT_EQ(outdoorConfidence(0.2f, 0.5f, {}), 0.45f);
    EXPECT_FLOAT_EQ(outdoorConfidence(0.2f, 0.0f, {det(2, 0.6f)}), 0.6f);   // car
    EXPECT_FLOAT_EQ(outdoorConfidence(0.2f, 0.0f, {det(41, 0.9f)}), 0.2f);  // cup
    EXPECT_FLOAT_EQ(outdoorConfidence(0.0f, 0.0f, {}), 0.0f);
}

}  // namespace
}  // namespace qv::vision

namespace qv::vision {
namespace {

TEST(SceneRules, TinyAndThinImagesMeasureNothing) {
    for (cv::Size size : {cv::Size(1, 1), cv::Size(2, 1), cv::Size(1, 300), cv::Size(300, 2)}) {
        const SceneImage s = makeSceneImage(cv::Mat3b(size, cv::Vec3b(90, 150, 230)), {});
        EXPECT_NO_THROW(classify(s, {det(41, 0.5f)})) << size;
        EXPECT_EQ(buildingConfidence(s), 0.0f) << size;
        EXPECT_EQ(plateConfidence(s, {det(41, 0.5f)}), 0.0f) << size;
    }
}

}  // namespace
}  // namespace qv::vision

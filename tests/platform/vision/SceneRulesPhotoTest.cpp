// The scene rules on real photos from Debian packages (no model involved):
// per rule, the photos a person gives the label reach it and the photos a
// person would not give it stay below 0.1. The photos each rule still gets
// wrong are listed in the closing note, not here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/vision/Frame.h"
#include "platform/vision/Labels.h"
#include "tests/platform/vision/VisionTestSupport.h"

namespace qv::vision {
namespace {

// Classifies a photo the first time it is asked for and answers from the cache afterwards, since
// the same photos serve many rules and check asks once per label. The returned reference stays
// valid while further photos are added, because std::map doesn't move its elements on insertion.
// Nothing locks the cache, so calls have to come from one thread.
const std::map<std::string, float>& measured(const std::string& photo) {
    static std::map<std::string, std::map<std::string, float>> cache;
    auto it = cache.find(photo);
    if (it != cache.end()) return it->second;
    const Frame f = makeFrame(fixtures::testPhoto(photo));
    std::map<std::string, float> labels;
    // Alpha is handed over only for a photo with transparency; otherwise an empty matrix takes its
    // place. If an identifier came twice, the later confidence would win.
    for (const auto& o :
         classify(makeSceneImage(f.rgb, f.hasTransparency ? f.alpha : cv::Mat1b()), {}))
        labels[o.identifier] = o.confidence;
    return cache.emplace(photo, std::move(labels)).first->second;
}

// A label the classifier did not return counts as 0, so it fails a positive and passes a negative
// instead of raising an error.
float score(const std::string& photo, const std::string& label) {
    const auto& m = measured(photo);
    auto it = m.find(label);
    return it == m.end() ? 0.0f : it->second;
}

// The tests fill this by position, so the order of the fields is part of how each rule is written.
struct Rule {
    std::vector<std::string> labels;  // a positive reaches one of them
    float atLeast;
    std::vector<std::string> positives, negatives;
};

// The two lists are judged differently. A positive needs only its best label to reach atLeast,
// while a negative must stay below 0.1 on each label. With mountain and hill at 0.4, scores of
// 0.05 and 0.45 pass as a positive and fail as a negative. Expectations rather than assertions are
// used, so one run reports all the photos that miss.
void check(const Rule& rule) {
    for (const std::string& p : rule.positives) {
        float best = 0;
        for (const std::string& l : rule.labels) best = std::max(best, score(p, l));
        EXPECT_GE(best, rule.atLeast) << p << " " << rule.labels.front();
    }
    for (const std::string& p : rule.negatives)
        for (const std::string& l : rule.labels) EXPECT_LT(score(p, l), 0.1f) << p << " " << l;
}

// These have to stay above kIndoors: globals in one source file are initialised in order of
// definition, and kIndoors is built from these strings.
const std::string ocv = "opencv-doc/examples/data/", html = "opencv-doc/opencv4/html/",
                  sk = "python3-skimage/", mate = "mate-backgrounds/nature/",
                  plasma = "plasma-workspace-wallpapers/", pal = "palapeli-data/",
                  hfs = "opencv-doc/examples/hfs/data/", text = "opencv-doc/examples/text/";

// Indoor photos, close-ups and things: no scene label at all.
const std::vector<std::string> kIndoors = {sk + "coffee.png",
                                           sk + "astronaut.png",
                                           sk + "chelsea.png",
                                           html + "corridor_fld.jpg",
                                           html + "HDRtoneMapping_candleSample.jpg",
                                           html + "yolo.jpg",
                                           ocv + "fruits.jpg",
                                           ocv + "apple.jpg",
                                           pal + "citrus-fruits.jpg"};

// The first list is taken by value, so kIndoors itself is not changed when a rule adds its own
// negatives.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SceneRulesOnPhotos, Sky) {
    check({{"sky"},
           0.5f,
           {ocv + "leuvenA.jpg", ocv + "home.jpg", hfs + "001.jpg", hfs + "002.jpg",
            html + "Histogram_Calculation_Original_Image.jpg", pal + "castle-maintenon.jpg",
            pal + "cincinnati-bridge.jpg", html + "ldr_debevec.jpg",
            plasma + "Kite/contents/screenshot.jpg", plasma + "Volna/contents/screenshot.png",
            mate + "Dune.jpg", mate + "Storm.jpg"},
           with(kIndoors, {ocv + "baboon.jpg", ocv + "board.jpg", ocv + "aloeL.jpg",
                           mate + "RainDrops.jpg", mate + "LadyBird.jpg"})});
}

TEST(SceneRulesOnPhotos, NightSky) {
    // The one positive is also a positive for sky, so a night photo is expected to carry both
    // labels. The added negatives are sky positives too, which shows that sky alone must not bring
    // night_sky with it.
    check({{"night_sky"},
           0.5f,
           {html + "ldr_debevec.jpg"},
           with(kIndoors, {ocv + "leuvenA.jpg", hfs + "001.jpg", pal + "castle-maintenon.jpg"})});
}

TEST(SceneRulesOnPhotos, WaterAndLakes) {
    check({{"water"},
           0.5f,
           {hfs + "001.jpg", plasma + "EveningGlow/contents/screenshot.jpg"},
           with(kIndoors, {ocv + "leuvenA.jpg", ocv + "home.jpg", pal + "castle-maintenon.jpg",
                           plasma + "Kite/contents/screenshot.jpg"})});
    // The negatives are the same as for water, but EveningGlow is a positive for water only and
    // nothing is checked about its lake score.
    check({{"lake"},
           0.5f,
           {hfs + "001.jpg"},
           with(kIndoors, {ocv + "leuvenA.jpg", ocv + "home.jpg", pal + "castle-maintenon.jpg",
                           plasma + "Kite/contents/screenshot.jpg"})});
}

TEST(SceneRulesOnPhotos, Landforms) {
    // Either label will do here, so the test doesn't settle which of the two the photo gets.
    check({{"mountain", "hill"},
           0.4f,
           {html + "Histogram_Calculation_Original_Image.jpg"},
           with(kIndoors, {ocv + "leuvenA.jpg", ocv + "home.jpg", pal + "castle-maintenon.jpg",
                           pal + "cincinnati-bridge.jpg", plasma + "Kite/contents/screenshot.jpg",
                           hfs + "002.jpg"})});
}

TEST(SceneRulesOnPhotos, Vegetation) {
    // The broadest of the four vegetation rules. Several of its positives return below as
    // negatives: aloeL must be a plant but no tree, grass or flower, so loosening a narrower rule
    // can break its test while this one still passes.
    check({{"plant"},
           0.35f,
           {mate + "RainDrops.jpg", mate + "LadyBird.jpg", ocv + "squirrel_cls.jpg",
            ocv + "aloeL.jpg", hfs + "002.jpg", html + "Histogram_Calculation_Original_Image.jpg",
            html + "Remap_Tutorial_Original_Image.jpg",
            plasma + "OneStandsOut/contents/screenshot.jpg",
            plasma + "Path/contents/screenshot.jpg", pal + "panther-chameleon-female.jpg"},
           with(kIndoors, {ocv + "leuvenA.jpg", ocv + "home.jpg", pal + "castle-maintenon.jpg",
                           plasma + "Kite/contents/screenshot.jpg",
                           plasma + "ColorfulCups/contents/screenshot.jpg", ocv + "orange.jpg"})});
    // The positive limit of 0.15 lies close to the negative limit of 0.1, so a small shift in the
    // tree score can fail either side.
    check({{"tree"},
           0.15f,
           {hfs + "002.jpg", text + "scenetext04.jpg"},
           with(kIndoors, {ocv + "leuvenA.jpg", ocv + "home.jpg", ocv + "aloeL.jpg",
                           mate + "RainDrops.jpg", html + "Remap_Tutorial_Original_Image.jpg"})});
    check({{"grass"},
           0.2f,
           {html + "Histogram_Calculation_Original_Image.jpg",
            html + "Remap_Tutorial_Original_Image.jpg"},
           with(kIndoors, {ocv + "leuvenA.jpg", ocv + "aloeL.jpg", mate + "RainDrops.jpg"})});
    check({{"flower"},
           0.3f,
           {mate + "LadyBird.jpg"},
           with(kIndoors, {ocv + "orange.jpg", ocv + "aloeL.jpg", ocv + "squirrel_cls.jpg",
                           mate + "RainDrops.jpg", pal + "castle-maintenon.jpg"})});
}

TEST(SceneRulesOnPhotos, Buildings) {
    // The negatives are listed one by one instead of starting from kIndoors. Four of its nine
    // photos appear here, and the other five, such as corridor_fld, are not checked for building.
    check({{"building"},
           0.4f,
           {ocv + "leuvenA.jpg", ocv + "leuvenB.jpg", ocv + "building.jpg",
            pal + "castle-maintenon.jpg", pal + "cincinnati-bridge.jpg", text + "scenetext01.jpg",
            text + "scenetext02.jpg", text + "scenetext05.jpg", html + "bus_det.jpg"},
           {sk + "coffee.png", sk + "astronaut.png", sk + "chelsea.png", ocv + "baboon.jpg",
            ocv + "squirrel_cls.jpg", ocv + "fruits.jpg", mate + "RainDrops.jpg",
            plasma + "Kite/contents/screenshot.jpg",
            html + "Histogram_Calculation_Original_Image.jpg",
            "tuxpaint-stamps-default/household/cylinder.png"}});
}

TEST(SceneRulesOnPhotos, Outdoor) {
    // The twelve sky positives are all here again, joined by space_shuttle and EveningGlow. A
    // change that lowers outdoor for photos with sky will therefore show up here.
    check({{"outdoor"},
           0.4f,
           {ocv + "leuvenA.jpg", ocv + "home.jpg", hfs + "001.jpg", hfs + "002.jpg",
            html + "Histogram_Calculation_Original_Image.jpg", pal + "castle-maintenon.jpg",
            pal + "cincinnati-bridge.jpg", html + "ldr_debevec.jpg", html + "space_shuttle.jpg",
            plasma + "Kite/contents/screenshot.jpg", plasma + "Volna/contents/screenshot.png",
            plasma + "EveningGlow/contents/screenshot.jpg", mate + "Dune.jpg", mate + "Storm.jpg"},
           with(kIndoors, {ocv + "baboon.jpg", ocv + "aloeL.jpg", mate + "RainDrops.jpg"})});
}

// Readings a rule gives at strength on photos without its label stay under the threshold the
// application reads them at, once calibrated: a green circuit board is no forest, a street's
// night lights and a tray of cups no water, a logo's green no plant, a tent stamp no outdoors.
TEST(SceneRulesOnPhotos, WrongReadingsStayUnderTheirThresholds) {
    // Each case carries its own ceiling because check would hold all of them to 0.1. There is no
    // lower bound, so a label that is absent scores 0 and passes. The water ceiling of 0.35 stays
    // under the 0.5 that the water positives must reach.
    const struct {
        std::string photo, label;
        float below;
    } cases[] = {
        {ocv + "board.jpg", "forest", 0.45f},
        {html + "ldr_debevec.jpg", "water", 0.35f},
        {plasma + "ColorfulCups/contents/screenshot.jpg", "water", 0.35f},
        {sk + "logo.png", "plant", 0.1f},
        {"tuxpaint-stamps-default/town/houses/cartoon/tent.png", "outdoor", 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_LT(score(c.photo, c.label), c.below) << c.photo << " " << c.label;
}

// The stamps are cut-outs on transparency: the leafy ones are plants, and
// the made things of one colour with an outline are not.
TEST(SceneRulesOnPhotos, CutOutPlantsAndThings) {
    const std::string st = "tuxpaint-stamps-default/";
    // A leafy stamp passes if any one of the three labels reaches 0.3, whereas each of the ten
    // things must stay below 0.1 on all three, which makes 30 comparisons.
    check({{"plant", "tree", "flower"},
           0.3f,
           {st + "plants/lettuce_bolted.png", st + "plants/trees/holly_leaves.png",
            st + "plants/trees/tree336.png"},
           {st + "household/cylinder.png", st + "household/dishes/mug.png",
            st + "household/dishes/glass.png", st + "seasonal/christmas/Mince_Pie.png",
            st + "food/fruit/apple_red.png", st + "food/fruit/apple_green.png",
            st + "food/fruit/banana.png", st + "food/fruit/orange.png",
            st + "town/houses/cartoon/wooden_cottage.png", st + "vehicles/auto/sedan.png"}});
}

}  // namespace
}  // namespace qv::vision

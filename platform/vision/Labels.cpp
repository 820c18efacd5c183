// The classification vocabulary, the table from detector classes to labels,
// and classify(), which joins the detector's labels to those the scene rules
// measure (SkyRules.cpp, VegetationRules.cpp, StructureRules.cpp).
#include "platform/vision/Labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/vision/SceneRules.h"

namespace qv::vision {

namespace {

// clang-format off
constexpr std::array<std::string_view, 192> kVocabulary = {
    "adult", "animal", "apartment", "appliance", "arch", "art", "arthropods", "automobile",
    "baby", "bag", "baked_goods", "ball", "balloon", "banner", "barrel", "basket_container",
    "beach", "bicycle", "billboards", "bird", "blocks", "blossom", "board_game", "boat", "book",
    "bottle", "bouquet", "bowl", "bread", "building", "bus", "cableway", "cake", "camera",
    "can", "canine", "canyon", "car", "carton", "celebration", "cheese", "child", "cityscape",
    "cliff", "clock", "coffee", "coin", "computer", "consumer_electronics", "container",
    "conveyance", "cookware", "costume", "crate", "croissant", "crosswalk", "crowd", "cup",
    "currency", "dashboard", "decoration", "decorative_plant", "desert", "dessert", "document",
    "doll", "drink", "drinking_glass", "eagle", "feline", "fence", "figurine", "fish",
    "flamingo", "flower", "flower_arrangement", "food", "footwear", "forest", "fountain",
    "fries", "fruit", "furniture", "gamepad", "games", "gift", "grass", "grill", "gull", "hand",
    "headgear", "heron", "hill", "ice_cream", "illustrations", "insect", "interior_room",
    "interior_shop", "jewelry", "lake", "lamp", "lantern", "luggage", "machine", "mammal",
    "mochi", "moon", "mountain", "mug", "musical_instrument", "night_sky", "ocean",
    "optical_equipment", "outdoor", "owl", "park", "parrot", "pastry", "path", "penguin",
    "people", "phone", "pigeon", "plant", "plate", "printed_page", "railroad", "raven",
    "raw_glass", "receipt", "reptile", "river", "road", "road_other", "rocks", "roe", "roof",
    "salmon", "seaweed", "sign", "sky", "skyscraper", "snack", "soda", "soup", "sparrow",
    "spatula", "spoon", "sports_equipment", "stained_glass", "stairs", "statue", "storefront",
    "street", "street_sign", "structure", "stuffed_animals", "sun", "sunset_sunrise", "sushi",
    "swan", "table", "tableware", "tachometer", "teen", "ticket", "timepiece", "tin_can",
    "tool", "toy", "track_rail", "traffic_light", "train", "tree", "trophy", "truck", "tulip",
    "utensil", "vase", "vegetable", "vegetation", "vehicle", "videogame", "wasabi", "watch",
    "water", "water_body", "watercraft", "wetland", "window", "wood_natural", "wood_processed",
};
// clang-format on

using Labels = std::vector<std::string_view>;

// Detector class -> labels, in the detector's class order. Classes with no
// label in the vocabulary (tie, toilet, toothbrush...) map to nothing. No class
// names "toy": on the labelled photos every kite and teddy bear box was a
// cartoon house, a flower or a fruit, and the one toy had no box. Nor "vase"
// (a sea, a potted aloe, a strawberry, a bin, a mug and a jug, none a vase),
// nor "table" and "furniture" from a dining table (plated food seen close).
const std::array<Labels, 80>& cocoTable() {
    static const std::array<Labels, 80> table = {
        Labels{"people"},                                       // person
        {"bicycle", "vehicle", "conveyance"},                   // bicycle
        {"car", "automobile", "vehicle", "conveyance"},         // car
        {"vehicle", "conveyance"},                              // motorcycle
        {"vehicle", "conveyance"},                              // airplane
        {"bus", "vehicle", "conveyance"},                       // bus
        {"train", "vehicle", "conveyance"},                     // train
        {"truck", "vehicle", "conveyance"},                     // truck
        {"boat", "watercraft", "vehicle", "conveyance"},        // boat
        {"traffic_light"},                                      // traffic light
        {},                                                     // fire hydrant
        {"sign", "street_sign"},                                // stop sign
        {},                                                     // parking meter
        {"furniture"},                                          // bench
        {"bird", "animal"},                                     // bird
        {"mammal", "animal"},                                   // cat
        {"mammal", "animal"},                                   // dog
        {"mammal", "animal"},                                   // horse
        {"mammal", "animal"},                                   // sheep
        {"mammal", "animal"},                                   // cow
        {"mammal", "animal"},                                   // elephant
        {"mammal", "animal"},                                   // bear
        {"mammal", "animal"},                                   // zebra
        {"mammal", "animal"},                                   // giraffe
        {"bag"},                                                // backpack
        {},                                                     // umbrella
        {"bag"},                                                // handbag
        {},                                                     // tie
        {"luggage", "bag"},                                     // suitcase
        {"sports_equipment"},                                   // frisbee
        {"sports_equipment"},                                   // skis
        {"sports_equipment"},                                   // snowboard
        {"ball", "sports_equipment"},                           // sports ball
        {},                                                     // kite
        {"sports_equipment"},                                   // baseball bat
        {"sports_equipment"},                                   // baseball glove
        {"sports_equipment"},                                   // skateboard
        {"sports_equipment"},                                   // surfboard
        {"sports_equipment"},                                   // tennis racket
        {"bottle", "container"},                                // bottle
        {"drinking_glass", "tableware"},                        // wine glass
        {"cup", "tableware"},                                   // cup
        {"utensil", "tableware"},                               // fork
        {"utensil", "tableware"},                               // knife
        {"spoon", "utensil", "tableware"},                      // spoon
        {"bowl", "tableware"},                                  // bowl
        {"fruit", "food"},                                      // banana
        {"fruit", "food"},                                      // apple
        {"food"},                                               // sandwich
        {"fruit", "food"},                                      // orange
        {"vegetable", "food"},                                  // broccoli
        {"vegetable", "food"},                                  // carrot
        {"food", "snack"},                                      // hot dog
        {"food"},                                               // pizza
        {"pastry", "baked_goods", "dessert", "snack", "food"},  // donut
        {"cake", "baked_goods", "dessert", "food"},             // cake
        {"furniture"},                                          // chair
        {"furniture"},                                          // couch
        {"plant", "decorative_plant"},                          // potted plant
        {"furniture"},                                          // bed
        {},                                                     // dining table
        {},                                                     // toilet
        {"consumer_electronics"},                               // tv
        {"computer", "consumer_electronics"},                   // laptop
        {"computer", "consumer_electronics"},                   // mouse
        {"consumer_electronics"},                               // remote
        {"computer", "consumer_electronics"},                   // keyboard
        {"phone", "consumer_electronics"},                      // cell phone
        {"appliance"},                                          // microwave
        {"appliance"},                                          // oven
        {"appliance"},                                          // toaster
        {},                                                     // sink
        {"appliance"},                                          // refrigerator
        {"book"},                                               // book
        {"clock", "timepiece"},                                 // clock
        {},                                                     // vase
        {"tool"},                                               // scissors
        {"stuffed_animals"},                                    // teddy bear
        {"appliance"},                                          // hair drier
        {},                                                     // toothbrush
    };
    return table;
}

// Everyday detector class -> labels, in its class order. A class names a label only where it is
// the very thing the label names (a mug is a "mug", a "cup" and "tableware"), and only where the
// labelled photos show the class right. Left out for what they showed: "Dog" (a horse's
// silhouette at 0.62, so no "canine"), "Footwear" (balls, a flower, binoculars, a tower: every box
// wrong), "Vehicle" (seas, a sky, cartoon houses), "Table" (a cartoon hut at 0.59, a bin),
// "Bottle" (a gas cylinder, an astronaut's background); "Person" is the COCO detector's. The
// photos hold no laptops, mice, monitors, books, chairs, desks, boxes, boots or heels, so those
// classes name nothing yet.
const std::array<Labels, 24>& everydayTable() {
    static const std::array<Labels, 24> table = {
        Labels{},                                        // background
        {},                                              // Bicycle
        {},                                              // Boot
        {},                                              // Laptop
        {},                                              // Person
        {},                                              // Chair
        {"mammal", "animal"},                            // Cattle
        {},                                              // Desk
        {"feline", "mammal", "animal"},                  // Cat
        {},                                              // Computer mouse
        {},                                              // Computer monitor
        {},                                              // Box
        {"mug", "cup", "tableware"},                     // Mug
        {"cup", "tableware"},                            // Coffee cup
        {},                                              // Stationary bicycle
        {},                                              // Table
        {},                                              // Bottle
        {},                                              // High heels
        {},                                              // Vehicle
        {},                                              // Footwear
        {"mammal", "animal"},                            // Dog
        {},                                              // Book
        {"camera", "consumer_electronics"},              // Camera
        {"car", "automobile", "vehicle", "conveyance"},  // Car
    };
    return table;
}

// Detector classes seen (almost) only outdoors: vehicles, street furniture,
// large animals and outdoor sports.
bool isOutdoorClass(int c) {
    static const std::array<int, 23> outdoor = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                17, 18, 19, 20, 21, 22, 23, 30, 31, 33, 37};
    return std::find(outdoor.begin(), outdoor.end(), c) != outdoor.end();
}

// Tableware and food classes, wine glass to cake: things that sit on plates.
bool isPlatedClass(int c) {
    return c >= 40 && c <= 55;
}

constexpr int kPerson = 0, kCat = 15, kDog = 16;

// A cat or dog detection names its species only when it leads the other
// species on the same box by this much. The detector mixes the two up (a
// tabby close-up scores dog 0.48, real dogs 0.45); a rival it did not report
// may have scored just under the detection threshold, so that is the rival's
// score then.
constexpr float kSpeciesLead = 0.2f;

std::string_view speciesLabel(const Detection& d, const std::vector<Detection>& detections) {
    if (d.cocoClass != kCat && d.cocoClass != kDog) return {};
    const int other = d.cocoClass == kCat ? kDog : kCat;
    float rival = kDetectionThreshold;
    for (const Detection& o : detections)
        if (o.cocoClass == other && iou(o.box, d.box) > 0.3f) rival = std::max(rival, o.score);
    if (!(d.score - rival >= kSpeciesLead)) return {};
    return d.cocoClass == kCat ? "feline" : "canine";
}

using Scores = std::map<std::string, float>;

// How often a box's class is truly in the photo, fitted by tools/label-check/fit-calibration.py
// on the labelled photos: logistic in the logit of the box's score and the log of its share of
// the frame, one model for every class. A box's score alone says how sure the detector is of the
// box, not whether a whole-image label should name it.
constexpr double kCalibrationBias = 1.411, kCalibrationSlope = 1.637, kCalibrationSize = 0.170;

// Where the shared fit made a class worse on those photos. A person box is right at the
// detector's own score whatever its size (a street's pedestrians of 0.2-0.9 % of the frame), and
// the fit only lifted a frame-filling wave at 0.31 to "people". A bird box under this score was
// a bee, a ladybird or a flower every time; the real birds scored 0.52 and more.
constexpr float kBirdMinimumScore = 0.45f;
constexpr int kBird = 14;
// An everyday box under this score names nothing: every one on the labelled photos between 0.30
// and 0.42 was wrong (a compost bin as a camera, a storm sky as a car, a tower as a mug) but for
// cups and cars that other boxes named already.
constexpr float kEverydayMinimumScore = 0.5f;

float calibrated(float detectorScore, const cv::Rect2f& box) {
    const double share = double(box.width) * box.height;
    if (!(share >= kLabelledShare)) return 0;
    const double score = std::clamp(double(detectorScore), 1e-4, 1 - 1e-4);
    const double z = kCalibrationBias + kCalibrationSlope * std::log(score / (1 - score)) +
                     kCalibrationSize * std::log(share);
    return float(1 / (1 + std::exp(-z)));
}

// How often a measured rule's label is truly in the photo at the rule's number, fitted by
// tools/label-check/fit-rules.py on the labelled photos: an isotonic fit, kept as the numbers
// where its steps begin and end and the share right there, joined by straight lines. A rule's
// number says how much of its evidence it saw, not how often that evidence is the label; a
// logistic map lifted every weak reading (a banana stamp's 0.08 of leaves to "plant" 0.47).
struct RuleFit {
    std::string_view label;
    bool reported;  // false: the photos showed the rule cannot tell its label
    int knots;      // 0: the rule's number is kept ("crowd" counts people; two plates fit nothing)
    std::array<float, 8> raw, right;
};
// Under this number a rule sees noise, and its label is not reported at all.
constexpr float kRuleFloor = 0.05f;
// RULE-FITS-BEGIN
// clang-format off
constexpr std::array<RuleFit, 20> kRuleFits = {{
    {"sky", true, 4, {0.073f, 0.221f, 0.391f, 1.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.500f, 0.500f, 0.882f, 0.882f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"sunset_sunrise", true, 0, {0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"night_sky", true, 4, {0.073f, 0.221f, 0.391f, 1.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.500f, 0.500f, 0.889f, 0.889f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"water", true, 4, {0.167f, 0.598f, 0.721f, 1.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.250f, 0.250f, 1.000f, 1.000f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"lake", true, 4, {0.167f, 0.598f, 0.721f, 1.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.250f, 0.250f, 1.000f, 1.000f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"ocean", true, 0, {0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"water_body", true, 4, {0.167f, 0.598f, 0.721f, 1.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.250f, 0.250f, 1.000f, 1.000f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"hill", true, 2, {0.072f, 0.663f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.667f, 0.667f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"mountain", true, 2, {0.072f, 0.663f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.667f, 0.667f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"vegetation", true, 6, {0.051f, 0.181f, 0.237f, 0.885f, 0.990f, 1.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.750f, 0.750f, 0.833f, 0.833f, 0.000f, 0.000f}},
    {"plant", true, 6, {0.051f, 0.181f, 0.237f, 0.885f, 0.990f, 1.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.750f, 0.750f, 0.833f, 0.833f, 0.000f, 0.000f}},
    {"flower", true, 6, {0.051f, 0.196f, 0.209f, 0.885f, 0.990f, 1.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.719f, 0.719f, 0.786f, 0.786f, 0.000f, 0.000f}},
    {"tree", true, 6, {0.051f, 0.196f, 0.209f, 0.885f, 0.990f, 1.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.719f, 0.719f, 0.786f, 0.786f, 0.000f, 0.000f}},
    {"grass", true, 6, {0.051f, 0.196f, 0.209f, 0.885f, 0.990f, 1.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.719f, 0.719f, 0.786f, 0.786f, 0.000f, 0.000f}},
    {"forest", false, 6, {0.051f, 0.196f, 0.209f, 0.885f, 0.990f, 1.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.719f, 0.719f, 0.786f, 0.786f, 0.000f, 0.000f}},
    {"building", true, 8, {0.068f, 0.300f, 0.362f, 0.823f, 0.826f, 0.907f, 0.909f, 1.000f}, {0.200f, 0.200f, 0.500f, 0.500f, 0.750f, 0.750f, 0.909f, 0.909f}},
    {"structure", true, 8, {0.068f, 0.300f, 0.362f, 0.823f, 0.826f, 0.907f, 0.909f, 1.000f}, {0.200f, 0.200f, 0.571f, 0.571f, 0.750f, 0.750f, 0.909f, 0.909f}},
    {"outdoor", true, 8, {0.144f, 0.418f, 0.419f, 0.593f, 0.615f, 0.679f, 0.741f, 1.000f}, {0.118f, 0.118f, 0.444f, 0.444f, 0.600f, 0.600f, 0.941f, 0.941f}},
    {"plate", true, 0, {0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}, {0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f}},
    {"crowd", true, 0, {}, {}},
}};
// clang-format on
// RULE-FITS-END

}  // namespace

float imageConfidence(const Detection& d) {
    if (d.cocoClass == kPerson) return d.score;
    if (d.cocoClass == kBird && !(d.score >= kBirdMinimumScore)) return 0;
    return calibrated(d.score, d.box);
}

float imageConfidence(const EverydayObject& o) {
    if (!(o.score >= kEverydayMinimumScore)) return 0;
    return calibrated(o.score, o.box);
}

namespace {

void raise(Scores& best, std::string_view label, float confidence) {
    if (!(confidence > 0)) return;
    auto [it, inserted] = best.emplace(std::string(label), confidence);
    if (!inserted) it->second = std::max(it->second, confidence);
}

Scores detectorScores(const std::vector<Detection>& detections,
                      const std::vector<EverydayObject>& everyday) {
    Scores best;
    for (const Detection& d : detections) {
        const float confidence = imageConfidence(d);
        for (std::string_view label : labelsOfCocoClass(d.cocoClass))
            raise(best, label, confidence);
        if (auto species = speciesLabel(d, detections); !species.empty())
            raise(best, species, confidence);
    }
    for (const EverydayObject& o : everyday) {
        const float confidence = imageConfidence(o);
        for (std::string_view label : labelsOfEverydayClass(o.everydayClass))
            raise(best, label, confidence);
    }
    return best;
}

std::vector<ClassificationObservation> sorted(const Scores& best) {
    std::vector<ClassificationObservation> out;
    for (auto& [label, confidence] : best) out.push_back({label, confidence});
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.confidence > b.confidence; });
    return out;
}

}  // namespace

std::span<const std::string_view> labelVocabulary() {
    return kVocabulary;
}

bool isVocabularyLabel(std::string_view label) {
    return std::find(kVocabulary.begin(), kVocabulary.end(), label) != kVocabulary.end();
}

std::span<const std::string_view> labelsOfCocoClass(int cocoClass) {
    if (cocoClass < 0 || cocoClass >= 80) return {};
    return cocoTable()[size_t(cocoClass)];
}

std::span<const std::string_view> labelsOfEverydayClass(int everydayClass) {
    if (everydayClass < 0 || everydayClass >= 24) return {};
    return everydayTable()[size_t(everydayClass)];
}

SceneImage makeSceneImage(const cv::Mat3b& rgb, const cv::Mat1b& alpha) {
    SceneImage s;
    const double scale = std::min(1.0, double(kSceneSide) / std::max(rgb.cols, rgb.rows));
    const cv::Size size(std::max(1, int(std::lround(rgb.cols * scale))),
                        std::max(1, int(std::lround(rgb.rows * scale))));
    cv::resize(rgb, s.rgb, size, 0, 0, cv::INTER_AREA);
    cv::cvtColor(s.rgb, s.hsv, cv::COLOR_RGB2HSV);
    cv::Mat1b grey;
    cv::cvtColor(s.rgb, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(5, 5), 0);
    cv::Sobel(grey, s.gradientX, CV_32F, 1, 0);
    cv::Sobel(grey, s.gradientY, CV_32F, 0, 1);
    cv::magnitude(s.gradientX, s.gradientY, s.gradient);
    if (alpha.empty()) {
        s.counted = cv::Mat1b(size, uint8_t(255));
    } else {
        cv::Mat1b a;
        cv::resize(alpha, a, size, 0, 0, cv::INTER_AREA);
        s.counted = a >= 128;
    }
    s.opaque = cv::countNonZero(s.counted) == size.area();
    // The frame's own border is no outline: only transparency erodes.
    cv::erode(s.counted, s.inner, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)),
              cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    s.sky = rules::skyLayer(s);
    s.foliage = rules::foliageLayer(s);
    return s;
}

float crowdConfidence(const std::vector<Detection>& detections) {
    const auto people = std::count_if(detections.begin(), detections.end(),
                                      [](const Detection& d) { return d.cocoClass == kPerson; });
    return rules::ramp(double(people), 2, 7);
}

float outdoorConfidence(const SceneEvidence& e, const std::vector<Detection>& detections) {
    // Water, grass and trees also appear indoors (a fish tank, a lawn seen
    // through a window, a tree in a painting), so they count a little less
    // than the sky or the land itself.
    float best =
        std::max({e.sky, e.landform, e.forest, 0.9f * e.water, 0.8f * e.grass, 0.8f * e.tree});
    for (const Detection& d : detections)
        if (isOutdoorClass(d.cocoClass)) best = std::max(best, d.score);
    return best;
}

float plateConfidence(const SceneImage& s, const std::vector<Detection>& detections) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    cv::Mat1b bright(H, W, uint8_t(0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const cv::Vec3b p = s.hsv(y, x);
            bright(y, x) = s.counted(y, x) && p[1] < 50 && p[2] > 150 ? 255 : 0;
        }
    cv::morphologyEx(bright, bright, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    std::vector<std::vector<cv::Point>> regions;
    cv::findContours(bright, regions, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    // A cut-out's own outline is a plate of any colour when it is the round
    // under the thing the detector found (a saucer under its cup). Only a
    // clean ellipse counts there: a flower is round around its heart too.
    std::vector<std::vector<cv::Point>> outline;
    if (!s.opaque)
        cv::findContours(s.counted.clone(), outline, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    float best = 0;
    for (const Detection& d : detections) {
        if (!isPlatedClass(d.cocoClass)) continue;
        const cv::Point2f centre((d.box.x + d.box.width / 2) * W, (d.box.y + d.box.height / 2) * H);
        const double boxArea = double(d.box.width) * W * double(d.box.height) * H;
        const auto under = [&](const std::vector<std::vector<cv::Point>>& contours, double lo,
                               double hi) {
            for (const auto& c : contours) {
                if (c.size() < 5 || cv::pointPolygonTest(c, centre, false) < 0) continue;
                const cv::RotatedRect e = cv::fitEllipse(c);
                const double ellipseArea = CV_PI / 4 * e.size.width * e.size.height;
                if (!(ellipseArea > 0)) continue;
                const double fill = cv::contourArea(c) / ellipseArea;
                const double larger = ellipseArea / std::max(boxArea, 1.0);
                best = std::max(best,
                                std::min(rules::ramp(fill, lo, hi), rules::ramp(larger, 1.2, 2.5)));
            }
        };
        under(regions, 0.8, 0.95);
        under(outline, 0.9, 0.97);
    }
    return best;
}

std::vector<ClassificationObservation> classifyDetections(
    const std::vector<Detection>& detections, const std::vector<EverydayObject>& everyday) {
    return sorted(detectorScores(detections, everyday));
}

std::vector<std::pair<std::string_view, float>> measureRules(
    const SceneImage& scene, const std::vector<Detection>& detections) {
    std::vector<std::pair<std::string_view, float>> out;
    auto measured = [&](std::string_view label, float raw) {
        if (raw > 0) out.emplace_back(label, raw);
    };
    const SkyReading sky = readSky(scene);
    const float water = waterConfidence(scene);
    const float building = buildingConfidence(scene);
    const WaterBody body = waterBodyConfidence(scene, water);
    const Landform land = landformConfidence(scene, building);
    const Vegetation plants = vegetationConfidence(scene);

    const SceneEvidence evidence{.sky = skyConfidence(sky),
                                 .water = water,
                                 .landform = std::max(land.hill, land.mountain),
                                 .grass = plants.grass,
                                 .tree = scene.opaque ? plants.tree : 0.0f,
                                 .forest = plants.forest,
                                 .building = building};
    measured("sky", evidence.sky);
    measured("sunset_sunrise", sunsetConfidence(sky));
    measured("night_sky", nightSkyConfidence(sky));
    measured("water", water);
    measured("lake", body.lake);
    measured("ocean", body.ocean);
    measured("water_body", std::max(body.lake, body.ocean));
    measured("hill", land.hill);
    measured("mountain", land.mountain);
    measured("building", building);
    measured("structure", building);
    measured("vegetation", plants.vegetation);
    measured("plant", std::max(plants.vegetation, plants.flower));
    measured("grass", plants.grass);
    measured("tree", plants.tree);
    measured("forest", plants.forest);
    measured("flower", plants.flower);
    measured("outdoor", outdoorConfidence(evidence, detections));
    measured("crowd", crowdConfidence(detections));
    measured("plate", plateConfidence(scene, detections));
    return out;
}

float ruleConfidence(std::string_view label, float raw) {
    const auto fit = std::find_if(kRuleFits.begin(), kRuleFits.end(),
                                  [&](const RuleFit& f) { return f.label == label; });
    if (fit == kRuleFits.end() || !fit->reported || !(raw >= kRuleFloor)) return 0;
    if (fit->knots == 0) return std::min(raw, 1.0f);
    const int n = fit->knots;
    if (raw <= fit->raw[0]) return fit->right[0];
    for (int i = 1; i < n; ++i)
        if (raw <= fit->raw[size_t(i)]) {
            const float x0 = fit->raw[size_t(i - 1)], x1 = fit->raw[size_t(i)];
            const float y0 = fit->right[size_t(i - 1)], y1 = fit->right[size_t(i)];
            return x1 > x0 ? y0 + (y1 - y0) * (raw - x0) / (x1 - x0) : y1;
        }
    return fit->right[size_t(n - 1)];
}

std::vector<ClassificationObservation> classify(const SceneImage& scene,
                                                const std::vector<Detection>& detections,
                                                const std::vector<EverydayObject>& everyday) {
    Scores best = detectorScores(detections, everyday);
    // A measured label is reported from 0.05 up: below that the rules see noise.
    for (const auto& [label, raw] : measureRules(scene, detections))
        if (const float confidence = ruleConfidence(label, raw); confidence >= 0.05f)
            raise(best, label, confidence);
    return sorted(best);
}

}  // namespace qv::vision

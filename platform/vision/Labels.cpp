// The classification vocabulary, the table from detector classes to labels,
// and the rules that measure the labels no detector gives. They live together
// so they can be tuned together against real photos.
#include "platform/vision/Labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <opencv2/imgproc.hpp>
#include <string>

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
// label in the vocabulary (tie, toilet, toothbrush...) map to nothing.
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
        {"feline", "mammal", "animal"},                         // cat
        {"canine", "mammal", "animal"},                         // dog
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
        {"sports_equipment", "toy"},                            // frisbee
        {"sports_equipment"},                                   // skis
        {"sports_equipment"},                                   // snowboard
        {"ball", "sports_equipment"},                           // sports ball
        {"toy"},                                                // kite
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
        {"table", "furniture"},                                 // dining table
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
        {"vase"},                                               // vase
        {"tool"},                                               // scissors
        {"stuffed_animals", "toy"},                             // teddy bear
        {"appliance"},                                          // hair drier
        {},                                                     // toothbrush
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

float ramp(double v, double lo, double hi) {
    if (!(v > lo)) return 0.0f;
    if (v >= hi) return 1.0f;
    return float((v - lo) / (hi - lo));
}

// The share of the top band in smooth sky-coloured regions that reach the
// top edge but hold less than half the bottom row (a backdrop all around a
// subject is no sky). Also returns those regions over the whole frame for
// the water rule.
double skyShare(const SceneImage& s, cv::Mat1b* regions) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    cv::Mat1b sky(H, W, uint8_t(0));
    for (int y = 0; y < H; ++y) {
        const cv::Vec3b* hsv = s.hsv[y];
        const float* g = s.gradient[y];
        const uint8_t* c = s.counted[y];
        uint8_t* out = sky[y];
        for (int x = 0; x < W; ++x) {
            if (!c[x] || g[x] > 40.0f) continue;
            const int h = hsv[x][0], sat = hsv[x][1], v = hsv[x][2];
            if (h >= 90 && h <= 130 && sat >= 30 && v >= 40)
                out[x] = 2;  // blue, from noon to dusk
            else if (sat < 26 && v >= 190)
                out[x] = 1;  // overcast
        }
    }
    cv::Mat1i cc;
    const int n = cv::connectedComponents(sky > 0, cc, 8, CV_32S);
    std::vector<int> top(size_t(std::max(n, 1)), 0), bottom(top.size(), 0);
    for (int x = 0; x < W; ++x) {
        top[size_t(cc(0, x))] = 1;
        ++bottom[size_t(cc(H - 1, x))];
    }
    const int band = std::max(1, int(std::ceil(0.4 * H)));
    double blue = 0, grey = 0, counted = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int id = cc(y, x);
            const bool kept = id != 0 && top[size_t(id)] && 2 * bottom[size_t(id)] <= W;
            if (!kept) sky(y, x) = 0;
            if (y < band && s.counted(y, x)) {
                counted += 1;
                if (sky(y, x) == 2) blue += 1;
                if (sky(y, x) == 1) grey += 1;
            }
        }
    }
    // Grey-white alone is as often a wall, a tablecloth or a backdrop as an
    // overcast sky; it counts as cloud only beside some blue.
    if (blue < 0.1 * counted) grey = 0;
    if (regions) *regions = sky;
    return counted > 0 ? (blue + grey) / counted : 0.0;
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
    return s;
}

float skyConfidence(const SceneImage& s) {
    return ramp(skyShare(s, nullptr), 0.1, 0.6);
}

float waterConfidence(const SceneImage& s) {
    cv::Mat1b sky;
    skyShare(s, &sky);
    const int H = s.rgb.rows, W = s.rgb.cols;
    double water = 0, counted = 0;
    for (int y = H / 2; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!s.counted(y, x)) continue;
            counted += 1;
            const cv::Vec3b p = s.hsv(y, x);
            if (!sky(y, x) && p[0] >= 85 && p[0] <= 130 && p[1] >= 40 && p[2] >= 50) water += 1;
        }
    }
    return counted > 0 ? ramp(water / counted, 0.15, 0.6) : 0.0f;
}

float buildingConfidence(const SceneImage& s) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    // Made structures put most strong edges along the image axes (natural
    // scenes spread them over all directions: about 22 % within 10 degrees).
    int strong = 0, alongAxes = 0, counted = 0;
    for (int y = 1; y < H - 1; ++y) {
        for (int x = 1; x < W - 1; ++x) {
            if (!s.counted(y, x)) continue;
            ++counted;
            if (s.gradient(y, x) < 60.0f) continue;
            ++strong;
            const double a =
                std::abs(std::atan2(s.gradientY(y, x), s.gradientX(y, x))) * 180.0 / CV_PI;
            if (a <= 10.0 || a >= 170.0 || std::abs(a - 90.0) <= 10.0) ++alongAxes;
        }
    }
    if (counted == 0 || strong < 0.02 * counted) return 0.0f;
    const double axisShare = double(alongAxes) / strong;

    // ...and long straight edges, vertical or horizontal.
    cv::Mat1b grey, edges;
    cv::cvtColor(s.rgb, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    cv::Canny(grey, edges, 30, 90);
    edges &= s.counted;
    std::vector<cv::Vec4i> lines;
    cv::HoughLinesP(edges, lines, 1, CV_PI / 180, 20, 0.1 * std::min(W, H), 3);
    double frames = 0;  // total length in frame heights (vertical) and widths (horizontal)
    for (const cv::Vec4i& l : lines) {
        const double dx = l[2] - l[0], dy = l[3] - l[1];
        const double angle = std::abs(std::atan2(dy, dx)) * 180.0 / CV_PI;  // 0...180
        if (std::abs(angle - 90.0) <= 8.0)
            frames += std::abs(dy) / H;
        else if (angle <= 8.0 || angle >= 172.0)
            frames += std::abs(dx) / W;
    }
    // Both must hold: fur or grass can align edges, furniture can make long lines.
    return std::sqrt(ramp(axisShare, 0.30, 0.50) * ramp(frames, 1.5, 4.5));
}

float outdoorConfidence(float sky, float water, const std::vector<Detection>& detections) {
    float best = std::max(sky, 0.9f * water);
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
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    float best = 0;
    for (const Detection& d : detections) {
        if (!isPlatedClass(d.cocoClass)) continue;
        const cv::Point2f centre((d.box.x + d.box.width / 2) * W, (d.box.y + d.box.height / 2) * H);
        const double boxArea = double(d.box.width) * W * double(d.box.height) * H;
        for (const auto& c : contours) {
            if (c.size() < 5 || cv::pointPolygonTest(c, centre, false) < 0) continue;
            const cv::RotatedRect e = cv::fitEllipse(c);
            const double ellipseArea = CV_PI / 4 * e.size.width * e.size.height;
            if (!(ellipseArea > 0)) continue;
            const double fill = cv::contourArea(c) / ellipseArea;
            const double larger = ellipseArea / std::max(boxArea, 1.0);
            best = std::max(best, std::min(ramp(fill, 0.8, 0.95), ramp(larger, 1.2, 2.5)));
        }
    }
    return best;
}

std::vector<ClassificationObservation> classify(const SceneImage& scene,
                                                const std::vector<Detection>& detections) {
    std::map<std::string, float> best;
    auto add = [&](std::string_view label, float confidence) {
        if (!(confidence > 0)) return;
        auto [it, inserted] = best.emplace(std::string(label), confidence);
        if (!inserted) it->second = std::max(it->second, confidence);
    };
    for (const Detection& d : detections)
        for (std::string_view label : labelsOfCocoClass(d.cocoClass)) add(label, d.score);

    const float sky = skyConfidence(scene);
    const float water = waterConfidence(scene);
    const float building = buildingConfidence(scene);
    // A measured label is reported from 0.05 up: below that the rules see noise.
    auto measured = [&](std::string_view label, float confidence) {
        if (confidence >= 0.05f) add(label, confidence);
    };
    measured("sky", sky);
    measured("water", water);
    measured("building", building);
    measured("structure", building);
    measured("outdoor", outdoorConfidence(sky, water, detections));
    measured("plate", plateConfidence(scene, detections));

    std::vector<ClassificationObservation> out;
    for (auto& [label, confidence] : best) out.push_back({label, confidence});
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.confidence > b.confidence; });
    return out;
}

}  // namespace qv::vision

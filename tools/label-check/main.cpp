// label-check: runs the vision layer over the labelled photos and prints, per label the readings
// compare at their thresholds, how often the label is right (precision) and how many of the
// photos that show it get it (recall).
//
//     label-check [--table photos.tsv] [--photos DIR] [--dump OUT.jsonl] [--coco-only]
//
// Each photo is seen as the analysis sees it: its 768-pixel oriented thumbnail, through the
// model-backed service. --dump writes one JSON line per photo with its truth, the labels and both
// detectors' boxes (class, score, share of the frame), for the calibration fit beside this tool.
// --coco-only classifies without the everyday detector, to compare its labels with and without.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/imageio/ImageSource.h"
#include "platform/vision/Detector.h"
#include "platform/vision/EverydayDetector.h"
#include "platform/vision/Frame.h"
#include "platform/vision/Labels.h"
#include "platform/vision/ModelService.h"

namespace {

namespace fs = std::filesystem;
using Labels = std::set<std::string>;

// One row of the table. The first four columns are single words or paths, while `also` holds
// labels that class and kind don't already imply; truth() starts from it.
struct Photo {
    std::string package, path, cls, kind;
    Labels also;
};

// Keeps empty fields in the middle but yields none after a trailing separator, because getline
// then finds nothing to read: "a,,b" gives three parts, "a,b," gives two and an empty text gives
// none. So a row that ends in a tab with nothing after it comes out one column short.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) out.push_back(part);
    return out;
}

// Reads the rows in file order, which is also the order of the dump and of the wrong-photo lists.
// A row without exactly five columns ends the whole program with status 1, so a damaged table
// never yields partial figures.
std::vector<Photo> readTable(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Photo> photos;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto f = split(line, '\t');
        if (f.size() != 5) {
            std::cerr << "label-check: " << file << ": not five columns: " << line << "\n";
            std::exit(1);
        }
        Photo p{f[0], f[1], f[2], f[3], {}};
        // A lone "-" stands for no other labels, which keeps the fifth column from being empty and
        // lost in split().
        if (f[4] != "-")
            for (const auto& l : split(f[4], ',')) p.also.insert(l);
        photos.push_back(std::move(p));
    }
    return photos;
}

// The labels a photo truly shows: its class's, its kind's, and the listed others.
Labels truth(const Photo& p) {
    // The listed labels go in first so that the family rules further down widen them too: a people
    // photo that lists "car" also gains vehicle and conveyance.
    Labels t = p.also;
    const std::string& k = p.kind;
    if (p.cls == "people") t.insert("people");
    if (p.cls == "animal") {
        t.insert("animal");
        if (k == "mammal" || k == "cat" || k == "dog") t.insert("mammal");
        if (k == "cat") t.insert("feline");
        if (k == "dog") t.insert("canine");
        if (k == "bird" || k == "insect" || k == "reptile") t.insert(k);
    }
    if (p.cls == "plant") {
        t.insert("plant");
        if (k == "flower" || k == "tree") t.insert(k);
        // A mushroom counts as a plant but not as vegetation; every other plant kind gets both.
        if (k != "mushroom") t.insert("vegetation");
    }
    if (p.cls == "food") {
        t.insert("food");
        if (k == "fruit" || k == "vegetable" || k == "pastry" || k == "soup") t.insert(k);
        if (k == "pastry") t.insert({"baked_goods", "dessert"});
    }
    if (p.cls == "object") {
        // Kinds outside the vocabulary add no label of their own and count only through the rules
        // below, as laptop does by adding computer.
        if (qv::vision::isVocabularyLabel(k)) t.insert(k);
        if (k == "mug") t.insert({"cup", "tableware"});
        if (k == "cup" || k == "drinking_glass") t.insert("tableware");
        if (k == "car" || k == "truck" || k == "bus")
            t.insert({"vehicle", "conveyance", "automobile"});
        // Takes back what the shared car, truck and bus rule has just added, so it must come after
        // it. A bus keeps vehicle and conveyance but loses automobile.
        if (k == "bus") t.erase("automobile");
        if (k == "motorcycle" || k == "airplane") t.insert({"vehicle", "conveyance"});
        if (k == "building") t.insert("structure");
        if (k == "table" || k == "chair") t.insert("furniture");
        if (k == "laptop") t.insert("computer");
    }
    // From here on most rules test the set instead of the kind, so they must follow the class
    // rules. A laptop shows the chain: its kind adds computer, and computer then adds
    // consumer_electronics here.
    if (t.contains("camera") || t.contains("computer") || t.contains("phone"))
        t.insert("consumer_electronics");
    if (t.contains("bottle")) t.insert("container");
    for (const char* v : {"car", "truck", "bus", "bicycle", "boat", "motorcycle", "airplane"})
        if (t.contains(v)) t.insert({"vehicle", "conveyance"});
    if (t.contains("boat")) t.insert("watercraft");
    // A kind names its family too: a tree or grass is a plant, a building a structure.
    for (const char* v : {"tree", "grass", "forest", "flower"})
        if (t.contains(v)) t.insert({"plant", "vegetation"});
    if (t.contains("building")) t.insert("structure");
    if (t.contains("lake") || t.contains("ocean")) t.insert({"water", "water_body"});
    // Structure is named outright because the rule that derives it from building has already run
    // by this point.
    if (p.cls == "street") t.insert({"outdoor", "building", "structure", "street"});
    if (p.cls == "vista") t.insert("outdoor");
    return t;
}

// The labels the readings compare, each at the threshold its main reading asks.
struct Read {
    // A label counts as given when its confidence is at or above the threshold. The text is also
    // the key into the counts and must match the identifiers used by truth() and the classifier
    // exactly, or the row finds no match.
    const char* label;
    float threshold;
};
// The order here is the order of the printed report. Labels that truth() adds but this list lacks,
// such as watercraft or dessert, are not scored and reach only the dump.
constexpr Read kReads[] = {
    {"people", 0.5f},
    {"animal", 0.45f},
    {"mammal", 0.45f},
    {"bird", 0.3f},
    {"insect", 0.45f},
    {"reptile", 0.45f},
    {"feline", 0.1f},
    {"canine", 0.1f},
    {"plant", 0.1f},
    {"vegetation", 0.1f},
    {"flower", 0.1f},
    {"tree", 0.1f},
    {"grass", 0.5f},
    {"forest", 0.45f},
    {"food", 0.1f},
    {"fruit", 0.1f},
    {"pastry", 0.1f},
    {"outdoor", 0.4f},
    {"sky", 0.5f},
    {"sunset_sunrise", 0.5f},
    {"night_sky", 0.5f},
    {"water", 0.35f},
    {"lake", 0.35f},
    {"ocean", 0.15f},
    {"water_body", 0.15f},
    {"hill", 0.4f},
    {"mountain", 0.15f},
    {"building", 0.2f},
    {"structure", 0.5f},
    {"tableware", 0.1f},
    {"cup", 0.1f},
    {"mug", 0.1f},
    {"drinking_glass", 0.1f},
    {"bottle", 0.1f},
    {"plate", 0.5f},
    {"vehicle", 0.1f},
    {"car", 0.1f},
    {"bus", 0.1f},
    {"truck", 0.1f},
    {"boat", 0.1f},
    {"camera", 0.1f},
    {"consumer_electronics", 0.1f},
    {"computer", 0.1f},
    {"book", 0.1f},
    {"bicycle", 0.1f},
    {"footwear", 0.1f},
    {"furniture", 0.1f},
    {"table", 0.25f},
    {"vase", 0.1f},
    {"toy", 0.1f},
    {"ball", 0.1f},
    {"phone", 0.1f},
    {"lamp", 0.1f},
    {"container", 0.1f},
};

// Tallies for one label. tp + fn is the number of photos that show it, tp + fp the number that
// were given it. Photos that neither show it nor get it are not counted, since neither ratio needs
// them.
struct Count {
    int tp = 0, fp = 0, fn = 0;
    std::vector<std::string> wrong;  // false positives, then misses, by photo
};

}  // namespace

// Returns 2 for bad arguments, 1 when the vision layer fails during a photo, and 0 otherwise,
// however poor the figures are: this tool reports and sets no pass mark.
int main(int argc, char** argv) {
    fs::path table = LABEL_CHECK_TABLE;
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CACHE_HOME is treated as unset. With HOME=/home/u the folder becomes
    // /home/u/.cache/quorvel/test-photos; without HOME it lies under the working directory.
    fs::path photosDir =
        (cacheHome && *cacheHome ? fs::path(cacheHome) : fs::path(home ? home : ".") / ".cache") /
        "quorvel" / "test-photos";
    // Replaces the folder above and has no "quorvel" level: a value of /c gives /c/test-photos.
    // The --photos option is parsed later and so overrides both.
    if (const char* cache = std::getenv("QUORVEL_CACHE"); cache && *cache)
        photosDir = fs::path(cache) / "test-photos";
    std::string dump;
    bool cocoOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails the i + 1 test and falls through to
        // the usage message.
        if (arg == "--table" && i + 1 < argc) {
            table = argv[++i];
        } else if (arg == "--photos" && i + 1 < argc) {
            photosDir = argv[++i];
        } else if (arg == "--dump" && i + 1 < argc) {
            dump = argv[++i];
        } else if (arg == "--coco-only") {
            cocoOnly = true;
        } else {
            std::cerr
                << "usage: label-check [--table photos.tsv] [--photos DIR] [--dump OUT.jsonl] "
                   "[--coco-only]\n";
            return 2;
        }
    }
    const std::vector<Photo> photos = readTable(table);
    qv::vision::ModelService service;
    // The detectors take their directory, runtime and thread count from the service's settings, so
    // the boxes dumped here come from the same setup as the service's labels.
    qv::vision::Network detector(service.settings().directory / "centernet.onnx", service.runtime(),
                                 service.settings().detectorThreads);
    qv::vision::Network everyday(
        service.settings().directory / "object_detection_ssd_mobilenetv2_oidv4_fp16.onnx",
        service.runtime(), service.settings().detectorThreads);
    std::ofstream out;
    if (!dump.empty()) out.open(dump);

    std::map<std::string, Count> counts;
    int seen = 0;
    for (const Photo& p : photos) {
        const fs::path file = photosDir / p.package / p.path;
        const auto source = qv::imageio::ImageSource::open(file.string());
        const auto bitmap = source ? source->thumbnail(768) : std::nullopt;
        // An unreadable photo is left out of `seen` and of every tally, so an incomplete photo
        // folder shrinks the sample instead of counting as misses.
        if (!bitmap) {
            std::cerr << "label-check: " << file << " can't be read; skipped\n";
            continue;
        }
        ++seen;
        qv::vision::Requests requests;
        requests.classification.emplace();
        std::map<std::string, float> labels;
        try {
            if (cocoOnly) {
                // The service's classification with no everyday objects.
                const qv::vision::Frame frame = qv::vision::makeFrame(*bitmap, 1024);
                // The alpha plane is passed only for a photo with transparency; otherwise an empty
                // matrix takes its place.
                const auto scene = qv::vision::makeSceneImage(
                    frame.rgb, frame.hasTransparency ? frame.alpha : cv::Mat1b());
                for (const auto& c :
                     qv::vision::classify(scene, qv::vision::detectObjects(detector, frame)))
                    labels[c.identifier] = c.confidence;
            } else {
                const qv::vision::Results results = service.perform(requests, *bitmap);
                for (const auto& c : *results.classification) labels[c.identifier] = c.confidence;
            }
        } catch (const qv::vision::Error& e) {
            // One vision error ends the run before the report is printed, so figures from only
            // part of the photos are never shown.
            std::cerr << "label-check: " << e.what() << "\n";
            return 1;
        }
        const Labels t = truth(p);
        const std::string name = p.package + "/" + p.path;
        for (const Read& r : kReads) {
            const auto it = labels.find(r.label);
            // A label the classifier didn't return counts as not given. The comparison includes
            // the threshold itself: for people, 0.5 is given and 0.49 is not.
            const bool said = it != labels.end() && it->second >= r.threshold;
            const bool shows = t.contains(r.label);
            Count& c = counts[r.label];
            // A photo falls into at most one of these three cases per label, so it adds at most
            // one entry to `wrong`, marked "+" for a false positive or "-" for a miss.
            if (said && shows) ++c.tp;
            if (said && !shows) {
                ++c.fp;
                c.wrong.push_back("+" + name);
            }
            if (!said && shows) {
                ++c.fn;
                c.wrong.push_back("-" + name);
            }
        }
        if (out) {
            const qv::vision::Frame frame = qv::vision::makeFrame(*bitmap, 1024);
            nlohmann::json boxes = nlohmann::json::array();
            for (const auto& d : qv::vision::detectObjects(detector, frame)) {
                std::vector<std::string> named;
                for (auto l : qv::vision::labelsOfCocoClass(d.cocoClass)) named.emplace_back(l);
                // The detection holds a class index, which is looked up for its name here. The
                // share is the product of the box's sides, taken as fractions of the frame: 0.5 by
                // 0.4 gives 0.2.
                boxes.push_back({{"class", qv::vision::cocoNames()[size_t(d.cocoClass)]},
                                 {"labels", named},
                                 {"score", d.score},
                                 {"share", d.box.width * d.box.height}});
            }
            nlohmann::json everydayBoxes = nlohmann::json::array();
            for (const auto& o : qv::vision::detectEverydayObjects(everyday, frame)) {
                std::vector<std::string> named;
                for (auto l : qv::vision::labelsOfEverydayClass(o.everydayClass))
                    named.emplace_back(l);
                everydayBoxes.push_back(
                    {{"class", qv::vision::everydayNames()[size_t(o.everydayClass)]},
                     {"labels", named},
                     {"score", o.score},
                     {"share", o.box.width * o.box.height}});
            }
            // The measured rules' own numbers, before their calibration.
            const auto scene = qv::vision::makeSceneImage(
                frame.rgb, frame.hasTransparency ? frame.alpha : cv::Mat1b());
            const auto detections = qv::vision::detectObjects(detector, frame);
            const auto rules = qv::vision::measureRules(scene, detections);
            nlohmann::json raw = nlohmann::json::object();
            for (const auto& [label, value] : rules) raw[std::string(label)] = value;
            // The labels go out with their confidences before any threshold is applied, so other
            // thresholds can be tried on the dump without running the models again. dump() without
            // an indent keeps each photo on one line.
            out << nlohmann::json{{"photo", name},  {"rules", raw},
                                  {"class", p.cls}, {"kind", p.kind},
                                  {"truth", t},     {"labels", labels},
                                  {"boxes", boxes}, {"everyday", everydayBoxes}}
                       .dump()
                << "\n";
        }
    }
    std::printf("%d photos\n%-16s %9s %5s %4s %4s %4s  %9s %6s\n", seen, "label", "threshold",
                "shows", "tp", "fp", "fn", "precision", "recall");
    for (const Read& r : kReads) {
        const Count& c = counts[r.label];
        // Gives "-" when the divisor is zero, as for the precision of a label no photo was given.
        // With tp 3, fp 1 and fn 2, precision is 3/4, printed 0.75, and recall is 3/5, printed
        // 0.60. The buffer is large enough because a never exceeds b.
        auto ratio = [](int a, int b) {
            char text[16];
            if (b == 0) return std::string("-");
            std::snprintf(text, sizeof text, "%.2f", double(a) / b);
            return std::string(text);
        };
        // The strings ratio() returns are temporaries that live until the end of this statement,
        // so their c_str() pointers stay valid throughout the call.
        std::printf("%-16s %9.2f %5d %4d %4d %4d  %9s %6s\n", r.label, double(r.threshold),
                    c.tp + c.fn, c.tp, c.fp, c.fn, ratio(c.tp, c.tp + c.fp).c_str(),
                    ratio(c.tp, c.tp + c.fn).c_str());
    }
    // Setting the variable is enough, even to an empty value.
    if (std::getenv("LABEL_CHECK_VERBOSE"))
        for (const Read& r : kReads)
            for (const auto& w : counts[r.label].wrong) std::printf("%s %s\n", r.label, w.c_str());
    return 0;
}

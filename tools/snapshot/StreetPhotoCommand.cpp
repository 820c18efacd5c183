#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/imageio/ImageSource.h"
#include "platform/json/Coding.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// What the analysis would know of the photo besides its pixels, scripted since the classifier
// knows few of the street labels: {"theme": "skyline" | "sunset" | null, "scores": {label:
// confidence}, "streetStart": 0...98 (96, the analysis's usual value, when left out)}.
struct PhotoLabels {
    std::optional<charm::Kind> theme;
    LabelScores scores;
    int streetStart = 96;
};

PhotoLabels readLabels(const std::string& text) {
    const json::Value value = json::parse(text);
    const json::ObjectReader in = json::Reader(value).object();
    PhotoLabels labels;
    labels.theme = in.optionalField<charm::Kind>("theme");
    for (const auto& [label, confidence] : in.field<std::map<std::string, float>>("scores")) {
        labels.scores.emplace(label, confidence);
    }
    const auto start = in.optionalField<std::int64_t>("streetStart").value_or(96);
    if (start < 0 || start > 98) throw in.corrupted("streetStart", "not a survey row from 0 to 98");
    labels.streetStart = int(start);
    return labels;
}

// `snapshot street-photo PHOTO LABELS OUT.png`: surveys the upright photo with nothing to
// avoid, reads it as the analysis's dispatch would (the street detector for a theme, the street
// landscape without one), prints the record's JSON and renders its diorama.
ModelOrError streetPhotoModel(const tools::Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    const std::string& labelsPath = arguments.positional[1];

    std::ifstream file(labelsPath, std::ios::binary);
    if (!file) return labelsPath + ": not a readable file";
    PhotoLabels labels;
    try {
        labels = readLabels({std::istreambuf_iterator<char>(file), {}});
    } catch (const json::Error& e) {
        return labelsPath + ": " + e.what();
    }

    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    const auto size = source->pixelSize();
    const auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) return path + ": the image could not be decoded";
    const auto survey =
        SceneSurvey::make(*photo, labels.theme, labels.scores, std::vector<geo::Rect>{});
    if (!survey) return path + ": no survey could be made";

    const auto fit = labels.theme ? StreetscapeFit::detect(*survey)
                                  : StreetscapeFit::landscape(*survey, labels.streetStart);
    if (!fit) return path + ": no street structure";
    std::printf("%s\n", json::encode(*fit).c_str());
    std::fflush(stdout);
    // The analysis keeps a measured record only when it is valid.
    if (!fit->valid()) return path + ": no street structure (the measured record is not valid)";
    return fit->model();
}

const ModelRegistration streetPhoto{{.name = "street-photo",
                                     .inputs = "PHOTO LABELS.json",
                                     .inputCount = 2,
                                     .model = streetPhotoModel}};

}  // namespace
}  // namespace qv::snapshot

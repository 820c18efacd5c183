#include <algorithm>
#include <cstdio>
#include <string>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// {"charm": <the charm's JSON or null>, "title": <its title or null>, "scores": {…}}
std::string report(const SceneCharm::Recognition& recognition) {
    json::OrderedValue out = json::OrderedValue::object();
    out["charm"] = recognition.charm ? json::toValue(*recognition.charm) : nullptr;
    out["title"] = recognition.charm ? json::OrderedValue(recognition.charm->title()) : nullptr;
    out["scores"] = json::OrderedValue::object();
    for (const auto& [label, confidence] : recognition.scores) {
        out["scores"][label] = json::toValue(confidence);
    }
    return json::write(out);
}

// `snapshot scene PHOTO OUT.png`: recognises the upright photo's scene theme with the real
// classifier, prints what it found and renders the charm.
ModelOrError sceneModel(const tools::Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    const auto size = source->pixelSize();
    auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) return path + ": the image could not be decoded";

    auto recognition = SceneCharm::recognize(vision::modelService(), *photo);
    if (!recognition) return path + ": no recognition";
    std::printf("%s\n", report(*recognition).c_str());
    std::fflush(stdout);
    if (!recognition->charm) return path + ": no scene theme";
    return recognition->charm->model();
}

const ModelRegistration scene{
    {.name = "scene", .inputs = "PHOTO", .inputCount = 1, .model = sceneModel}};

}  // namespace
}  // namespace qv::snapshot

#include <string>

#include "main/keepsakes/objects/Carving.h"
#include "tools/snapshot/Commands.h"
#include "tools/snapshot/CutoutRoad.h"

namespace qv::snapshot {

namespace {

// `snapshot relief IMAGE OUT.png`: the carved relief of the image's subject, taken by the
// cut-out road as the analysis takes it.
ModelOrError reliefModel(const tools::Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    auto subject = cutOut(path);
    if (auto* reason = std::get_if<std::string>(&subject)) return *reason;
    const auto& [pixels, texture] = std::get<CutoutSubject>(subject);
    auto model =
        Carving::make(int(pixels.width), int(pixels.height), pixels.rgba, texture, pixels.form);
    if (!model) return path + ": the carving gave no model";
    return model;
}

const ModelRegistration relief{
    {.name = "relief", .inputs = "IMAGE", .inputCount = 1, .model = reliefModel}};

}  // namespace
}  // namespace qv::snapshot

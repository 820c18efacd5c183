#include <iostream>
#include <optional>
#include <string>

#include "main/keepsakes/objects/Dispatch.h"
#include "main/core/SubjectPixels.h"
#include "tools/snapshot/Commands.h"
#include "tools/snapshot/CutoutRoad.h"

namespace qv::snapshot {
namespace {

// `snapshot form FORM IMAGE OUT.png [--no-texture]`: the keepsake the builder dispatch makes of
// the image's subject. The subject goes through the cut-out road as the analysis takes it; the
// grid then gets FORM ("none" for no form), as if a classifier had chosen it. --no-texture builds
// from the grid alone, as the gift scene rebuilds a received cut-out. The root node's name goes
// to standard output, so scripts can tell which model came out.
ModelOrError formModel(const tools::Arguments& arguments) {
    const std::string& formName = arguments.positional[0];
    const std::string& path = arguments.positional[1];
    std::optional<SubjectPixels::Form> form;
    if (formName != "none") {
        form = SubjectPixels::formFromRawValue(formName);
        if (!form) return "\"" + formName + "\" is not a form";
    }

    auto subject = cutOut(path);
    if (auto* reason = std::get_if<std::string>(&subject)) return *reason;
    auto& [pixels, texture] = std::get<CutoutSubject>(subject);
    pixels.form = form;
    auto built = model(
        pixels, arguments.has("--no-texture") ? std::nullopt : std::optional<gfx::Image>(texture));
    if (!built) return form ? "the " + formName + " builder gave no model" : "no model was carved";
    std::cout << built->name().value_or("") << std::endl;
    return built;
}

const ModelRegistration formCommand{{.name = "form",
                                     .inputs = "FORM IMAGE",
                                     .inputCount = 2,
                                     .options = {{.name = "--no-texture"}},
                                     .model = formModel}};

}  // namespace
}  // namespace qv::snapshot

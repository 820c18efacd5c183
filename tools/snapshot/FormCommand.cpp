#include <algorithm>
#include <iostream>
#include <map>
#include <string>

#include "main/cutout/CutoutSculptor.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"
#include "tools/snapshot/Commands.h"
#include "tools/snapshot/Forms.h"

namespace qv::snapshot {

namespace {

std::map<std::string, FormBuilder, std::less<>>& registry() {
    static std::map<std::string, FormBuilder, std::less<>> builders;
    return builders;
}

}  // namespace

FormRegistration::FormRegistration(std::string form, FormBuilder build) {
    registry().insert_or_assign(std::move(form), std::move(build));
}

const FormBuilder* formBuilder(const std::string& form) {
    auto it = registry().find(form);
    return it == registry().end() ? nullptr : &it->second;
}

namespace {

std::string registeredForms() {
    std::string list;
    for (const auto& [form, build] : registry()) list += (list.empty() ? "" : ", ") + form;
    return list.empty() ? "none" : list;
}

// `snapshot form FORM IMAGE OUT.png`: the model a form's builder makes of the image's subject.
// The subject goes through the cut-out road as the analysis takes it (lifted, gridded,
// textured from the photo); the grid then gets FORM, as if a classifier had chosen it. The
// root node's name goes to standard output, so scripts can tell which model came out.
ModelOrError formModel(const tools::Arguments& arguments) {
    const std::string& formName = arguments.positional[0];
    const std::string& path = arguments.positional[1];
    const auto form = SubjectPixels::formFromRawValue(formName);
    if (!form) return "\"" + formName + "\" is not a form";
    const FormBuilder* build = formBuilder(formName);
    if (!build)
        return "no builder is registered for " + formName + " (registered: " + registeredForms() +
               ")";

    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    const auto size = source->pixelSize();
    auto photo = CutoutSculptor::upright(*source, std::max(size.width, size.height));
    if (!photo) return path + ": the image could not be decoded";

    auto skipped = [&](SkipReason reason) {
        return path + ": " + std::string(message(reason)) + " (" + std::string(name(reason)) + ")";
    };
    CutoutSculptor sculptor(vision::modelService());
    auto cut = sculptor.select(*photo, SubjectChoice::automatic());
    if (!cut) return skipped(cut.reason());
    auto grid = CutoutSculptor::grid(cut->image);
    if (!grid) return skipped(grid.reason());
    if (!grid->pixels.validShape()) return skipped(SkipReason::size);
    const auto texture = CutoutSculptor::texture(&*source, cut->image, cut->bounds);

    SubjectPixels pixels = std::move(grid->pixels);
    pixels.form = form;
    auto model = (*build)(pixels, texture);
    if (!model) return "the " + formName + " builder gave no model";
    std::cout << model->name().value_or("") << std::endl;
    return model;
}

const ModelRegistration formCommand{
    {.name = "form", .inputs = "FORM IMAGE", .inputCount = 2, .model = formModel}};

}  // namespace
}  // namespace qv::snapshot

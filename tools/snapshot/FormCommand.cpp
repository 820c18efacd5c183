#include <iostream>
#include <map>
#include <string>

#include "main/cutout/SubjectPixels.h"
#include "tools/snapshot/Commands.h"
#include "tools/snapshot/CutoutRoad.h"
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
// The subject goes through the cut-out road as the analysis takes it; the grid then gets FORM,
// as if a classifier had chosen it. The root node's name goes to standard output, so scripts
// can tell which model came out.
ModelOrError formModel(const tools::Arguments& arguments) {
    const std::string& formName = arguments.positional[0];
    const std::string& path = arguments.positional[1];
    const auto form = SubjectPixels::formFromRawValue(formName);
    if (!form) return "\"" + formName + "\" is not a form";
    const FormBuilder* build = formBuilder(formName);
    if (!build)
        return "no builder is registered for " + formName + " (registered: " + registeredForms() +
               ")";

    auto subject = cutOut(path);
    if (auto* reason = std::get_if<std::string>(&subject)) return *reason;
    auto& [pixels, texture] = std::get<CutoutSubject>(subject);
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

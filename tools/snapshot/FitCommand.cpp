#include <array>
#include <fstream>
#include <iterator>
#include <string_view>

#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "platform/json/Coding.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// One fit family of the measured-object form: its case name and how its model is made from
// the case's payload.
struct Family {
    std::string_view name;
    ModelOrError (*model)(const json::EnumCase&);
};

template <class Fit>
ModelOrError fitModel(const json::EnumCase& c) {
    const Fit fit = c.value<Fit>();
    if (!fit.valid()) return "not a valid " + std::string(c.name) + " record";
    return fit.model();
}

// The families whose models are built; a family adds its line here.
constexpr Family families[] = {
    {"gate", &fitModel<GateFit>},       {"street", &fitModel<StreetscapeFit>},
    {"prop", &fitModel<PropFit>},       {"vista", &fitModel<VistaFit>},
    {"meal", &fitModel<MealFit>},       {"platter", &fitModel<PlatterFit>},
    {"takeout", &fitModel<TakeoutFit>}, {"dessert", &fitModel<DessertFit>},
    {"garden", &fitModel<GardenFit>},   {"memento", &fitModel<MementoFit>},
    {"trail", &fitModel<TrailFit>},
};

constexpr auto familyNames = [] {
    std::array<std::string_view, std::size(families)> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = families[i].name;
    return names;
}();

// `snapshot fit RECORD.json OUT.png`: the model of a fit record in the measured-object form
// {"<family>": {"_0": {...}}}, as analysis records and gift files hold it. A record that fails
// its validity test is refused with the reason rather than drawn as nothing.
const ModelRegistration fit{{
    .name = "fit",
    .inputs = "RECORD.json",
    .inputCount = 1,
    .model = [](const tools::Arguments& a) -> ModelOrError {
        const std::string& path = a.positional[0];
        std::ifstream in(path, std::ios::binary);
        if (!in) return path + ": not a readable file";
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        try {
            const json::Value value = json::parse(text);
            const json::EnumCase c = json::Reader(value).enumCase(familyNames);
            ModelOrError model = families[c.index].model(c);
            if (auto* reason = std::get_if<std::string>(&model)) *reason = path + ": " + *reason;
            return model;
        } catch (const json::Error& e) {
            return path + ": " + e.what();
        }
    },
}};

}  // namespace
}  // namespace qv::snapshot

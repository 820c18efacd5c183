#include <string>

#include "main/keepsakes/dioramas/garden/GardenPalette.h"
#include "main/keepsakes/dioramas/garden/GardenScenery.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot garden-part PART OUT.png`: one scenery builder of the garden models on its own, in
// the garden's finishes, with sample arguments: "market" (eave 24, opening 48, drop 0.3),
// "spire" (length 32, taper 0.08), "canal" (width 40), "tree" (height 1 at the origin) or
// "blossom" (one in 0xFFC4D2, enlarged to the others' size).
const ModelRegistration gardenPart{{
    .name = "garden-part",
    .inputs = "market|spire|canal|tree|blossom",
    .inputCount = 1,
    .model = [](const tools::Arguments& a) -> ModelOrError {
        const std::string& part = a.positional[0];
        Model model = gardenModel();
        if (part == "market") {
            GardenScenery::market(model, 24.0 / 96, 48.0 / 96, 0.3);
        } else if (part == "spire") {
            GardenScenery::spire(model, 32 * 0.03125, 0.08);
        } else if (part == "canal") {
            GardenScenery::canalModel(model, 40);
        } else if (part == "tree") {
            GardenScenery::sakura(model, 0, 0, 0, 1);
        } else if (part == "blossom") {
            GardenScenery::petals(model, 0xFFC4D2);
            model.node()->setScale({6, 6, 6});
        } else {
            return "unknown garden part \"" + part + "\" (market, spire, canal, tree or blossom)";
        }
        return model.node();
    },
}};

}  // namespace
}  // namespace qv::snapshot

#include <exception>

#include "main/cutout/Miniatures.h"
#include "main/cutout/Recipe.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {

ModelOrError miniatureModel(std::span<const std::string> inputs) {
    const std::string& which = inputs[0];
    if (which == "lantern") return Miniatures::lantern();
    if (which == "pagoda") return Miniatures::pagoda();
    return "unknown miniature \"" + which + "\": expected lantern or pagoda";
}

ModelOrError recipeModel(std::span<const std::string> inputs) {
    try {
        return Recipe::build(inputs[0], inputs[1]);
    } catch (const std::exception& e) {
        return inputs[0] + ": " + e.what();
    }
}

}  // namespace qv::snapshot

#include <exception>

#include "main/recipes/Miniatures.h"
#include "main/recipes/Recipe.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot miniature lantern|pagoda OUT.png`: one of the built-in miniatures.
const ModelRegistration miniature{{
    .name = "miniature",
    .inputs = "lantern|pagoda",
    .inputCount = 1,
    .model = [](const tools::Arguments& a) -> ModelOrError {
        const std::string& which = a.positional[0];
        if (which == "lantern") return Miniatures::lantern();
        if (which == "pagoda") return Miniatures::pagoda();
        return "unknown miniature \"" + which + "\": expected lantern or pagoda";
    },
}};

// `snapshot recipe FILE PHOTO OUT.png`: the recipe file built with its photo (the "fit" lines
// it prints go to standard output).
const ModelRegistration recipe{{
    .name = "recipe",
    .inputs = "FILE PHOTO",
    .inputCount = 2,
    .model = [](const tools::Arguments& a) -> ModelOrError {
        try {
            return Recipe::build(a.positional[0], a.positional[1]);
        } catch (const std::exception& e) {
            return a.positional[0] + ": " + e.what();
        }
    },
}};

}  // namespace
}  // namespace qv::snapshot

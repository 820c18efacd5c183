/*
 * Maps a keepsake kind to a recipe and photo file and builds its node on demand, turning a failed
 * build into a null result.
 */
#include "main/shell/stage/RecipeTemplates.h"

#include <exception>

#include "main/recipes/Recipe.h"
#include "main/shell/stage/Log.h"

namespace qv {

TemplateBuilder recipeTemplates(std::filesystem::path resources) {
    // The folder is moved into the closure, so the builder can outlive this call.
    return [resources = std::move(resources)](Keepsake kind) -> std::shared_ptr<scene::Node> {
        const char* recipe = nullptr;
        const char* photo = nullptr;
        switch (kind) {
            case Keepsake::lantern:
                recipe = "Garden.qvl", photo = "20230330_090428.jpg";
                break;
            case Keepsake::pagoda:
                recipe = "Kyoto.qvl", photo = "20230402_173054.jpg";
                break;
            case Keepsake::gundam:
                // This kind has no recipe, so it returns null without a log line.
                return nullptr;
        }
        try {
            return Recipe::build(resources / recipe, resources / photo);
        } catch (const std::exception& error) {
            qCDebug(qvStage, "the recipe %s falls back to its built-in model: %s", recipe,
                    error.what());
            return nullptr;
        }
    };
}

}  // namespace qv

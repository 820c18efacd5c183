#pragma once

#include <filesystem>

#include "main/shell/stage/Stage.h"

namespace qv {

// The template builder the launch hands to `Stage::prepare`: the lantern from "Garden.qvl" and
// the pagoda from "Kyoto.qvl", each compiled with its photo from `resources`; nothing (and no
// message) when a recipe fails, so the stage keeps its built-in model.
TemplateBuilder recipeTemplates(std::filesystem::path resources);

}  // namespace qv

#pragma once

#include <memory>
#include <span>
#include <string>
#include <variant>

#include "platform/scene/Node.h"

namespace qv::snapshot {

// What a subcommand makes: the model to photograph, or why there is none.
using ModelOrError = std::variant<std::shared_ptr<scene::Node>, std::string>;

// `snapshot relief IMAGE OUT.png`: the carved relief of the image's subject, lifted by the
// cut-out road.
ModelOrError reliefModel(std::span<const std::string> inputs);

// `snapshot miniature lantern|pagoda OUT.png`: one of the built-in miniatures.
ModelOrError miniatureModel(std::span<const std::string> inputs);

// `snapshot recipe FILE PHOTO OUT.png`: the recipe file built with its photo (the "fit" lines
// it prints go to standard output).
ModelOrError recipeModel(std::span<const std::string> inputs);

// `snapshot glb FILE OUT.png`: the node tree the GLB reader makes of the file.
ModelOrError glbModel(std::span<const std::string> inputs);

}  // namespace qv::snapshot

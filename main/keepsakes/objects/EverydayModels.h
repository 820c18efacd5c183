#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

// Everyday objects: a glazed mug wearing the photographed label, with a handle and (when the
// photo shows its top) the drink; a stemmed glass following the photo row by row; and carved
// reliefs named after their form for figurines, platters, dense snacks and buildings.
namespace qv::EverydayModels {

// Classification label identifiers, tested by exact membership.
using Labels = std::set<std::string, std::less<>>;

// The everyday form the labels and the cut-out's shape agree on, trying in turn: `stemware`,
// `mug`, `figurine`, `pagoda` (a building the pagoda fit measures), `tower` (a skyscraper the
// tower fit measures), `building`, `snack` (both only when dense) and `platter`. An invalid grid
// has none.
std::optional<SubjectPixels::Form> classify(const SubjectPixels& pixels, const Labels& labels);

// The keepsake of a cut-out of form `mug` or `stemware` (a model of its own), or `figurine`,
// `platter`, `snack` or `building` (the relief carved with that form; a snack or building only
// when dense). Nothing for any other form, an invalid grid or a shape the model can't read.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture);

}  // namespace qv::EverydayModels

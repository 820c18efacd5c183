#pragma once

#include <memory>

#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv::DishModel {

// A glazed plate or bowl tilted towards the viewer, its well showing the cut-out texture over a
// low relief of the food, ringed by a rim in the dish's own glaze with two gold lines, an outer
// wall, a foot and a closed base: one mesh of four elements (well, glaze, gold, dark glaze),
// named "bowl" when deep, else "plate". A `rectangularDish` is a rounded square plate; other
// forms are round. Always a node for a grid that passes `validShape`, never one for another.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture);

}  // namespace qv::DishModel

#pragma once

#include <any>
#include <memory>
#include <optional>

#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv {

// The one place a cut-out becomes its keepsake: a turned object (a clean object of revolution
// without form or of form `bottles`) gets its turned model, or the upright textured bottle when
// it is a bottle with a texture; otherwise the registry's builder of its form, and the carved
// relief ("carving") when no form applies or a bottle, can, everyday, tower or pagoda builder
// declines. A failed barge, food, statue, craft, dish or postcard gives nothing. Without a
// texture (a received gift has only the grid) the grid's own pixels are the texture. `fit` is
// what the routing's recognition measured on these very pixels (`Recognition::fit`), so the
// builder does not measure it again; empty, the builder measures for itself. Nothing for a grid failing
// `validShape()`. A free function because the cut-out layer, which owns `SubjectPixels`, may not
// see the builders.
std::shared_ptr<scene::Node> model(const SubjectPixels& pixels,
                                   const std::optional<gfx::Image>& texture,
                                   const std::any& fit = {});

}  // namespace qv

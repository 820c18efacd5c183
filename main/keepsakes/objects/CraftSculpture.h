#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

// Craft-piece keepsakes: a tea cup in a woven sleeve (`teacup`), a standing A-frame sign
// (`signboard`), a stained-glass lamp (`glassPanel`), and a wooden steamer basket or a metal
// griddle holding the photographed food (`steamer`, `griddle`).
namespace qv::CraftSculpture {

// Classification label identifiers, tested by exact membership.
using Labels = std::set<std::string, std::less<>>;

// The craft form the labels and the measured shape agree on, if any. An invalid grid has none.
std::optional<SubjectPixels::Form> classify(const SubjectPixels& pixels, const Labels& labels);

// The keepsake of a craft cut-out: the form's fit, then its model, the root named by the form's
// raw value. Nothing for an invalid grid, a form outside the family or a failed fit; there is no
// fallback to another model here.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture);

}  // namespace qv::CraftSculpture

#pragma once

#include <memory>
#include <set>
#include <string>

#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv::CanModel {

// Whether the labels name a drink can ("can", "tin_can", "soda", or both "container" and
// "drink") and the cut-out has a can's shape.
bool recognizes(const SubjectPixels& pixels, const std::set<std::string, std::less<>>& labels);

// Whether the cut-out is shaped like a can seen from the side: 1.15 to 2.65 times as tall as
// wide, and at least 90 % of each of nine rows spread over its height is subject.
bool fits(const SubjectPixels& pixels);

// A can 1 high with the cut-out's proportions, its body printed with the photo's label, with
// aluminium rims, a recessed lid and a pull tab: a node "can" whose first child is "body".
// Nothing when the cut-out doesn't fit or no label image can be made.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture);

}  // namespace qv::CanModel

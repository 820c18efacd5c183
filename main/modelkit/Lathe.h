#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/geometry/Vector.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"

namespace qv {

// One smooth-shaded geometry from a stack of rings already placed in space. Every ring has the
// first ring's length C; a ring that goes once around repeats its first point at the end (the
// seam) so texture coordinates can run from 0 to 1 across it. Vertices: the ring points in
// order, then the bottom centre, then (with `closeTop`) the top centre. `uvs`, when given,
// parallels `rings`. The bottom is always capped.
std::shared_ptr<scene::Node> lathe(const std::vector<std::vector<geo::Vec3f>>& rings,
                                   const std::optional<std::vector<std::vector<geo::Vec2f>>>& uvs,
                                   bool closeTop, float unit,
                                   std::shared_ptr<scene::Material> material);

// A part turned from a (height, radius) profile, bottom up, closed at both ends, with its
// texture seam at the back. With a printed band lo...hi the band's top edge maps to v = 0 and
// its bottom edge to v = 1; heights outside it fall outside 0...1 (the wrap mode decides).
std::shared_ptr<scene::Node> turnedPart(const std::vector<std::pair<float, float>>& profile,
                                        std::shared_ptr<scene::Material> material,
                                        std::optional<std::pair<float, float>> printRange);

}  // namespace qv

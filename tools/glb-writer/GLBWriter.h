#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Node.h"

namespace qv::glbwriter {

// A binary glTF 2.0 file of the tree below `root` (the root's children become the scene's
// nodes). Geometry is tessellated into triangles, one primitive per material; shared
// geometries and materials are written once. Material diffuse colours become linear base
// colour factors; a diffuse image becomes an embedded PNG texture.
std::vector<std::uint8_t> writeGLB(const scene::Node& root, const std::string& generator);

}  // namespace qv::glbwriter

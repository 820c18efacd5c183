#pragma once

#include <memory>

#include "platform/scene/Node.h"

namespace qv::glbwriter {

// The standing robot figure of the application's resource "Vaveduze.glb": boxes with rounded
// edges, cylinders, spheres and capsules in six colours, and a chest plate with an emblem
// texture. About 0.31 units tall, feet on y = 0, facing +z. The returned node is a holder whose
// only child is the figure.
std::shared_ptr<scene::Node> vaveduzeModel();

}  // namespace qv::glbwriter

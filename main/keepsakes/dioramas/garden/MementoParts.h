#pragma once

// The memento builders, one per kind or pair of kinds (MementoModel.cpp, MementoFigures.cpp,
// MementoCards.cpp). Each adds its parts under the root of `root`, whose default finish is the
// kind's; the frame names the root and sets its height factor.

#include <cstdint>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "platform/scene/Geometry.h"

namespace qv::memento {

// An ellipsoid with semi-axes (a, b, c): a unit sphere on a scaled node.
inline std::shared_ptr<scene::Node> addEllipsoid(const Model& model, double a, double b, double c,
                                                 std::int64_t color, const geo::Vec3d& position,
                                                 Axes euler = {}) {
    return addPart(model, scene::Geometry::sphere(1), color, position,
                   {.euler = euler, .scale = {.x = a, .y = b, .z = c}});
}

void cans(Model& root, std::int64_t accent);
void plush(Model& root, std::int64_t accent);
void statue(Model& root, std::int64_t accent);
void lamp(Model& root, std::int64_t accent);
// The shopping tag (`tag`) or the dinner menu, its card width from `aspect`.
void card(Model& root, bool tag, double aspect, std::int64_t accent);

}  // namespace qv::memento

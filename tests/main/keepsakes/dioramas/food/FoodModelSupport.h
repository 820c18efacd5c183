#pragma once

// Reading the food models back in their tests; the generic part readers are the other
// dioramas' own.

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/geometry/Vector.h"
#include "platform/scene/Node.h"
#include "tests/main/keepsakes/dioramas/garden/SceneryParts.h"

namespace qv::test {

// The box parts among `nodes` counted by height (to a micro-unit), other parts left out.
inline std::map<long, int> boxHeights(const std::vector<std::shared_ptr<scene::Node>>& nodes) {
    std::map<long, int> census;
    for (const auto& node : nodes)
        if (const auto* box = boxOf(*node)) ++census[std::lround(box->height * 1e6)];
    return census;
}

// The lowest point of a child's own box carried into its parent by the child's transform.
inline double lowestInParent(const scene::Node& child) {
    const scene::Bounds b = child.boundingBox();
    const geo::Mat4d m = child.transform();
    double lowest = INFINITY;
    for (int i = 0; i < 8; ++i) {
        const geo::Vec3d corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                                i & 4 ? b.max.z : b.min.z};
        lowest = std::min(lowest, m.transformPoint(corner).y);
    }
    return lowest;
}

// Whether every number that places a node below `root` (itself included) is finite.
inline bool allPlacementsFinite(const std::shared_ptr<scene::Node>& root) {
    auto finite = [](const geo::Vec3d& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    for (const auto& node : root->hierarchy()) {
        if (!finite(node->position()) || !finite(node->eulerAngles()) || !finite(node->scale()))
            return false;
        const auto& g = node->geometry();
        if (g && g->bounds() && (!finite(g->bounds()->min) || !finite(g->bounds()->max)))
            return false;
    }
    return true;
}

}  // namespace qv::test

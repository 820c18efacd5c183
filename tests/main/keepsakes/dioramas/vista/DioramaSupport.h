#pragma once

// Reading the prop and vista dioramas back in their tests. The generic node and material
// readers are the street dioramas' own.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/geometry/Vector.h"
#include "platform/scene/Node.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv::test {

// A row of a case table is named by its `name`; a test file brings this in with
// `using test::PrintTo;` beside its case types.
template <class Case>
requires requires(const Case& c) {
    *static_cast<std::ostream*>(nullptr) << c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// 0xRRGGBB of a colour given as sRGB components.
inline std::int64_t packed(const scene::Color& c) {
    auto channel = [](double v) { return std::int64_t(std::lround(v * 255)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Every node below `root` that shows a geometry: the parts, flushed meshes included.
inline std::vector<std::shared_ptr<scene::Node>> parts(const std::shared_ptr<scene::Node>& root) {
    return nodesWhere(root, [](const scene::Node& n) { return n.geometry() != nullptr; });
}

template <class P>
const P* primitive(const scene::Node& node) {
    return node.geometry() ? node.geometry()->as<P>() : nullptr;
}

// How many parts glow with each emission colour; black ones are left out.
inline std::map<std::int64_t, int> glowCensus(const std::shared_ptr<scene::Node>& root) {
    std::map<std::int64_t, int> census;
    for (const auto& part : parts(root)) {
        const std::int64_t e = packed(*materialOf(*part).emission.color());
        if (e != 0) ++census[e];
    }
    return census;
}

// A beam's two end points in the space of `root`, from its box along its turned +y.
inline std::pair<geo::Vec3d, geo::Vec3d> beamEnds(const scene::Node& beam,
                                                  const scene::Node& root) {
    const double half = primitive<scene::Box>(beam)->height / 2;
    return {beam.convertPosition({0, -half, 0}, &root), beam.convertPosition({0, half, 0}, &root)};
}

inline double distance(const geo::Vec3d& a, const geo::Vec3d& b) {
    return geo::length(a - b);
}

}  // namespace qv::test

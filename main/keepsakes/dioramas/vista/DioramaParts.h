#pragma once

// What the prop and vista builders share: short names for the primitives of their part tables,
// and the colours the props share, which the props' accent table gives their finishes.

#include <cstdint>
#include <memory>
#include <numbers>
#include <unordered_map>

#include "main/modelkit/Finish.h"
#include "main/modelkit/Parts.h"
#include "platform/geometry/Numeric.h"
#include "platform/scene/Geometry.h"

namespace qv::diorama {

inline constexpr double pi = std::numbers::pi;
using geo::clampSafe;

inline std::shared_ptr<scene::Geometry> cylinder(double radius, double height) {
    return scene::Geometry::cylinder(radius, height);
}
inline std::shared_ptr<scene::Geometry> cone(double top, double bottom, double height) {
    return scene::Geometry::cone(top, bottom, height);
}
inline std::shared_ptr<scene::Geometry> torus(double ring, double pipe) {
    return scene::Geometry::torus(ring, pipe);
}
// A sphere of the platform's segment count, or of `segments` when given.
inline std::shared_ptr<scene::Geometry> sphere(double radius, int segments = 0) {
    auto geometry = scene::Geometry::sphere(radius);
    if (segments > 0) geometry->as<scene::Sphere>()->segmentCount = segments;
    return geometry;
}

}  // namespace qv::diorama

namespace qv::prop {

inline constexpr std::int64_t gilt = 0xFFCF73;      // brass
inline constexpr std::int64_t cream = 0xFFEFCD;     // glaze
inline constexpr std::int64_t steel = 0x273B4B;     // aluminum
inline constexpr std::int64_t wood = 0x935229;      // maple
inline constexpr std::int64_t darkWood = 0x66311E;  // maple

// The same for all six props; every other colour takes the shape's default finish.
inline std::unordered_map<std::int64_t, Finish> accents() {
    return {{gilt, Finish::brass},
            {cream, Finish::glaze},
            {steel, Finish::aluminum},
            {wood, Finish::maple},
            {darkWood, Finish::maple}};
}

}  // namespace qv::prop

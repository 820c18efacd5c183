#pragma once

// What the charm's stand and theme builders share.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/scene/Geometry.h"

namespace qv::charm {

constexpr std::uint32_t brass = 0xE8AD53;
constexpr std::uint32_t cream = 0xFFEDC8;

// The stand's plaque colour, which the builders call trim dark.
inline std::uint32_t trimDark(std::uint32_t shade) {
    return SceneCharm::mixColor(0x18334A, shade, 33);
}

// Where the photo's brightness sits from its balance byte: 0 centred, ±1 from 18 steps off.
inline double balanceShift(std::uint8_t balance) {
    return std::clamp((balance - 128) / 18.0, -1.0, 1.0);
}

inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, int p) {
    return SceneCharm::mixColor(a, b, p);
}

inline std::shared_ptr<scene::Geometry> cylinder(double radius, double height) {
    return scene::Geometry::cylinder(radius, height);
}
inline std::shared_ptr<scene::Geometry> sphere(double radius) {
    return scene::Geometry::sphere(radius);
}
inline std::shared_ptr<scene::Geometry> cone(double top, double bottom, double height) {
    return scene::Geometry::cone(top, bottom, height);
}

}  // namespace qv::charm

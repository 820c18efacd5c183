#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "main/modelkit/Model.h"
#include "platform/geometry/Vector.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"

namespace qv {

// The two steps every part of every charm and fit goes through.

// sRGB colour of 0xRRGGBB with alpha 1.
scene::Color srgbColor(std::int64_t color);

// A new material for one part: Lambert, sRGB diffuse of `color`, `emission` (black unless a part
// glows), then the model's paint hook with the colour unchanged, then double-sided.
std::shared_ptr<scene::Material> partMaterial(std::int64_t color, const Model& model,
                                              std::int64_t emission = 0x000000);

// Components of a vector that a part's table names; the others keep the node's own value
// (0 for angles, 1 for scales).
struct Axes {
    std::optional<double> x = {}, y = {}, z = {};
};

struct PartOptions {
    Axes euler = {};
    Axes scale = {};
    std::int64_t emission = 0x000000;
    // The node the part hangs under; the model's node when null.
    std::shared_ptr<scene::Node> parent = nullptr;
};

// Wraps `geometry` in a part material of `color`, puts it on a new node at `position` under the
// parent and returns the node. Euler angles and scale are set after adding, replacing only the
// named components.
std::shared_ptr<scene::Node> addPart(const Model& model, std::shared_ptr<scene::Geometry> geometry,
                                     std::int64_t color, const geo::Vec3d& position,
                                     const PartOptions& options = {});

// A box as the part tables give it: without a chamfer radius it gets min(0.15·height, 0.006).
std::shared_ptr<scene::Geometry> partBox(double width, double height, double length,
                                         std::optional<double> chamfer = std::nullopt);

}  // namespace qv

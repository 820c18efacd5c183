#pragma once

#include <memory>

#include "platform/scene/Material.h"

namespace qv::scene {

enum class LightType { ambient, directional, omni };

// A light, attached to a node. Directional lights shine along the node's −z; omni lights
// radiate from the node's position; ambient lights ignore the node's transform.
class Light {
public:
    static std::shared_ptr<Light> make(LightType type = LightType::omni) {
        auto light = std::make_shared<Light>();
        light->type = type;
        return light;
    }
    std::shared_ptr<Light> copy() const { return std::make_shared<Light>(*this); }

    LightType type = LightType::omni;
    Color color = Color::sRGB(1, 1, 1);
    // 1000 gives the colour as it is; the light scales linearly with it.
    double intensity = 1000;
};

}  // namespace qv::scene

#pragma once

#include <cstdint>
#include <optional>

namespace qv {

// A stock keepsake themed after the photo's scene.
struct SceneCharm {
    enum class Kind {
        gate, fan, skyline, sunset, sailboat, balloons, cableCar, lantern,
        sushi, cone, tea, grill, palette, parasol, roe
    };

    // The measured look of the photo and the theme's variant.
    struct Appearance {
        enum class Detail {
            glass, crossing, shop, lake, stone, window, statue,
            hill, street, tulip, spoon, chopsticks, salmon, celebration
        };

        uint8_t light = 0;
        uint8_t saturation = 0;
        uint8_t balance = 0;
        uint8_t sky = 0;
        std::optional<Detail> detail;

        bool operator==(const Appearance&) const = default;
    };

    Kind kind = Kind::gate;
    uint32_t accent = 0;
    uint32_t shade = 0;
    std::optional<Appearance> appearance;

    bool operator==(const SceneCharm&) const = default;
};

}  // namespace qv

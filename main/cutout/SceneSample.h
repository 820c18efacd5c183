#pragma once

#include <cstdint>
#include <optional>

#include "main/core/CharmValues.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

namespace qv {

// The photo stretched into the 96 x 96 grid the scene sample and the scene survey read: RGBA,
// premultiplied, top row first, aspect ratio not kept. Nothing when no surface can be made.
std::optional<gfx::BitmapContext> drawSceneGrid(const gfx::Image& photo);

// A photo condensed on a 96 x 96 grid into the colours and looks that stock
// keepsakes are tinted with.
struct SceneSample {
    uint32_t accent = 0;  // 0xRRGGBB
    uint32_t center = 0;
    uint32_t shade = 0;
    charm::Appearance appearance;
    // Two wide red rows a few rows apart over red pillars that go on under them (roofs end at
    // their eaves: a street's red roofs are no gate).
    bool gateBeams = false;
    // Several red rows in the upper two thirds over a red column standing under them.
    bool redStructure = false;

    // Nothing when the grid can't be drawn, isn't fully opaque, or holds
    // fewer than two colour bins.
    static std::optional<SceneSample> make(const gfx::Image& image);

    bool operator==(const SceneSample&) const = default;
};

}  // namespace qv

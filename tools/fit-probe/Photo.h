#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace qv::fitprobe {

// The photo at `path` turned upright at its full size, as the analysis reads it; nothing after
// printing why it can't be read.
std::optional<gfx::Image> uprightPhoto(const std::string& path);

}  // namespace qv::fitprobe

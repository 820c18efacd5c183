#pragma once

#include <QColor>
#include <cstdint>

namespace qv {

// An sRGB colour from a 0xRRGGBB value and an alpha.
QColor rgbColor(std::uint32_t rgb, double alpha);

// The shared palette, made once: dark ink (33, 40, 56) and sea blue (26, 143, 208), opaque.
const QColor& ink();
const QColor& sea();

}  // namespace qv

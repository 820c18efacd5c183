/*
 * Builds colours from packed values, keeps two shared ones as statics built on first call, and
 * scales alpha.
 */
#include "main/look/Palette.h"

namespace qv {

QColor rgbColor(std::uint32_t rgb, double alpha) {
    return QColor::fromRgbF(float((rgb >> 16) / 255.0), float(((rgb >> 8) & 0xFF) / 255.0),
                            float((rgb & 0xFF) / 255.0), float(alpha));
}

const QColor& ink() {
    static const QColor colour = QColor::fromRgb(33, 40, 56);
    return colour;
}

const QColor& sea() {
    static const QColor colour = QColor::fromRgb(26, 143, 208);
    return colour;
}

QColor withAlpha(QColor colour, double alpha) {
    // Multiplies instead of replacing: alpha 0.5 scaled by 0.5 becomes 0.25.
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

}  // namespace qv

/*
 * Converts a tagged colour to linear light, choosing the decoding curve by its space.
 */
#include <cmath>

#include "platform/scene/Material.h"

namespace qv::scene {

namespace {

double decodeSRGB(double c) {
    // Decoding the magnitude and restoring the sign keeps negative components usable: pow of a
    // negative base with exponent 2.4 is NaN.
    double m = std::abs(c);
    double v = m <= 0.04045 ? m / 12.92 : std::pow((m + 0.055) / 1.055, 2.4);
    return std::copysign(v, c);
}

double decodeGamma18(double c) {
    return std::copysign(std::pow(std::abs(c), 1.8), c);
}

}  // namespace

geo::Vec4d Color::linear() const {
    switch (space) {
        case ColorSpace::sRGB:
            return {decodeSRGB(r), decodeSRGB(g), decodeSRGB(b), a};
        case ColorSpace::genericRGB:
        case ColorSpace::genericGray:
            return {decodeGamma18(r), decodeGamma18(g), decodeGamma18(b), a};
        case ColorSpace::linearSRGB:
            break;
    }
    return {r, g, b, a};
}

}  // namespace qv::scene

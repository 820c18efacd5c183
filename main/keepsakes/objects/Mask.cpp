/*
 * Keeps a copy of a cut-out's pixels with an opacity flag for each, gives back their straight
 * colours, and picks quantiles from lists of measured values.
 */
#include "main/keepsakes/objects/Mask.h"

#include <algorithm>

namespace qv {

Mask::Mask(const SubjectPixels& pixels)
    : width(pixels.width), height(pixels.height), rgba(pixels.rgba) {
    opaque.reserve(rgba.size() / 4);
    for (std::size_t i = 3; i < rgba.size(); i += 4) opaque.push_back(rgba[i] >= 128);
}

geo::Vec3f Mask::color(std::int64_t i) const {
    const std::uint8_t* p = &rgba[4 * std::size_t(i)];
    // Dividing by 1 instead of 0 keeps a transparent pixel's colour finite.
    const float a = p[3] == 0 ? 1.0f : float(p[3]);
    return {std::min(float(p[0]) / a, 1.0f), std::min(float(p[1]) / a, 1.0f),
            std::min(float(p[2]) / a, 1.0f)};
}

std::optional<float> quantile(std::vector<float> values, float q) {
    if (values.empty()) return std::nullopt;
    // Four values and q = 0.5 give last = 3 and index ⌊1.5⌋ = 1.
    const std::size_t last = values.size() - 1;
    // The same element a full sort would put there, without sorting the rest.
    const auto at = std::min(last, std::size_t(q * float(last)));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return values[at];
}

}  // namespace qv

/*
 * Gives scene materials their surface look from a small table of numbers and two generated grey
 * images. Applying a finish sets the shared lighting first, then branches: maple gets the grain as
 * its multiply map, the others get the studio picture as a reflection. Each image is computed once
 * and shared by later calls. The glare softening is separate and works on plain colours.
 */
#include "main/modelkit/Finish.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "main/core/SubjectPixels.h"

namespace qv {
namespace {

struct Settings {
    double reflectivity, shininess, specular, fresnel;
};

Settings settings(Finish::Kind kind) {
    switch (kind) {
        case Finish::Kind::glass:
            return {0.25, 0.82, 0.83, 1.5};
        case Finish::Kind::glaze:
            return {0.095, 0.48, 0.45, 0.65};
        case Finish::Kind::brass:
            return {0.16, 0.38, 0.65, 0.65};
        case Finish::Kind::aluminum:
            return {0.22, 0.5, 0.7, 0.65};
        case Finish::Kind::enamel:
            return {0.04, 0.36, 0.28, 0.65};
        case Finish::Kind::maple:
            return {0, 0.19, 0.13, 0};
    }
    // Reached only by a value outside the enumerators; all four settings are then 0.
    return {};
}

// A 128 x 128 opaque grey image whose pixel (row i, column j) has the grey level
// value(x, y) with x = j/64 − 1, y = i/64 − 1.
template <class F>
std::optional<gfx::Image> greyImage(F value) {
    constexpr int size = 128;
    std::vector<uint8_t> bytes(4 * size * size);
    for (int i = 0; i < size; ++i) {
        double y = i / 64.0 - 1;
        for (int j = 0; j < size; ++j) {
            double x = j / 64.0 - 1;
            double v = std::trunc(value(x, y) * 255);
            // Non-finite values are replaced before the clamp, since converting NaN to an integer
            // is undefined. A value of 0.04 gives 10.2, truncated to 10; sums above 1 end at 255.
            auto level = uint8_t(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 255.0));
            uint8_t* p = &bytes[4 * (i * size + j)];
            p[0] = p[1] = p[2] = level;
            p[3] = 255;
        }
    }
    return rgbaImage(bytes, size, size);
}

}  // namespace

const std::optional<gfx::Image>& Finish::studio() {
    // Two soft lights and a broad band of light over a dark ground.
    static const std::optional<gfx::Image> image = greyImage([](double x, double y) {
        double b = std::pow((y + 0.2) * 1.65, 4);
        double c = std::pow(1.8 * y, 4);
        double a = -std::pow((y + 0.68) * 7, 2);
        // In each exponential the added offset places the light and the factor sets its width:
        // this one is centred at x = -0.48, y = -0.2 and peaks near 0.98 with the ground. Fourth
        // powers give a flatter middle and a steeper fall than squares.
        double g = std::exp(-std::pow((x + 0.48) * 15, 2) - b);
        double l = std::exp(-std::pow((x - 0.62) * 28, 2) - c);
        double m = std::exp(a - std::pow(1.6 * x, 4));
        return 0.04 + 0.94 * g + 0.72 * l + 0.56 * m;
    });
    return image;
}

const std::optional<gfx::Image>& Finish::grain() {
    // Pale, wavy, nearly horizontal grain lines.
    static const std::optional<gfx::Image> image = greyImage([](double x, double y) {
        double s = std::sin(2 * x + y);
        // The 58 * y term dominates, giving about 18 lines from top to bottom, while the sines
        // bend them. The result stays within 0.884 ... 0.996, so the grain is faint.
        double phi = std::sin(4 * x - 3 * y) + 1.7 * s + 58 * y;
        return 0.94 + 0.035 * std::sin(phi) + 0.021 * std::sin(1.7 * phi + x);
    });
    return image;
}

void Finish::apply(scene::Material& material) const {
    Settings s = settings(kind_);
    material.lightingModel = scene::LightingModel::blinn;
    material.locksAmbientWithDiffuse = true;
    material.specular.set(scene::Color::genericGray(s.specular));
    material.shininess = s.shininess;
    if (kind_ != Kind::maple) {
        if (const auto& image = studio()) {
            material.reflective.set(*image);
        } else {
            // Clearing keeps a reused material from showing an earlier reflection.
            material.reflective.clear();
        }
        material.reflective.intensity = s.reflectivity;
        material.fresnelExponent = s.fresnel;
        return;
    }
    if (const auto& image = grain()) {
        material.multiply.set(*image);
    } else {
        material.multiply.clear();
    }
}

geo::Vec4f Finish::soften(const geo::Vec4f& color, const geo::Vec4f& near) {
    float mn = std::min({color.x, color.y, color.z});
    float mx = std::max({color.x, color.y, color.z});
    // Glare must beat both the neighbour's green by 18 and a fixed 172, judged by its darkest
    // channel.
    float floor = std::max(near.y + 18.0f, 172.0f);
    float bright = std::clamp((mn - floor) / 60.0f, 0.0f, 1.0f) * 0.38f;
    float neutral = std::max(0.0f, 1.0f - (mx - mn) / 42.0f);
    // Grey 232 beside grey 100 gives w = 0.38, the maximum, and comes back as about 182. A channel
    // spread of 42 or more makes w 0. Alpha is mixed by the same weight.
    float w = bright * neutral;
    return color + (near - color) * w;
}

}  // namespace qv

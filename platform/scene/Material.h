#pragma once

#include <memory>
#include <variant>

#include "platform/geometry/Vector.h"
#include "platform/graphics/Image.h"

namespace qv::scene {

// The colour space a colour's components are given in. The renderer decodes each tag to linear
// light itself; the tag is stored, never applied to the numbers.
enum class ColorSpace { sRGB, genericRGB, linearSRGB, genericGray };

// A colour with its space tag. For genericGray the grey level is in r, g and b alike.
struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    ColorSpace space = ColorSpace::sRGB;

    static constexpr Color sRGB(double r, double g, double b, double a = 1) {
        return {r, g, b, a, ColorSpace::sRGB};
    }
    static constexpr Color genericRGB(double r, double g, double b, double a = 1) {
        return {r, g, b, a, ColorSpace::genericRGB};
    }
    static constexpr Color linearSRGB(double r, double g, double b, double a = 1) {
        return {r, g, b, a, ColorSpace::linearSRGB};
    }
    static constexpr Color genericGray(double white, double a = 1) {
        return {white, white, white, a, ColorSpace::genericGray};
    }

    // Components in linear light with sRGB primaries, alpha unchanged (not premultiplied).
    // sRGB uses the sRGB transfer curve; the generic spaces a pure 1.8 power, the gamma of
    // those profiles; linear sRGB is taken as it is.
    geo::Vec4d linear() const;

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

enum class WrapMode { clamp, repeat, mirror };
enum class FilterMode { none, nearest, linear };

// One slot of a material: what it holds (nothing, a colour, an image or a number) and how an
// image is sampled.
struct MaterialProperty {
    using Contents = std::variant<std::monostate, Color, gfx::Image, double>;

    Contents contents;
    double intensity = 1;
    WrapMode wrapS = WrapMode::clamp;
    WrapMode wrapT = WrapMode::clamp;
    FilterMode mipFilter = FilterMode::none;
    double maxAnisotropy = 1;

    bool isEmpty() const { return std::holds_alternative<std::monostate>(contents); }
    const Color* color() const { return std::get_if<Color>(&contents); }
    const gfx::Image* image() const { return std::get_if<gfx::Image>(&contents); }
    const double* number() const { return std::get_if<double>(&contents); }

    void clear() { contents = std::monostate{}; }
    void set(const Color& c) { contents = c; }
    void set(const gfx::Image& image) { contents = image; }
    void set(double value) { contents = value; }
};

enum class LightingModel { constant, lambert, blinn, phong, physicallyBased };

// How a surface answers light. A reference object: geometries share materials by pointer, and
// clones of a node tree share them too, so a caller that wants to change a material it did not
// make takes a copy() first.
class Material {
public:
    static std::shared_ptr<Material> make() { return std::make_shared<Material>(); }

    // Every value copied; images are shared (they are immutable).
    std::shared_ptr<Material> copy() const { return std::make_shared<Material>(*this); }

    LightingModel lightingModel = LightingModel::blinn;

    // Defaults as a fresh material has them: white diffuse, dark grey ambient, black
    // specular, emission and reflective, white multiply; the PBR slots start empty.
    MaterialProperty diffuse{Color::genericGray(1)};
    MaterialProperty ambient{Color::genericGray(0.2)};
    MaterialProperty specular{Color::genericGray(0)};
    MaterialProperty emission{Color::genericGray(0)};
    MaterialProperty reflective{Color::genericGray(0)};
    MaterialProperty multiply{Color::genericGray(1)};
    MaterialProperty normal;
    MaterialProperty roughness;
    MaterialProperty metalness;

    // Not an exponent: the renderer maps it to one.
    double shininess = 1;
    double fresnelExponent = 0;
    // 1 is opaque.
    double transparency = 1;
    // Ambient light then lights the diffuse contents instead of the ambient slot.
    bool locksAmbientWithDiffuse = true;
    bool isDoubleSided = false;
};

}  // namespace qv::scene

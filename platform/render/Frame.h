#pragma once

#include <QOpenGLFunctions_3_3_Core>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/geometry/Matrix.h"
#include "platform/render/GpuCache.h"
#include "platform/render/Shaders.h"
#include "platform/scene/Node.h"

namespace qv::render {

constexpr int kMaxLights = 8;

// What a material asks of the scene program; each combination is compiled on its own.
namespace feature {
enum : std::uint32_t {
    lightingMask = 7,      // 0 constant, 1 lambert, 2 blinn, 3 phong, 4 physically based
    firstImage = 1u << 3,  // shifted by the slot's unit: diffuse … metalness
    emissionIsDiffuse = 1u << 12,
    emission = 1u << 13,
    specular = 1u << 14,
    reflection = 1u << 15,
    multiply = 1u << 16,
    fresnel = 1u << 17,
    locksAmbient = 1u << 18,
};
}  // namespace feature

// One material as the scene pass's uniforms want it.
struct MaterialUniforms {
    std::uint32_t features = 2;
    float exponent = 1;
    float fresnelExponent = 0;
    std::array<geo::Vec4f, shaders::unitCount> color{};
    std::array<float, shaders::unitCount> intensity{};
    std::array<GLuint, shaders::unitCount> texture{};  // 0: use the colour
    std::array<GLuint, shaders::unitCount> sampler{};
    // Whether its lighting can move to the vertices: one side, no per-pixel normals, and only
    // the diffuse and emission images vary across a triangle.
    bool vertexLightable = false;
};

// One element of one node's geometry, ready to draw with all names and values resolved, so that
// any context sharing the uploads can draw it.
struct DrawItem {
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei count = 0;            // indices of the whole element
    std::vector<GLsizei> counts;  // the clusters to draw: indices and byte offsets
    std::vector<const void*> offsets;
    geo::Mat4f model;
    geo::Mat3f normalMatrix;
    bool mirrored = false;  // det < 0: the winding seen on screen is reversed
    bool doubleSided = false;
    bool vertexLit = false;  // lit at the vertices: its triangles are tiny on screen
    float alpha = 1;         // transparency × node opacity
    double depth = 0;        // view-space z of its bounds' centre (more negative is farther)
    std::shared_ptr<const MaterialUniforms> material;
};

// Transparent items drawn together, farthest group first. A fading subtree is one group and
// first fills the depth buffer with itself, so that only its nearest surface blends in.
struct DrawGroup {
    bool depthPrepass = false;
    double depth = 0;
    std::vector<DrawItem> items;
};

struct Light {
    int type = 1;       // 1 directional, 2 omni
    geo::Vec3f vector;  // towards the light, or its world position
    geo::Vec3f color;   // linear, scaled by intensity / 1000
};

struct Frame {
    int width = 0, height = 0, samples = 0;
    geo::Mat4f viewProjection;
    geo::Mat4d viewProjectionD;
    bool orthographic = false;
    geo::Vec3f eye;
    geo::Vec3f toViewer{0, 0, 1};
    geo::Vec3f ambientLight;
    std::vector<Light> directional, omni;  // kMaxLights at most, together
    // Orthographic: each directional light's normalized vector + toViewer, when none of them
    // cancels out (then the programs take them as uniforms instead of per pixel).
    std::vector<geo::Vec3f> halfway;
    std::vector<DrawItem> opaque;          // nearest first
    std::vector<DrawGroup> transparent;    // farthest first
};

}  // namespace qv::render

#pragma once

#include <QOpenGLFunctions_3_3_Core>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"

namespace qv::render {

using Gl = QOpenGLFunctions_3_3_Core;

// Interleaved position (3 floats), normal (3) and texture coordinate (2).
constexpr int kVertexStride = 8 * sizeof(float);

struct GpuMesh {
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    // An element's triangles grouped by the axis their face normals lean to most, so that a
    // group facing wholly away from the camera need not even reach the driver: the software
    // rasteriser shades every vertex a draw names before it culls.
    struct Cluster {
        GLsizei count = 0;          // indices
        std::uintptr_t offset = 0;  // bytes into the index buffer
        geo::Vec3d axis;            // zero: never culled (triangles without area)
        double spread = 0;          // the largest angle between a face normal and the axis
        geo::Vec3d centre;          // a sphere round the cluster's corners
        double radius = 0;
    };
    struct Range {
        GLsizei count = 0;  // indices in all clusters
        std::vector<Cluster> clusters;
    };
    std::vector<Range> elements;  // one per geometry element, empty ones included
    bool hasTexcoords = false;
    bool hasBounds = false;
    scene::Bounds bounds;  // of the vertices, in the geometry's space
    std::size_t bytes = 0;
};

struct GpuTexture {
    GLuint name = 0;
    bool opaque = true;  // every pixel has alpha 255
    std::size_t bytes = 0;
};

// What this renderer has uploaded: meshes keyed by the geometry object (and a cheap signature of
// its contents, so that a geometry changed in place against the rules is still redrawn right),
// textures keyed by the image's pixel identity, and sampler objects by their settings. Only ever
// used with the renderer's main context current; the objects are shared with its band contexts.
class GpuCache {
public:
    explicit GpuCache(Gl* gl);
    ~GpuCache();  // the context must be current
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    const GpuMesh& mesh(const std::shared_ptr<const scene::Geometry>& geometry);
    // Colour images are stored as linear premultiplied half floats; others as their bytes.
    // Null when the image cannot be uploaded.
    const GpuTexture* texture(const gfx::Image& image, bool color);
    // A latitude-longitude panorama of world directions (top row up, centre column along +z)
    // baked into an octahedral map of the unit sphere in straight linear colour (alpha 1): the
    // texel at (s, t) holds what the panorama's bilinear lookup gives for the direction whose
    // octahedral coordinates (x / |d|₁, z / |d|₁), folded for y < 0, are (2s − 1, 2t − 1).
    // Null when the image cannot be uploaded.
    const GpuTexture* environment(const gfx::Image& image);
    GLuint sampler(const scene::MaterialProperty& property);
    // Octahedral environment lookups: clamped, bilinear, no mipmaps.
    GLuint environmentSampler();

    // Drops meshes whose geometry died and, over the memory budget, the textures used longest
    // ago. Call after each frame.
    void endFrame();
    void clear();

    std::size_t meshCount() const { return meshes_.size(); }
    std::size_t textureCount() const { return textures_.size(); }

private:
    struct MeshEntry {
        std::weak_ptr<const scene::Geometry> owner;
        std::uint64_t signature = 0;
        GpuMesh mesh;
    };
    struct TextureEntry {
        GpuTexture texture;
        std::uint64_t lastUsed = 0;
    };
    void destroy(GpuMesh& mesh);
    void upload(GpuMesh& out, const scene::Geometry& geometry);
    enum class Kind { raw, color, environment };
    const GpuTexture* texture(const gfx::Image& image, Kind kind);
    bool upload(GpuTexture& out, const gfx::Image& image, bool color);
    bool uploadEnvironment(GpuTexture& out, const gfx::Image& image);

    Gl* gl_;
    std::unordered_map<const scene::Geometry*, MeshEntry> meshes_;
    std::map<std::pair<std::int64_t, Kind>, TextureEntry> textures_;
    std::map<std::uint32_t, GLuint> samplers_;
    GLuint environmentSampler_ = 0;
    std::uint64_t frame_ = 1;
    std::size_t textureBytes_ = 0;
    float maxAnisotropy_ = 1;
    GLint maxTextureSize_ = 0;
};

// The octahedral map's texels per side for a panorama of width × height.
int environmentSize(int width, int height);

// The unit direction at octahedral coordinates p ∈ [−1, 1]² (the inverse of the scene program's
// fold: x and z from p above the equator, the corners folded below it).
geo::Vec3d octahedralDirection(double px, double py);

// Bits of a geometry's parameters that change when it is edited in place: sizes and segment
// counts of primitives, the data pointers and lengths of custom sources and elements.
std::uint64_t geometrySignature(const scene::Geometry& geometry);

}  // namespace qv::render

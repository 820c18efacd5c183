#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/glb/ByteRegion.h"
#include "platform/glb/GLTFDocument.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"

namespace qv {

// The validated layout of one accessor inside the binary chunk.
struct AccessorView {
    ByteRegion bufferRegion;
    std::int64_t firstElementOffset = 0;
    std::int64_t elementStride = 0;
    std::int64_t elementCount = 0;
    std::int64_t componentType = 0;
    std::int64_t componentCount = 0;
};

// Turns a decoded document and the file's binary chunk into a node tree, under
// the limits of GLBFormat.h. One builder serves one load: its caches make every mesh,
// material, image and derived image once, and its running totals count only
// what is built. Every failure throws GLBLoadError.
class GLBSceneBuilder {
public:
    // A grey image of one byte channel (0 red … 3 alpha), or the image made opaque.
    struct DerivedImageKind {
        static DerivedImageKind channel(int index) { return {index}; }
        static DerivedImageKind withoutAlpha() { return {-1}; }
        int channelIndex = -1;
        bool isWithoutAlpha() const { return channelIndex < 0; }
        auto operator<=>(const DerivedImageKind&) const = default;
    };
    struct DerivedImageKey {
        std::int64_t imageIndex = 0;
        DerivedImageKind kind;
        auto operator<=>(const DerivedImageKey&) const = default;
    };
    struct TextureImage {
        gfx::Image image;
        std::int64_t imageIndex = 0;
        std::optional<GLTFSampler> sampler;
    };

    GLBSceneBuilder(GLTFDocument document, std::optional<ByteRegion> binaryBuffer);

    // The root "glTF root" with the chosen scene's nodes below it. Called once.
    std::shared_ptr<scene::Node> buildRootNode();

    // Meshes and accessors.
    const std::vector<std::shared_ptr<scene::Geometry>>& geometries(std::int64_t meshIndex);
    AccessorView accessorView(std::int64_t accessorIndex, std::string_view accessorType,
                              std::span<const std::int64_t> allowedComponentTypes) const;
    static std::vector<float> floatValues(const AccessorView& view);
    std::vector<std::uint32_t> indices(const GLTFPrimitive& primitive, std::int64_t vertexCount);
    ByteRegion region(std::int64_t bufferViewIndex) const;
    static std::vector<float> smoothNormals(std::span<const float> positions,
                                            std::span<const std::uint32_t> triangleIndices);

    // Materials and textures.
    std::shared_ptr<scene::Material> material(std::optional<std::int64_t> materialIndex);
    TextureImage textureImage(const GLTFTextureReference& reference);
    gfx::Image derivedImage(DerivedImageKind kind, std::int64_t imageIndex,
                            const gfx::Image& source);
    void countPixels(std::int64_t count);
    static scene::Color linearColor(float red, float green, float blue);
    static void apply(const std::optional<GLTFSampler>& sampler, scene::MaterialProperty& property);

    // The numbers as 32-bit floats, or "<label> does not hold <n> finite numbers."
    // when the length differs or a value is not finite, before or after narrowing.
    static std::vector<float> finiteFloats(std::span<const double> values,
                                           std::size_t expectedCount, std::string_view whatItIs);

    std::int64_t totalVertexCount() const { return totalVertexCount_; }
    std::int64_t totalIndexCount() const { return totalIndexCount_; }
    std::int64_t pixelsDecodedAndDerived() const { return pixelsDecodedAndDerived_; }
    std::size_t decodedImageCount() const { return imagesByImageIndex_.size(); }
    std::size_t derivedImageCount() const { return derivedImagesByKey_.size(); }

private:
    std::shared_ptr<scene::Node> buildNode(std::int64_t nodeIndex, int depth);
    std::shared_ptr<scene::Geometry> buildPrimitive(const GLTFPrimitive& primitive);

    GLTFDocument document_;
    std::optional<ByteRegion> binaryBuffer_;
    std::vector<bool> visitedNodeIndices_;
    std::map<std::int64_t, std::vector<std::shared_ptr<scene::Geometry>>> geometriesByMeshIndex_;
    // Absent is the shared default material of primitives that name none.
    std::map<std::optional<std::int64_t>, std::shared_ptr<scene::Material>>
        materialsByMaterialIndex_;
    std::map<std::int64_t, gfx::Image> imagesByImageIndex_;
    std::map<DerivedImageKey, gfx::Image> derivedImagesByKey_;
    std::int64_t pixelsDecodedAndDerived_ = 0;
    std::int64_t totalVertexCount_ = 0;
    std::int64_t totalIndexCount_ = 0;
};

}  // namespace qv

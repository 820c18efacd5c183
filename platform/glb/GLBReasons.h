#pragma once

#include <cstdint>
#include <string>

// The reason sentences of the GLB reader, in one place so that the same failure
// always reads the same way.
namespace qv::glb_reason {

// Container and document.
inline constexpr const char* tooLarge = "The GLB is larger than 40000000 bytes.";
inline constexpr const char* tooShort = "The file is too short to be a GLB.";
inline constexpr const char* badMagic = "The file does not start with the glTF magic.";
inline std::string version(std::uint32_t v) {
    return "The GLB is version " + std::to_string(v) + ", and only version 2 is read.";
}
inline constexpr const char* lengthMismatch = "The GLB's declared length does not match its size.";
inline constexpr const char* readPastEnd = "A read went past the end of its data.";
inline constexpr const char* chunkNotPadded = "A GLB chunk is not padded to 4 bytes.";
inline constexpr const char* chunkPastEnd = "A GLB chunk reaches past the end of its data.";
inline constexpr const char* jsonNotFirst = "The GLB's JSON chunk is not the first chunk.";
inline constexpr const char* noJSON = "The GLB has no JSON chunk.";
inline constexpr const char* unreadableJSON = "The glTF JSON could not be read.";
inline std::string requiredExtension(const std::string& name) {
    return "The GLB requires the " + name + " extension, which is not supported.";
}

// Node tree and limits.
inline constexpr const char* noNodes = "The GLB has no nodes.";
inline constexpr const char* tooManyNodes = "The GLB has more than 100000 nodes.";
inline constexpr const char* tooManyMaterials = "The GLB has more than 256 materials.";
inline constexpr const char* tooManyPrimitives = "The GLB has more than 4096 primitives.";
inline constexpr const char* noDefaultScene = "The default scene does not exist.";
inline constexpr const char* tooDeep = "The nodes are nested deeper than 64 levels.";
inline constexpr const char* noSuchNode = "A node index does not exist.";
inline constexpr const char* notATree =
    "A node is reached more than once, so the node graph is not a tree.";
inline std::string notFinite(const std::string& label, std::size_t count) {
    return label + " does not hold " + std::to_string(count) + " finite numbers.";
}
inline constexpr const char* zeroQuaternion = "A node rotation is the zero quaternion.";

// Meshes and accessors.
inline constexpr const char* noSuchMesh = "A mesh index does not exist.";
inline constexpr const char* draco =
    "A primitive uses KHR_draco_mesh_compression, which is not supported.";
inline constexpr const char* notTriangles = "A primitive is not made of triangles.";
inline constexpr const char* noPosition = "A primitive has no POSITION.";
inline constexpr const char* tooManyVertices = "The GLB has more than 3000000 vertices.";
inline constexpr const char* positionNotFinite = "A position is not a finite number.";
inline constexpr const char* normalCount =
    "NORMAL and POSITION hold different numbers of vertices.";
inline constexpr const char* texcoordCount =
    "TEXCOORD_0 and POSITION hold different numbers of vertices.";
inline constexpr const char* tooManyIndices = "The GLB has more than 9000000 indices.";
inline constexpr const char* indexPastVertices = "An index points past the vertices.";
inline constexpr const char* indexCount = "A primitive's index count is not a multiple of 3.";
inline constexpr const char* noSuchAccessor = "An accessor index does not exist.";
inline constexpr const char* sparse = "A sparse accessor is not supported.";
inline constexpr const char* normalized = "A normalized accessor is not supported.";
inline std::string accessorType(const std::string& type, const std::string& needed) {
    return "An accessor is " + type + ", where " + needed + " is needed.";
}
inline std::string componentType(std::int64_t code) {
    return "An accessor's component type " + std::to_string(code) + " is not supported there.";
}
inline constexpr const char* accessorCount = "An accessor's count is outside 1 to 9000000.";
inline constexpr const char* noBufferView = "An accessor has no buffer view.";
inline constexpr const char* badStride = "A buffer view's byte stride is not usable.";
inline constexpr const char* accessorStartsOutside = "An accessor starts outside its buffer view.";
inline constexpr const char* accessorPastEnd = "An accessor reads past the end of its buffer view.";
inline constexpr const char* noSuchBufferView = "A buffer view index does not exist.";
inline constexpr const char* noSuchBuffer = "A buffer index does not exist.";
inline constexpr const char* bufferURI =
    "A buffer has a URI, and only the GLB's own binary chunk is read.";
inline constexpr const char* notBinaryChunk = "A buffer is not the GLB's binary chunk.";
inline constexpr const char* bufferPastEnd = "The buffer reaches past the end of its data.";
inline constexpr const char* bufferViewPastEnd = "A buffer view reaches past the end of its data.";

// Materials and textures.
inline constexpr const char* noSuchMaterial = "A material index does not exist.";
inline std::string alphaMode(const std::string& mode) {
    return "A material's alpha mode " + mode + " is not known.";
}
inline constexpr const char* metallicRoughness = "A metallic or roughness factor is not a number.";
inline constexpr const char* texCoord =
    "A texture uses a texture coordinate set other than TEXCOORD_0.";
inline constexpr const char* noSuchTexture = "A texture index does not exist.";
inline constexpr const char* textureWithoutImage = "A texture has no image.";
inline constexpr const char* noSuchSampler = "A sampler index does not exist.";
inline constexpr const char* tooManyImages = "The GLB uses more than 32 images.";
inline constexpr const char* noSuchImage = "An image index does not exist.";
inline constexpr const char* imageURI =
    "An image has a URI, and only images inside the GLB are read.";
inline constexpr const char* imageWithoutBufferView = "An image has no buffer view.";
inline constexpr const char* notPNGOrJPEG = "An image is not a PNG or a JPEG.";
inline std::string imageBytes(const std::string& mimeType) {
    return "An image's bytes are not the " + mimeType + " it says.";
}
inline constexpr const char* imageSize =
    "An image is missing a size or is larger than 4096 pixels on a side.";
inline constexpr const char* tooManyPixels =
    "The GLB's images need more than 64000000 pixels decoded and derived.";
inline constexpr const char* undecodable = "An image could not be decoded.";
inline constexpr const char* channelDrawing = "A metallic-roughness image could not be read.";
inline constexpr const char* channelImage = "A metallic-roughness channel could not be made.";

}  // namespace qv::glb_reason

#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The part of a glTF 2.0 document that the GLB reader builds from. Decoding
// checks only value kinds and required keys; indices and counts are checked
// where the scene builder uses them.
namespace qv {

struct GLTFScene {
    std::optional<std::vector<std::int64_t>> nodes;
};

struct GLTFNode {
    std::optional<std::string> name;
    std::optional<std::vector<std::int64_t>> children;
    std::optional<std::int64_t> mesh;
    std::optional<std::vector<double>> matrix;
    std::optional<std::vector<double>> translation;
    std::optional<std::vector<double>> rotation;
    std::optional<std::vector<double>> scale;
};

struct GLTFPrimitive {
    std::map<std::string, std::int64_t> attributes;
    std::optional<std::int64_t> indices;
    std::optional<std::int64_t> material;
    std::optional<std::int64_t> mode;
    // Only the names of the primitive's extensions; their values are not read.
    std::optional<std::set<std::string>> extensions;
};

struct GLTFMesh {
    std::vector<GLTFPrimitive> primitives;
};

struct GLTFAccessor {
    std::optional<std::int64_t> bufferView;
    std::optional<std::int64_t> byteOffset;
    std::int64_t componentType = 0;
    std::optional<bool> normalized;
    std::int64_t count = 0;
    std::string type;
    // Only whether the key holds a value.
    bool sparse = false;
};

struct GLTFBufferView {
    std::int64_t buffer = 0;
    std::optional<std::int64_t> byteOffset;
    std::int64_t byteLength = 0;
    std::optional<std::int64_t> byteStride;
};

struct GLTFBuffer {
    std::int64_t byteLength = 0;
    std::optional<std::string> uri;
};

struct GLTFTextureReference {
    std::int64_t index = 0;
    std::optional<std::int64_t> texCoord;
    std::optional<double> scale;
};

struct GLTFPBRMetallicRoughness {
    std::optional<std::vector<double>> baseColorFactor;
    std::optional<GLTFTextureReference> baseColorTexture;
    std::optional<double> metallicFactor;
    std::optional<double> roughnessFactor;
    std::optional<GLTFTextureReference> metallicRoughnessTexture;
};

struct GLTFMaterial {
    std::optional<GLTFPBRMetallicRoughness> pbrMetallicRoughness;
    std::optional<GLTFTextureReference> normalTexture;
    std::optional<std::string> alphaMode;
    std::optional<bool> doubleSided;
};

struct GLTFImage {
    std::optional<std::string> uri;
    std::optional<std::string> mimeType;
    std::optional<std::int64_t> bufferView;
};

struct GLTFTexture {
    std::optional<std::int64_t> sampler;
    std::optional<std::int64_t> source;
};

struct GLTFSampler {
    std::optional<std::int64_t> wrapS;
    std::optional<std::int64_t> wrapT;
};

struct GLTFDocument {
    std::optional<std::vector<std::string>> extensionsRequired;
    std::optional<std::int64_t> scene;
    std::optional<std::vector<GLTFScene>> scenes;
    std::optional<std::vector<GLTFNode>> nodes;
    std::optional<std::vector<GLTFMesh>> meshes;
    std::optional<std::vector<GLTFMaterial>> materials;
    std::optional<std::vector<GLTFTexture>> textures;
    std::optional<std::vector<GLTFImage>> images;
    std::optional<std::vector<GLTFSampler>> samplers;
    std::optional<std::vector<GLTFAccessor>> accessors;
    std::optional<std::vector<GLTFBufferView>> bufferViews;
    std::optional<std::vector<GLTFBuffer>> buffers;

    // Decodes UTF-8 JSON text. Returns nothing when the text is not well formed,
    // nests deeper than the reader allows, holds a number no double can hold,
    // lacks a required key or has a value of the wrong kind under a listed key.
    static std::optional<GLTFDocument> decode(std::string_view json);
};

// The length of an optional list (absent = empty), and whether a file's index
// falls inside it.
template <typename T>
std::size_t sizeOf(const std::optional<std::vector<T>>& list) {
    return list ? list->size() : 0;
}

inline bool inRange(std::int64_t index, std::size_t count) {
    return index >= 0 && static_cast<std::uint64_t>(index) < count;
}

}  // namespace qv

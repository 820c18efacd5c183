#pragma once

// Builds small GLB files for the reader's tests: a document plus a binary
// chunk, or raw chunks with any header values a test needs.

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/glb/GLBFormat.h"

namespace qv::test {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kJSON = glb::kJSONChunk;
constexpr std::uint32_t kBIN = glb::kBINChunk;

inline void putU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct RawChunk {
    RawChunk(std::uint32_t type, Bytes data,
             std::optional<std::uint32_t> declaredLength = std::nullopt)
        : type(type), data(std::move(data)), declaredLength(declaredLength) {}
    std::uint32_t type;
    Bytes data;
    // Written instead of data.size() when set.
    std::optional<std::uint32_t> declaredLength;
};

struct Header {
    std::uint32_t magic = glb::kMagic;
    std::uint32_t version = glb::kVersion;
    // The real length when absent.
    std::optional<std::uint32_t> declaredLength = std::nullopt;
};

inline Bytes rawGLB(const std::vector<RawChunk>& chunks, Header header = {}) {
    Bytes body;
    for (const RawChunk& c : chunks) {
        putU32(body, c.declaredLength.value_or(static_cast<std::uint32_t>(c.data.size())));
        putU32(body, c.type);
        body.insert(body.end(), c.data.begin(), c.data.end());
    }
    Bytes out;
    putU32(out, header.magic);
    putU32(out, header.version);
    putU32(out, header.declaredLength.value_or(
                    static_cast<std::uint32_t>(glb::kHeaderSize + body.size())));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes padded(Bytes data, std::uint8_t fill) {
    while (data.size() % glb::kChunkAlignment) data.push_back(fill);
    return data;
}

inline Bytes textBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

inline RawChunk jsonChunk(const std::string& text) {
    return {kJSON, padded(textBytes(text), ' ')};
}
inline RawChunk binChunk(Bytes data) {
    return {kBIN, padded(std::move(data), 0)};
}

inline Bytes glbFromText(const std::string& json, std::optional<Bytes> bin = std::nullopt) {
    std::vector<RawChunk> chunks{jsonChunk(json)};
    if (bin) chunks.push_back(binChunk(*bin));
    return rawGLB(chunks);
}

// A document under construction with its binary buffer: accessors, views and
// images are appended and the buffer record is written by `glb()`.
class ModelWriter {
public:
    Json doc = Json{{"asset", {{"version", "2.0"}}}};
    Bytes bin;

    // Appends bytes at a 4-byte boundary and a buffer view over them.
    int addView(const Bytes& data, std::optional<int> stride = std::nullopt) {
        while (bin.size() % 4) bin.push_back(0);
        Json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", data.size()}};
        if (stride) view["byteStride"] = *stride;
        bin.insert(bin.end(), data.begin(), data.end());
        return append("bufferViews", view);
    }

    int addFloats(const std::vector<float>& values, const std::string& type) {
        Bytes data(values.size() * 4);
        std::memcpy(data.data(), values.data(), data.size());
        const int components = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : 4;
        return append("accessors", {{"bufferView", addView(data)},
                                    {"componentType", 5126},
                                    {"count", values.size() / components},
                                    {"type", type}});
    }

    // Indices as 8-, 16- or 32-bit unsigned integers (component type 5121, 5123, 5125).
    int addIndices(const std::vector<std::uint32_t>& values, int componentType = 5125) {
        const int width = componentType == 5121 ? 1 : componentType == 5123 ? 2 : 4;
        Bytes data;
        for (std::uint32_t v : values)
            for (int i = 0; i < width; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return append("accessors", {{"bufferView", addView(data)},
                                    {"componentType", componentType},
                                    {"count", values.size()},
                                    {"type", "SCALAR"}});
    }

    int addImage(const Bytes& encoded, const std::string& mimeType) {
        return append("images", {{"bufferView", addView(encoded)}, {"mimeType", mimeType}});
    }

    // A texture over a new image; `sampler` is a sampler record to add, if any.
    int addTexture(const Bytes& encoded, const std::string& mimeType,
                   std::optional<Json> sampler = std::nullopt) {
        Json texture = {{"source", addImage(encoded, mimeType)}};
        if (sampler) texture["sampler"] = append("samplers", *sampler);
        return append("textures", texture);
    }

    // One triangle in the x-y plane, as a mesh of one primitive.
    int addTriangleMesh(std::optional<int> material = std::nullopt) {
        Json primitive = {
            {"attributes", {{"POSITION", addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3")}}}};
        if (material) primitive["material"] = *material;
        return append("meshes", {{"primitives", Json::array({primitive})}});
    }

    int append(const std::string& list, const Json& value) {
        Json& array = doc[list];
        if (array.is_null()) array = Json::array();
        array.push_back(value);
        return static_cast<int>(array.size()) - 1;
    }

    Bytes glb() const {
        Json d = doc;
        if (!bin.empty() && !d.contains("buffers"))
            d["buffers"] = Json::array({{{"byteLength", bin.size()}}});
        return glbFromText(d.dump(), bin.empty() ? std::nullopt : std::optional<Bytes>(bin));
    }
};

}  // namespace qv::test

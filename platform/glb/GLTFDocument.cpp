/*
 * Turns glTF JSON text into plain records. decode first scans the nesting depth, then parses the
 * text and runs one record decoder per listed key, each put together from the small kind-checking
 * functions and the optionalField, requiredField and listValue helpers. Any value of the wrong
 * kind throws Unreadable through all of them, so one bad field discards the whole document. Keys
 * that no decoder asks for are ignored.
 */
#include "platform/glb/GLTFDocument.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/glb/GLBFormat.h"
#include "platform/glb/Log.h"

namespace qv {
namespace {

using Json = nlohmann::json;

// Thrown inside decoding only; the caller sees an absent document.
struct Unreadable {};

// The parser stores a non-negative integer such as 5 as unsigned and -3 as signed, and
// is_number_integer is true for both, hence the extra test in the first branch. An integer too
// large for 64 bits arrives as a float and fails the range test there.
std::int64_t integerValue(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw Unreadable{};
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_float()) {
        // A whole number written with a fraction (2.0) is accepted; the range test
        // comes before the conversion, which would otherwise be undefined.
        const double d = v.get<double>();
        // The bounds differ on purpose: -2^63 fits a signed 64-bit integer but 2^63 does not. So
        // 1e3 gives 1000, while 2.5 and 1e19 are refused.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            throw Unreadable{};
        return static_cast<std::int64_t>(d);
    }
    throw Unreadable{};
}

// Takes integers and floats alike; an integer beyond 2^53 may be rounded to the nearest double.
double numberValue(const Json& v) {
    if (!v.is_number()) throw Unreadable{};
    return v.get<double>();
}

// Testing the kind first makes a mismatch throw Unreadable. Left to get, it would throw a library
// exception, and decode would log the document as not being JSON.
bool boolValue(const Json& v) {
    if (!v.is_boolean()) throw Unreadable{};
    return v.get<bool>();
}

std::string textValue(const Json& v) {
    if (!v.is_string()) throw Unreadable{};
    return v.get<std::string>();
}

// Returns its argument so that calls can be chained. The record decoders call it first because
// find on a non-object reports every key as absent: without this check a node written as 7 would
// decode as a node with no fields.
const Json& objectValue(const Json& v) {
    if (!v.is_object()) throw Unreadable{};
    return v;
}

// The element type follows from what the decoder returns. One bad element fails the whole list,
// and an empty array gives an empty vector, which stays distinct from an absent list.
template <typename F>
auto listValue(const Json& v, F element) {
    if (!v.is_array()) throw Unreadable{};
    std::vector<decltype(element(v))> out;
    out.reserve(v.size());
    for (const Json& e : v) out.push_back(element(e));
    return out;
}

// An absent key and a null value both leave an optional field absent.
const Json* present(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into the parsed tree, so it must not outlive the document being decoded.
    return &*it;
}

// Only absence and null give nullopt. A value of the wrong kind still throws from decode instead
// of passing for absent. The decltype call is never run; it only names the result type.
template <typename F>
auto optionalField(const Json& object, const char* key, F decode)
    -> std::optional<decltype(decode(object))> {
    if (const Json* v = present(object, key)) return decode(*v);
    return std::nullopt;
}

// A null counts as missing here too, so a required key set to null fails the document.
template <typename F>
auto requiredField(const Json& object, const char* key, F decode) {
    const Json* v = present(object, key);
    if (!v) throw Unreadable{};
    return decode(*v);
}

std::vector<std::int64_t> integerList(const Json& v) {
    return listValue(v, integerValue);
}
std::vector<double> numberList(const Json& v) {
    return listValue(v, numberValue);
}

GLTFScene sceneRecord(const Json& j) {
    objectValue(j);
    return {optionalField(j, "nodes", integerList)};
}

// Keeps a matrix and separate translation, rotation and scale side by side, with no check of their
// lengths; the scene builder picks between them and calls finiteFloats on those it uses.
GLTFNode nodeRecord(const Json& j) {
    objectValue(j);
    GLTFNode n;
    n.name = optionalField(j, "name", textValue);
    n.children = optionalField(j, "children", integerList);
    n.mesh = optionalField(j, "mesh", integerValue);
    n.matrix = optionalField(j, "matrix", numberList);
    n.translation = optionalField(j, "translation", numberList);
    n.rotation = optionalField(j, "rotation", numberList);
    n.scale = optionalField(j, "scale", numberList);
    return n;
}

GLTFPrimitive primitiveRecord(const Json& j) {
    objectValue(j);
    GLTFPrimitive p;
    p.attributes = requiredField(j, "attributes", [](const Json& a) {
        std::map<std::string, std::int64_t> out;
        // Every attribute name is kept, known or not. A null value throws here, since these
        // entries don't pass through present.
        for (const auto& [key, value] : objectValue(a).items()) out[key] = integerValue(value);
        return out;
    });
    p.indices = optionalField(j, "indices", integerValue);
    p.material = optionalField(j, "material", integerValue);
    p.mode = optionalField(j, "mode", integerValue);
    p.extensions = optionalField(j, "extensions", [](const Json& e) {
        std::set<std::string> names;
        // A name is recorded whatever its value, null included.
        for (const auto& item : objectValue(e).items()) names.insert(item.key());
        return names;
    });
    return p;
}

GLTFMesh meshRecord(const Json& j) {
    objectValue(j);
    return {requiredField(j, "primitives",
                          [](const Json& v) { return listValue(v, primitiveRecord); })};
}

GLTFAccessor accessorRecord(const Json& j) {
    objectValue(j);
    GLTFAccessor a;
    a.bufferView = optionalField(j, "bufferView", integerValue);
    a.byteOffset = optionalField(j, "byteOffset", integerValue);
    a.componentType = requiredField(j, "componentType", integerValue);
    a.normalized = optionalField(j, "normalized", boolValue);
    a.count = requiredField(j, "count", integerValue);
    a.type = requiredField(j, "type", textValue);
    // Any value but null sets this, and its contents are not looked at.
    a.sparse = present(j, "sparse") != nullptr;
    return a;
}

GLTFBufferView bufferViewRecord(const Json& j) {
    objectValue(j);
    GLTFBufferView v;
    v.buffer = requiredField(j, "buffer", integerValue);
    v.byteOffset = optionalField(j, "byteOffset", integerValue);
    v.byteLength = requiredField(j, "byteLength", integerValue);
    v.byteStride = optionalField(j, "byteStride", integerValue);
    return v;
}

GLTFBuffer bufferRecord(const Json& j) {
    objectValue(j);
    // Filled by position, so the order must follow the member order of the struct.
    return {requiredField(j, "byteLength", integerValue), optionalField(j, "uri", textValue)};
}

GLTFTextureReference textureReferenceRecord(const Json& j) {
    objectValue(j);
    GLTFTextureReference r;
    r.index = requiredField(j, "index", integerValue);
    r.texCoord = optionalField(j, "texCoord", integerValue);
    r.scale = optionalField(j, "scale", numberValue);
    return r;
}

GLTFPBRMetallicRoughness pbrRecord(const Json& j) {
    objectValue(j);
    GLTFPBRMetallicRoughness p;
    p.baseColorFactor = optionalField(j, "baseColorFactor", numberList);
    p.baseColorTexture = optionalField(j, "baseColorTexture", textureReferenceRecord);
    p.metallicFactor = optionalField(j, "metallicFactor", numberValue);
    p.roughnessFactor = optionalField(j, "roughnessFactor", numberValue);
    p.metallicRoughnessTexture =
        optionalField(j, "metallicRoughnessTexture", textureReferenceRecord);
    return p;
}

GLTFMaterial materialRecord(const Json& j) {
    objectValue(j);
    GLTFMaterial m;
    m.pbrMetallicRoughness = optionalField(j, "pbrMetallicRoughness", pbrRecord);
    m.normalTexture = optionalField(j, "normalTexture", textureReferenceRecord);
    m.alphaMode = optionalField(j, "alphaMode", textValue);
    m.doubleSided = optionalField(j, "doubleSided", boolValue);
    return m;
}

GLTFImage imageRecord(const Json& j) {
    objectValue(j);
    GLTFImage i;
    i.uri = optionalField(j, "uri", textValue);
    i.mimeType = optionalField(j, "mimeType", textValue);
    i.bufferView = optionalField(j, "bufferView", integerValue);
    return i;
}

GLTFTexture textureRecord(const Json& j) {
    objectValue(j);
    // Both members have the same type, so swapping these two, or the struct's members, would still
    // compile and silently exchange sampler and source.
    return {optionalField(j, "sampler", integerValue), optionalField(j, "source", integerValue)};
}

GLTFSampler samplerRecord(const Json& j) {
    objectValue(j);
    return {optionalField(j, "wrapS", integerValue), optionalField(j, "wrapT", integerValue)};
}

// Whether objects and arrays nest at most glb::kMaxJSONNesting deep. Brackets inside strings
// don't count; text that is not JSON at all is left for the parser to refuse.
bool withinDepth(std::string_view text) {
    // Counts open brackets outside strings, so [[1]] reaches 2. A stray closing bracket can take
    // the count below zero, but the parser refuses such text at that bracket.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > glb::kMaxJSONNesting) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Wraps an element decoder into a decoder for a whole array, in the shape that optionalField
// expects. The element decoder is captured by value because the returned lambda outlives this
// call.
template <typename F>
auto list(F element) {
    return [element](const Json& v) { return listValue(v, element); };
}

}  // namespace

std::optional<GLTFDocument> GLTFDocument::decode(std::string_view text) {
    // Comes before the parse, so text nested too deeply never reaches the parser.
    if (!withinDepth(text)) return std::nullopt;
    try {
        // The parser refuses numbers beyond the double range (1e400) and bad UTF-8.
        const Json j = Json::parse(text.begin(), text.end());
        objectValue(j);
        GLTFDocument d;
        d.extensionsRequired = optionalField(j, "extensionsRequired",
                                             [](const Json& v) { return listValue(v, textValue); });
        d.scene = optionalField(j, "scene", integerValue);
        d.scenes = optionalField(j, "scenes", list(sceneRecord));
        d.nodes = optionalField(j, "nodes", list(nodeRecord));
        d.meshes = optionalField(j, "meshes", list(meshRecord));
        d.materials = optionalField(j, "materials", list(materialRecord));
        d.textures = optionalField(j, "textures", list(textureRecord));
        d.images = optionalField(j, "images", list(imageRecord));
        d.samplers = optionalField(j, "samplers", list(samplerRecord));
        d.accessors = optionalField(j, "accessors", list(accessorRecord));
        d.bufferViews = optionalField(j, "bufferViews", list(bufferViewRecord));
        d.buffers = optionalField(j, "buffers", list(bufferRecord));
        return d;
    } catch (const Unreadable&) {
        // Both handlers give the caller the same empty result; only the debug line tells a misfit
        // field from text that would not parse.
        qCDebug(qvGlb, "the glTF document has a field of the wrong kind or range");
        return std::nullopt;
    } catch (const Json::exception& error) {
        qCDebug(qvGlb, "the glTF document is not JSON: %s", error.what());
        return std::nullopt;
    }
}

}  // namespace qv

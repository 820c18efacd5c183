/*
 * Turns a scene tree into the bytes of a binary glTF file. A Writer walks the tree depth first;
 * nodes lead to meshes, and those to accessors, materials and images. Each step appends a JSON
 * entry to its list in doc_ and hands back the index by which others refer to it, while the raw
 * vertex, index and PNG bytes gather in bin_. Last, both are padded and joined behind the file
 * header. Geometries and materials are recognised by address, so the tree must stay alive and
 * unchanged until the bytes are returned.
 */
#include "tools/glb-writer/GLBWriter.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/glb/GLBFormat.h"
#include "platform/scene/Tessellation.h"

namespace qv::glbwriter {

namespace {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, as the format demands, whatever the machine's own order: 0x12345678 goes out
// as 78 56 34 12.
void putU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Serves for one file: finish adds the nodes to doc_ and pads bin_ in place, so a second call
// would add to what the first left.
class Writer {
public:
    explicit Writer(const std::string& generator) {
        doc_["asset"] = {{"version", "2.0"}, {"generator", generator}};
    }

    int node(const scene::Node& n) {
        Json out = Json::object();
        if (n.name()) out["name"] = *n.name();
        // glTF doesn't allow a matrix beside translation, rotation or scale, so a node is written
        // in one form or the other.
        if (n.rawTransform()) {
            Json m = Json::array();
            for (double v : n.rawTransform()->m) m.push_back(static_cast<float>(v));
            out["matrix"] = m;
        } else {
            const geo::Vec3d p = n.position();
            const geo::Quatd q = n.orientation();
            const geo::Vec3d s = n.scale();
            // A zero translation and a scale of one are what glTF assumes when the member is
            // absent, so they are left out.
            if (p != geo::Vec3d{}) out["translation"] = floats({p.x, p.y, p.z});
            if (q != geo::Quatd{}) out["rotation"] = floats({q.x, q.y, q.z, q.w});
            if (s != geo::Vec3d{1, 1, 1}) out["scale"] = floats({s.x, s.y, s.z});
        }
        if (n.geometry())
            if (const int m = mesh(*n.geometry()); m >= 0) out["mesh"] = m;
        // The node is appended before its children, so the index is known but the array still
        // grows during the recursion. The children are therefore attached by index afterwards; a
        // reference to the entry could dangle. An empty list isn't written, as glTF forbids one.
        const int index = append("nodes", out);
        Json children = Json::array();
        for (const auto& child : n.childNodes()) children.push_back(node(*child));
        if (!children.empty()) doc_["nodes"][index]["children"] = children;
        return index;
    }

    // The root itself isn't written: its own name, transform and geometry don't reach the file,
    // only what hangs below it.
    Bytes finish(const scene::Node& root) {
        Json roots = Json::array();
        for (const auto& child : root.childNodes()) roots.push_back(node(*child));
        doc_["scene"] = 0;
        doc_["scenes"] = Json::array({{{"nodes", roots}}});
        // The length is taken before the padding; the format lets the binary chunk be up to three
        // bytes longer than its buffer. Without binary data there is neither a buffer nor a second
        // chunk.
        if (!bin_.empty()) doc_["buffers"] = Json::array({{{"byteLength", bin_.size()}}});

        // doc_ has to be complete here, as later changes wouldn't reach the text. It is padded
        // with spaces, which JSON ignores, and the binary data with zeros.
        std::string text = doc_.dump();
        while (text.size() % glb::kChunkAlignment) text.push_back(' ');
        while (bin_.size() % glb::kChunkAlignment) bin_.push_back(0);
        Bytes out;
        // The total covers the headers and the padding too. With a 12-byte file header and 8-byte
        // chunk headers, 1004 bytes of text and 600 of data give 12 + 8 + 1004 + 8 + 600 = 1632.
        const std::size_t total = glb::kHeaderSize + glb::kChunkHeaderSize + text.size() +
                                  (bin_.empty() ? 0 : glb::kChunkHeaderSize + bin_.size());
        putU32(out, glb::kMagic);
        putU32(out, glb::kVersion);
        putU32(out, static_cast<std::uint32_t>(total));
        putU32(out, static_cast<std::uint32_t>(text.size()));
        putU32(out, glb::kJSONChunk);
        out.insert(out.end(), text.begin(), text.end());
        if (!bin_.empty()) {
            putU32(out, static_cast<std::uint32_t>(bin_.size()));
            putU32(out, glb::kBINChunk);
            out.insert(out.end(), bin_.begin(), bin_.end());
        }
        return out;
    }

private:
    static Json floats(std::initializer_list<double> values) {
        Json a = Json::array();
        for (double v : values) a.push_back(static_cast<float>(v));
        return a;
    }

    // A list comes into being with its first entry, so an unused one never appears as an empty
    // array. The result is the zero-based position of the new entry.
    int append(const char* list, const Json& value) {
        Json& array = doc_[list];
        if (array.is_null()) array = Json::array();
        array.push_back(value);
        return static_cast<int>(array.size()) - 1;
    }

    // Copies the bytes into bin_, so the caller's buffer may go afterwards. Padding comes before
    // the offset is read, which puts each view on a multiple of 4: after three 16-bit indices, 6
    // bytes, the next view starts at 8. Images pass no target, as they aren't vertex or index
    // data.
    int view(const void* data, std::size_t size, std::optional<int> target) {
        while (bin_.size() % 4) bin_.push_back(0);
        Json v = {{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", size}};
        if (target) v["target"] = *target;
        const auto* p = static_cast<const std::uint8_t*>(data);
        bin_.insert(bin_.end(), p, p + size);
        return append("bufferViews", v);
    }

    // `data` has to be tightly packed floats, `components` to a vertex: 24 vertices of 3 take 288
    // bytes.
    int vectors(const float* data, std::size_t count, int components, bool bounds) {
        const char* type = components == 3 ? "VEC3" : "VEC2";
        Json a = {{"bufferView", view(data, count * components * 4, 34962)},
                  {"componentType", 5126},
                  {"count", count},
                  {"type", type}};
        if (bounds) {
            // The search starts from the first vertex, so `count` must be at least 1. glTF
            // requires these bounds for positions, which is why only they ask for them.
            std::vector<float> lo(data, data + components), hi = lo;
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < components; ++c) {
                    lo[c] = std::min(lo[c], data[i * components + c]);
                    hi[c] = std::max(hi[c], data[i * components + c]);
                }
            a["min"] = lo;
            a["max"] = hi;
        }
        return append("accessors", a);
    }

    int indices(const std::vector<std::uint32_t>& values, std::size_t vertexCount) {
        Json a = {{"count", values.size()}, {"type", "SCALAR"}};
        if (vertexCount <= 65536) {
            std::vector<std::uint16_t> narrow(values.begin(), values.end());
            a["bufferView"] = view(narrow.data(), narrow.size() * 2, 34963);
            a["componentType"] = 5123;
        } else {
            a["bufferView"] = view(values.data(), values.size() * 4, 34963);
            a["componentType"] = 5125;
        }
        return append("accessors", a);
    }

    int image(const gfx::Image& image) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // An opaque image is stored without an alpha channel.
        const QImage pixels = image.hasAlpha()
                                  ? image.qimage().convertToFormat(QImage::Format_RGBA8888)
                                  : image.qimage().convertToFormat(QImage::Format_RGB888);
        if (!pixels.save(&buffer, "PNG")) throw std::runtime_error("PNG encoding failed");
        return append("images", {{"bufferView", view(png.constData(), png.size(), std::nullopt)},
                                 {"mimeType", "image/png"}});
    }

    int material(const scene::Material& m) {
        if (auto it = materials_.find(&m); it != materials_.end()) return it->second;
        // A metalness or roughness that isn't a plain number falls back to 0.0 or 0.6.
        Json pbr = {{"metallicFactor", m.metalness.number() ? *m.metalness.number() : 0.0},
                    {"roughnessFactor", m.roughness.number() ? *m.roughness.number() : 0.6}};
        if (const scene::Color* c = m.diffuse.color()) {
            // glTF takes this factor as linear, not sRGB. With neither a colour nor an image, no
            // base colour is written and the reader's default, white, applies.
            const geo::Vec4d linear = c->linear();
            pbr["baseColorFactor"] = floats({linear.x, linear.y, linear.z, 1});
        } else if (const gfx::Image* img = m.diffuse.image()) {
            // All textures share one sampler, made when the first of them needs it.
            if (samplers_ < 0)
                samplers_ = append(
                    "samplers",
                    {{"wrapS", 33071}, {"wrapT", 33071}, {"magFilter", 9729}, {"minFilter", 9987}});
            const int texture =
                append("textures", {{"source", image(*img)}, {"sampler", samplers_}});
            pbr["baseColorTexture"] = {{"index", texture}};
        }
        Json out = {{"pbrMetallicRoughness", pbr}};
        if (m.isDoubleSided) out["doubleSided"] = true;
        const int index = append("materials", out);
        materials_.emplace(&m, index);
        return index;
    }

    // The glTF mesh of a geometry, or -1 when it has nothing to draw.
    int mesh(const scene::Geometry& g) {
        if (auto it = meshes_.find(&g); it != meshes_.end()) return it->second;
        const scene::MeshData data = scene::tessellate(g);
        int index = -1;
        if (!data.isEmpty()) {
            // Elements that share a material become one primitive over shared vertices.
            std::map<const scene::Material*, std::vector<std::uint32_t>> byMaterial;
            // The map sorts by address, which can differ from run to run; this list keeps the
            // order of first use, so the primitives come out the same each time.
            std::vector<const scene::Material*> order;
            for (std::size_t i = 0; i < data.elements.size(); ++i) {
                if (data.elements[i].empty()) continue;
                const scene::Material* m = g.materialForElement(i).get();
                if (!byMaterial.count(m)) order.push_back(m);
                auto& list = byMaterial[m];
                list.insert(list.end(), data.elements[i].begin(), data.elements[i].end());
            }
            const std::size_t n = data.positions.size();
            // Both accessors are written with the same count, so there must be a normal for each
            // position.
            const int pos = vectors(&data.positions[0].x, n, 3, true);
            const int nor = vectors(&data.normals[0].x, n, 3, false);
            std::optional<int> uv;
            Json primitives = Json::array();
            for (const scene::Material* m : order) {
                Json p = {{"attributes", {{"POSITION", pos}, {"NORMAL", nor}}},
                          {"indices", indices(byMaterial[m], n)}};
                // Elements without a material still become a primitive, which then names none and
                // gets glTF's default.
                if (m) {
                    if (m->diffuse.image() && data.hasTexcoords) {
                        // Texture coordinates are written once, at the first material with an
                        // image, and then shared; a mesh without such a material carries none.
                        if (!uv) uv = vectors(&data.texcoords[0].x, n, 2, false);
                        p["attributes"]["TEXCOORD_0"] = *uv;
                    }
                    p["material"] = material(*m);
                }
                primitives.push_back(p);
            }
            index = append("meshes", {{"primitives", primitives}});
        }
        // The -1 of an empty geometry is remembered too, so it isn't tessellated again.
        meshes_.emplace(&g, index);
        return index;
    }

    Json doc_;
    // Only ever appended to, since the views in doc_ already hold offsets into it.
    Bytes bin_;
    std::map<const scene::Geometry*, int> meshes_;
    std::map<const scene::Material*, int> materials_;
    int samplers_ = -1;
};

}  // namespace

std::vector<std::uint8_t> writeGLB(const scene::Node& root, const std::string& generator) {
    Writer writer(generator);
    return writer.finish(root);
}

}  // namespace qv::glbwriter

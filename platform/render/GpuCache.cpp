/*
 * Turns scene geometry, images and texture settings into OpenGL buffers, textures and samplers,
 * and hands the same ones out again while their source is unchanged. Meshes are found by geometry
 * address and checked by owner and signature; textures are found by the image's cache key and the
 * way they are to be read. Each texture lookup notes the current frame number, by which endFrame()
 * later evicts the longest unused ones, after dropping meshes whose geometry has died. All of it,
 * the destructor included, needs a current context in which these names are valid.
 */
#include "platform/render/GpuCache.h"

#include <QtCore/qfloat16.h>

#include <QImage>
#include <QOpenGLContext>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

#include "platform/scene/Tessellation.h"

namespace qv::render {

namespace {

// GL_EXT_texture_filter_anisotropic, not in the 3.3 headers.
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;

// Keeps at most this much texture memory once a frame is done with it.
constexpr std::size_t kTextureBudget = std::size_t(512) << 20;

// A running 64-bit FNV-1a hash: each byte is xored in, then multiplied, so order counts as well as
// content. Values are hashed by their bytes, so a struct with padding should be added field by
// field, since padding bytes may differ between equal values. 0.0 and -0.0 hash differently, which
// costs no more than an extra upload.
class Hasher {
public:
    template <class T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

// The elements count by storage address and number, not by value, so the cost stays the same
// however long the path is.
void addPath(Hasher& h, const scene::Path& path) {
    h.add(path.elements().size());
    h.add(path.elements().data());
    h.add(path.flatness);
}

// The sRGB curve for values from 0 to 1: a straight piece near black, a power above it. For
// example 0.5 becomes about 0.214.
float decodeSRGB(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

// mesh() compares this at each lookup to notice changed parameters, so it must stay far cheaper
// than tessellating. A parameter that affects the tessellated result has to be added to its branch
// here, or changing it would keep the old buffers in use.
std::uint64_t geometrySignature(const scene::Geometry& geometry) {
    Hasher h;
    // The kind goes in first: a box and a pyramid both begin with width, height and length and
    // must not be taken for each other.
    h.add(geometry.parameters().index());
    std::visit(
        [&h](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, scene::Box>) {
                h.add(p.width), h.add(p.height), h.add(p.length), h.add(p.chamferRadius);
                h.add(p.chamferSegmentCount);
            } else if constexpr (std::is_same_v<P, scene::Sphere>) {
                h.add(p.radius), h.add(p.segmentCount);
            } else if constexpr (std::is_same_v<P, scene::Cylinder>) {
                h.add(p.radius), h.add(p.height), h.add(p.radialSegmentCount);
            } else if constexpr (std::is_same_v<P, scene::Cone>) {
                h.add(p.topRadius), h.add(p.bottomRadius), h.add(p.height);
                h.add(p.radialSegmentCount);
            } else if constexpr (std::is_same_v<P, scene::Torus>) {
                h.add(p.ringRadius), h.add(p.pipeRadius), h.add(p.ringSegmentCount);
                h.add(p.pipeSegmentCount);
            } else if constexpr (std::is_same_v<P, scene::Capsule>) {
                h.add(p.capRadius), h.add(p.height), h.add(p.radialSegmentCount);
                h.add(p.capSegmentCount);
            } else if constexpr (std::is_same_v<P, scene::Pyramid>) {
                h.add(p.width), h.add(p.height), h.add(p.length);
            } else if constexpr (std::is_same_v<P, scene::Plane>) {
                h.add(p.width), h.add(p.height), h.add(p.cornerRadius), h.add(p.cornerSegmentCount);
            } else if constexpr (std::is_same_v<P, scene::Shape>) {
                addPath(h, p.path);
                h.add(p.extrusionDepth), h.add(p.chamferRadius);
            } else if constexpr (std::is_same_v<P, scene::Text>) {
                addPath(h, p.outline);
                h.add(p.extrusionDepth);
            } else if constexpr (std::is_same_v<P, scene::Mesh>) {
                // Vertex and index data count by address and size; reading through large meshes at
                // each lookup would be too slow.
                for (const auto& s : p.sources) {
                    h.add(s.semantic), h.add(s.componentCount), h.add(s.data.data());
                    h.add(s.data.size());
                }
                for (const auto& e : p.elements) h.add(e.indices.data()), h.add(e.indices.size());
            }
        },
        geometry.parameters());
    return h.value();
}

// Asks for the limits of the context that is current now, so one must be current before
// construction.
GpuCache::GpuCache(Gl* gl) : gl_(gl) {
    gl_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context && (context->hasExtension("GL_EXT_texture_filter_anisotropic") ||
                    context->hasExtension("GL_ARB_texture_filter_anisotropic"))) {
        GLfloat most = 1;
        gl_->glGetFloatv(kMaxTextureMaxAnisotropy, &most);
        maxAnisotropy_ = std::max(1.0f, most);
    }
}

GpuCache::~GpuCache() {
    clear();
    for (auto& [key, name] : samplers_) gl_->glDeleteSamplers(1, &name);
    if (environmentSampler_) gl_->glDeleteSamplers(1, &environmentSampler_);
}

// Resetting to an empty mesh lets the entry be filled again and makes a second call harmless, as
// its names are then 0.
void GpuCache::destroy(GpuMesh& mesh) {
    if (mesh.vertexBuffer) gl_->glDeleteBuffers(1, &mesh.vertexBuffer);
    if (mesh.indexBuffer) gl_->glDeleteBuffers(1, &mesh.indexBuffer);
    mesh = {};
}

// Samplers stay, since they depend on settings and not on any scene content; the destructor
// deletes them.
void GpuCache::clear() {
    for (auto& [key, entry] : meshes_) destroy(entry.mesh);
    meshes_.clear();
    for (auto& [key, entry] : textures_) gl_->glDeleteTextures(1, &entry.texture.name);
    textures_.clear();
    textureBytes_ = 0;
}

// Uploads on first use, or again when the entry belongs to another geometry or the signature
// differs; otherwise the stored buffers are returned. endFrame() may remove the entry once the
// geometry has died.
const GpuMesh& GpuCache::mesh(const std::shared_ptr<const scene::Geometry>& geometry) {
    std::uint64_t signature = geometrySignature(*geometry);
    auto [it, inserted] = meshes_.try_emplace(geometry.get());
    MeshEntry& entry = it->second;
    // A dead geometry's address may have been reused by a new one.
    if (!inserted && (entry.owner.owner_before(geometry) || geometry.owner_before(entry.owner) ||
                      entry.signature != signature)) {
        // From here a stale entry is treated like a new one, after its old buffers are gone.
        destroy(entry.mesh);
        inserted = true;
    }
    if (inserted) {
        // Ownership is compared by control block, with owner_before false both ways meaning the
        // same one. This works even for an expired owner, and the block can't be reused while the
        // entry refers to it.
        entry.owner = geometry;
        entry.signature = signature;
        upload(entry.mesh, *geometry);
    }
    return entry.mesh;
}

// Packs the tessellated vertices into one buffer and sorts each element's triangles by the
// direction they face, so that clusters facing away can be left out of a draw. `out` must come in
// empty: clusters are appended and counts added up.
void GpuCache::upload(GpuMesh& out, const scene::Geometry& geometry) {
    scene::MeshData data = scene::tessellate(geometry);
    out.hasTexcoords = data.hasTexcoords;
    const std::size_t n = data.positions.size();
    // Set before the early return, so the ranges match the geometry's elements even when there is
    // nothing to draw.
    out.elements.assign(data.elements.size(), {});
    if (n == 0 || data.isEmpty()) return;

    // Eight floats per vertex, 32 bytes: position, normal, texture coordinate. Normals or
    // coordinates that are missing stay 0.
    std::vector<float> vertices(n * 8, 0.0f);
    geo::Vec3f lo = data.positions[0], hi = data.positions[0];
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &vertices[i * 8];
        const geo::Vec3f& p = data.positions[i];
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        if (i < data.normals.size()) {
            v[3] = data.normals[i].x, v[4] = data.normals[i].y, v[5] = data.normals[i].z;
        }
        if (i < data.texcoords.size()) v[6] = data.texcoords[i].x, v[7] = data.texcoords[i].y;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Bounds cover all vertices, whether or not a triangle uses them, and are valid even if no
    // buffers get made below.
    out.hasBounds = true;
    out.bounds = {lo.to<double>(), hi.to<double>()};

    std::vector<std::uint32_t> indices;
    // The largest multiple of three a GLsizei holds, 2147483646, so that an element's count can't
    // overflow.
    const std::size_t cap = std::size_t(std::numeric_limits<GLsizei>::max() / 3 * 3);
    for (std::size_t e = 0; e < data.elements.size(); ++e) {
        const auto& element = data.elements[e];
        // Bins 0…5: +x, −x, +y, −y, +z, −z; bin 6: no area (never culled).
        std::array<std::vector<std::uint32_t>, 7> bins;
        // For each bin, the smallest cosine between a face normal and the bin's axis, which is its
        // widest deviation; it starts at 1, meaning none.
        std::array<double, 7> leastCos;
        leastCos.fill(1);
        std::array<geo::Vec3d, 7> lo, hi;
        // Inverted limits, so the first corner replaces both. These are per bin and hide the whole
        // mesh's lo and hi.
        lo.fill({1e300, 1e300, 1e300});
        hi.fill({-1e300, -1e300, -1e300});
        // Whole triangles with every corner in range; the rest cannot be drawn.
        for (std::size_t t = 0; t + 2 < element.size() && t + 2 < cap; t += 3) {
            const std::uint32_t a = element[t], b = element[t + 1], c = element[t + 2];
            if (a >= n || b >= n || c >= n) continue;
            geo::Vec3d pa = data.positions[a].to<double>(), pb = data.positions[b].to<double>(),
                       pc = data.positions[c].to<double>();
            // The normal points to the side from which a, b, c run counter-clockwise. A triangle
            // with no area has no usable direction, fails the test below and stays in bin 6.
            geo::Vec3d f = geo::normalize(geo::cross(pb - pa, pc - pa));
            int bin = 6;
            if (geo::lengthSquared(f) > 0) {
                double ax = std::abs(f.x), ay = std::abs(f.y), az = std::abs(f.z);
                // The axis with the largest component wins, x before y before z on ties. A normal
                // of (0.6, -0.8, 0) gives k = 1 and v = -0.8, so bin 3 (−y) and a cosine of 0.8.
                int k = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
                double v = k == 0 ? f.x : k == 1 ? f.y : f.z;
                bin = 2 * k + (v < 0);
                leastCos[bin] = std::min(leastCos[bin], std::abs(v));
            }
            bins[bin].insert(bins[bin].end(), {a, b, c});
            for (const geo::Vec3d& p : {pa, pb, pc}) {
                lo[bin] = {std::min(lo[bin].x, p.x), std::min(lo[bin].y, p.y),
                           std::min(lo[bin].z, p.z)};
                hi[bin] = {std::max(hi[bin].x, p.x), std::max(hi[bin].y, p.y),
                           std::max(hi[bin].z, p.z)};
            }
        }
        GpuMesh::Range& range = out.elements[e];
        for (int bin = 0; bin < 7; ++bin) {
            if (bins[bin].empty()) continue;
            GpuMesh::Cluster cluster;
            // A byte offset into the index buffer shared by all elements: after 36 earlier indices
            // it is 144. Clusters are appended without gaps, so a whole element is one unbroken
            // run from its first cluster on.
            cluster.offset = indices.size() * sizeof(std::uint32_t);
            cluster.count = GLsizei(bins[bin].size());
            if (bin < 6) {
                double axis[3] = {0, 0, 0};
                axis[bin / 2] = bin % 2 ? -1 : 1;
                cluster.axis = {axis[0], axis[1], axis[2]};
                // The half-angle of the cone around the axis that holds all the bin's normals; 0.8
                // gives about 0.64 radians. The clamp keeps a cosine rounded slightly above 1 from
                // turning into NaN.
                cluster.spread = std::acos(std::clamp(leastCos[bin], 0.0, 1.0));
            }
            cluster.centre = (lo[bin] + hi[bin]) * 0.5;
            // Half the box's diagonal, so the sphere around the centre holds every corner of the
            // cluster's triangles.
            cluster.radius = geo::length(hi[bin] - lo[bin]) * 0.5;
            indices.insert(indices.end(), bins[bin].begin(), bins[bin].end());
            range.count += cluster.count;
            range.clusters.push_back(cluster);
        }
    }
    // The buffer names stay 0, which destroy() skips.
    if (indices.empty()) return;

    gl_->glGenBuffers(1, &out.vertexBuffer);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, out.vertexBuffer);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                      GL_STATIC_DRAW);
    gl_->glGenBuffers(1, &out.indexBuffer);
    // Filled through GL_ARRAY_BUFFER because the GL_ELEMENT_ARRAY_BUFFER binding is part of the
    // vertex array object; using that one would change whichever array is bound.
    gl_->glBindBuffer(GL_ARRAY_BUFFER, out.indexBuffer);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                      indices.data(), GL_STATIC_DRAW);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
    out.bytes = vertices.size() * sizeof(float) + indices.size() * sizeof(std::uint32_t);
}

// With `color` the image is read as sRGB and sampled as linear premultiplied values; without it
// the numbers are sampled as they are, for images that hold data.
const GpuTexture* GpuCache::texture(const gfx::Image& image, bool color) {
    return texture(image, color ? Kind::color : Kind::raw);
}

const GpuTexture* GpuCache::environment(const gfx::Image& image) {
    return texture(image, Kind::environment);
}

const GpuTexture* GpuCache::texture(const gfx::Image& image, Kind kind) {
    // The kind is part of the key, so one image can be held as colour, raw and environment at
    // once. Copies of a QImage that share their pixels share the cache key, and changing the
    // pixels changes it.
    auto key = std::make_pair(std::int64_t(image.qimage().cacheKey()), kind);
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        TextureEntry entry;
        const bool made = kind == Kind::environment
                              ? uploadEnvironment(entry.texture, image)
                              : upload(entry.texture, image, kind == Kind::color);
        // A failure is not remembered: the caller gets null and the next lookup tries again.
        if (!made) return nullptr;
        textureBytes_ += entry.texture.bytes;
        it = textures_.emplace(key, entry).first;
    }
    // Marks the texture as used in this frame, which keeps endFrame() from evicting it.
    it->second.lastUsed = frame_;
    return &it->second.texture;
}

bool GpuCache::upload(GpuTexture& out, const gfx::Image& source, bool color) {
    QImage image = source.qimage();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
    if (image.format() != QImage::Format_RGBA8888_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int limit = std::max(1, int(maxTextureSize_));
    // Shrinks to fit while keeping the proportions: with a limit of 4096, 8192 × 2048 becomes 4096
    // × 1024. The null check after it also catches a failed conversion or scaling.
    if (image.width() > limit || image.height() > limit)
        image = image.scaled(std::min(image.width(), limit), std::min(image.height(), limit),
                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) return false;
    const int w = image.width(), h = image.height();

    // Found before the upload because it decides the format of a colour texture; the scan ends at
    // the first pixel that isn't opaque.
    out.opaque = true;
    for (int y = 0; y < h && out.opaque; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < w; ++x)
            if (row[4 * x + 3] != 255) {
                out.opaque = false;
                break;
            }
    }

    gl_->glGenTextures(1, &out.name);
    gl_->glBindTexture(GL_TEXTURE_2D, out.name);
    // Unpack settings are context state that other code may have changed; these describe rows
    // lying directly one after the other.
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Row 0 goes first, so texture coordinate v = 0 is the image's top row.
    if (color && out.opaque) {
        // Opaque pixels are the same premultiplied or not, so the driver's sRGB decoding
        // (before filtering) gives exactly the linear values, at half the memory of floats.
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          image.constBits());
        // Four bytes per texel, plus a third for the smaller mipmap levels: 1024 × 1024 counts as
        // 5592405 bytes.
        out.bytes = std::size_t(w) * std::size_t(h) * 4 * 4 / 3;
    } else if (color) {
        // Filtering and blending are right only on linear premultiplied values.
        std::array<float, 256> decode;
        // Channels have just 256 possible values, so a table saves a power per channel and texel.
        for (int i = 0; i < 256; ++i) decode[i] = decodeSRGB(float(i) / 255.0f);
        std::vector<qfloat16> texels(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
            const uchar* row = image.constScanLine(y);
            qfloat16* dst = &texels[std::size_t(y) * std::size_t(w) * 4];
            for (int x = 0; x < w; ++x) {
                const uchar* p = row + 4 * x;
                const int a = p[3];
                float af = float(a) / 255.0f;
                for (int c = 0; c < 3; ++c) {
                    // The stored channel was multiplied by alpha while still sRGB-encoded, so it
                    // is divided out with rounding, decoded and multiplied back in. With alpha 128
                    // and a stored 64, (64 · 255 + 64) / 128 = 128, which decodes to about 0.216
                    // and ends as about 0.108. Alpha 0 is kept away from the division, and the
                    // minimum keeps the index inside the table.
                    float v;
                    if (a == 255)
                        v = decode[p[c]];
                    else if (a == 0)
                        v = 0;
                    else
                        v = decode[std::min(255, (p[c] * 255 + a / 2) / a)] * af;
                    dst[4 * x + c] = qfloat16(v);
                }
                dst[4 * x + 3] = qfloat16(af);
            }
        }
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT,
                          texels.data());
        out.bytes = std::size_t(w) * std::size_t(h) * 8 * 4 / 3;
    } else {
        // Alpha must not scale values that are data, so the premultiplication is undone; GL_RGBA8
        // then leaves them without sRGB decoding.
        QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          straight.constBits());
        out.bytes = std::size_t(w) * std::size_t(h) * 4 * 4 / 3;
    }
    // Samplers may ask for mipmapped filtering, for which the texture would be incomplete without
    // all its levels.
    gl_->glGenerateMipmap(GL_TEXTURE_2D);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// The side of the square environment map. A 64 × 32 panorama gives 128, a 1024 × 512 one is held
// at 512 and a 4 × 2 one is raised to 16.
int environmentSize(int width, int height) {
    // Twice the panorama's texels keeps the second bilinear lookup from blurring it.
    return std::clamp(2 * std::max(width, height), 16, 512);
}

// Unfolds a square, both coordinates from -1 to 1, onto the sphere with y up. The inner diamond
// |px| + |py| ≤ 1 is the upper half, and the four corners fold over to the lower half. (0, 0)
// gives straight up; (1, 1) has y = -1 and fold 1, which brings x and z to 0: straight down.
geo::Vec3d octahedralDirection(double px, double py) {
    geo::Vec3d d{px, 1 - std::abs(px) - std::abs(py), py};
    const double fold = std::max(-d.y, 0.0);
    d.x += d.x >= 0 ? -fold : fold;
    d.z += d.z >= 0 ? -fold : fold;
    return geo::normalize(d);
}

// Resamples a panorama into a square octahedral map by taking each target texel's direction and
// looking it up in the source. Colours are decoded as for a colour texture, and the result is
// opaque.
bool GpuCache::uploadEnvironment(GpuTexture& out, const gfx::Image& source) {
    QImage image = source.qimage();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
    if (image.format() != QImage::Format_RGBA8888_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int w = image.width(), h = image.height();
    // The panorama as the colour texture holds it: linear premultiplied.
    std::array<float, 256> decode;
    for (int i = 0; i < 256; ++i) decode[i] = decodeSRGB(float(i) / 255.0f);
    std::vector<geo::Vec4f> linear(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar* p = row + 4 * x;
            const int a = p[3];
            const float af = float(a) / 255.0f;
            geo::Vec4f& t = linear[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            for (int c = 0; c < 3; ++c) {
                float v = 0;
                if (a == 255)
                    v = decode[p[c]];
                else if (a > 0)
                    v = decode[std::min(255, (p[c] * 255 + a / 2) / a)] * af;
                (c == 0 ? t.x : c == 1 ? t.y : t.z) = v;
            }
            t.w = af;
        }
    }
    // Its bilinear lookup at (u, v), repeating around and clamped at the poles, unpremultiplied.
    const auto lookup = [&](double u, double v) {
        // Texel centres lie at half steps, hence the 0.5. With w = 4 and u = 0, fx is -0.5, so
        // columns -1 and 0 are mixed equally, and -1 wraps to column 3 on the other side of the
        // seam.
        const double fx = u * w - 0.5, fy = std::clamp(v * h - 0.5, 0.0, double(h - 1));
        const double x0 = std::floor(fx), y0 = std::floor(fy);
        const float ax = float(fx - x0), ay = float(fy - y0);
        const auto at = [&](double x, double y) {
            // The remainder of a negative number is negative in C++, so w is added before taking
            // it again: -1 becomes 3 for w = 4.
            const int xi = int(((std::int64_t(x) % w) + w) % w);
            const int yi = std::clamp(int(y), 0, h - 1);
            return linear[std::size_t(yi) * std::size_t(w) + std::size_t(xi)];
        };
        // The four texels are mixed while premultiplied and divided by alpha afterwards, so
        // transparent ones don't tint the result. Where all are transparent it is black.
        const geo::Vec4f s = (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) +
                             (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
        return s.w > 0 ? geo::Vec4f{s.x / s.w, s.y / s.w, s.z / s.w, 1} : geo::Vec4f{0, 0, 0, 1};
    };
    const int n = environmentSize(w, h);
    std::vector<qfloat16> texels(std::size_t(n) * std::size_t(n) * 4);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Samples at texel centres: for n = 16 the first is at -0.9375, not at the edge.
            const geo::Vec3d d = octahedralDirection((j + 0.5) / n * 2 - 1, (i + 0.5) / n * 2 - 1);
            // The panorama's middle column looks along +z and u = 0.75 along +x, with the seam at
            // −z. Its top row, v = 0, is straight up.
            const double u = 0.5 + std::atan2(d.x, d.z) / (2 * std::numbers::pi);
            const double v = std::acos(std::clamp(d.y, -1.0, 1.0)) / std::numbers::pi;
            const geo::Vec4f c = lookup(u, v);
            qfloat16* t = &texels[(std::size_t(i) * std::size_t(n) + std::size_t(j)) * 4];
            t[0] = qfloat16(c.x), t[1] = qfloat16(c.y), t[2] = qfloat16(c.z), t[3] = qfloat16(1.0f);
        }
    gl_->glGenTextures(1, &out.name);
    gl_->glBindTexture(GL_TEXTURE_2D, out.name);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // n is at most 512, so unlike in upload() no scaling to the texture size limit is needed.
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, n, n, 0, GL_RGBA, GL_HALF_FLOAT,
                      texels.data());
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Only level 0 exists; naming it the last keeps the texture complete under any minification
    // filter, and the byte count below adds nothing for mipmaps.
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    out.opaque = true;
    out.bytes = std::size_t(n) * std::size_t(n) * 8;
    return true;
}

// Gives equal settings the same sampler object, made on first use and kept until the cache is
// destroyed.
GLuint GpuCache::sampler(const scene::MaterialProperty& property) {
    auto wrapCode = [](scene::WrapMode m) { return std::uint32_t(m); };
    // NaN and infinity count as 1, which is no anisotropy.
    float anisotropy = std::isfinite(property.maxAnisotropy)
                           ? std::clamp(float(property.maxAnisotropy), 1.0f, maxAnisotropy_)
                           : 1.0f;
    // Two bits for each wrap mode, the mip filter from bit 4 and the rounded anisotropy from bit
    // 8, so 16 adds 4096. An added enum value must still fit its field, or different settings
    // would share a sampler.
    std::uint32_t key = wrapCode(property.wrapS) | wrapCode(property.wrapT) << 2 |
                        std::uint32_t(property.mipFilter) << 4 |
                        std::uint32_t(std::lround(anisotropy)) << 8;
    auto it = samplers_.find(key);
    if (it != samplers_.end()) return it->second;

    auto wrap = [](scene::WrapMode m) -> GLint {
        switch (m) {
            case scene::WrapMode::repeat:
                return GL_REPEAT;
            case scene::WrapMode::mirror:
                return GL_MIRRORED_REPEAT;
            case scene::WrapMode::clamp:
                break;
        }
        return GL_CLAMP_TO_EDGE;
    };
    // Stays without mipmaps unless the mip filter is nearest or linear; within a level, filtering
    // is linear in all three cases.
    GLint minFilter = GL_LINEAR;
    if (property.mipFilter == scene::FilterMode::nearest) minFilter = GL_LINEAR_MIPMAP_NEAREST;
    if (property.mipFilter == scene::FilterMode::linear) minFilter = GL_LINEAR_MIPMAP_LINEAR;

    GLuint name = 0;
    gl_->glGenSamplers(1, &name);
    gl_->glSamplerParameteri(name, GL_TEXTURE_WRAP_S, wrap(property.wrapS));
    gl_->glSamplerParameteri(name, GL_TEXTURE_WRAP_T, wrap(property.wrapT));
    gl_->glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, minFilter);
    gl_->glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Sets the rounded value that is in the key, so 3.6 and 4 can share one sampler. Without the
    // extension the parameter would be a GL error.
    if (maxAnisotropy_ > 1 && anisotropy > 1)
        gl_->glSamplerParameterf(name, kTextureMaxAnisotropy, std::round(anisotropy));
    samplers_.emplace(key, name);
    return name;
}

// Made on first use. It clamps because opposite edges of the octahedral map show unrelated
// directions, which repeating would blend together.
GLuint GpuCache::environmentSampler() {
    if (!environmentSampler_) {
        gl_->glGenSamplers(1, &environmentSampler_);
        gl_->glSamplerParameteri(environmentSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_->glSamplerParameteri(environmentSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl_->glSamplerParameteri(environmentSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_->glSamplerParameteri(environmentSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    return environmentSampler_;
}

// Call it once after a frame's lookups: it frees what is no longer needed and then moves the frame
// number on.
void GpuCache::endFrame() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            destroy(it->second.mesh);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    // Removes the least recently used texture until the rest fits the budget. Those used in this
    // frame are passed over, so if they alone exceed the budget the loop ends above it.
    while (textureBytes_ > kTextureBudget) {
        auto oldest = textures_.end();
        for (auto it = textures_.begin(); it != textures_.end(); ++it)
            if (it->second.lastUsed < frame_ &&
                (oldest == textures_.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        if (oldest == textures_.end()) break;
        textureBytes_ -= oldest->second.texture.bytes;
        gl_->glDeleteTextures(1, &oldest->second.texture.name);
        textures_.erase(oldest);
    }
    // Comes last, as the eviction above tells this frame's textures by lastUsed being equal to
    // frame_.
    ++frame_;
}

}  // namespace qv::render

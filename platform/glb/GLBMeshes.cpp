/*
 * Turns a glTF mesh into scene geometries, one for each primitive. geometries() caches by mesh
 * index and hands each primitive to buildPrimitive(), which reads positions, normals, texture
 * coordinates and triangle indices. Such reads go through accessorView(), which checks the
 * accessor and, through region(), its buffer view, and returns a view whose bytes are known to lie
 * inside the binary chunk; floatValues() and indices() then copy from it. Running totals of
 * vertices and indices are kept in the builder across all meshes and are tested before the
 * matching arrays are allocated.
 */
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/glb/GLBFormat.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBReasons.h"
#include "platform/glb/GLBSceneBuilder.h"

namespace qv {

namespace {

constexpr std::int64_t kFloat = 5126;
constexpr std::int64_t kPositionTypes[] = {kFloat};
// Unsigned integers of one, two and four bytes, the index widths that indices() can assemble.
constexpr std::int64_t kIndexTypes[] = {5121, 5123, 5125};

// Bytes per component, or 0 for a code the reader does not know.
std::int64_t componentSize(std::int64_t code) {
    switch (code) {
        case 5120:
        case 5121:
            return 1;
        case 5122:
        case 5123:
            return 2;
        case 5125:
        case 5126:
            return 4;
        default:
            return 0;
    }
}

// Other types give 0. accessorView() is called here only with these three names and first requires
// the accessor's type to match, so it doesn't multiply by that 0.
std::int64_t componentsPer(std::string_view type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    return 0;
}

// Bytes from the first element's start to the end of the last element's first
// `componentBytes` · components; bounded by the count and stride limits.
std::int64_t spanOf(const AccessorView& view, std::int64_t componentBytes) {
    // The last element needs only its own bytes, not a full stride. Three VEC3 floats with stride
    // 16 span 16 · 2 + 4 · 3 = 44 bytes, not 48. Needs an element count of at least 1, which
    // accessorView() ensures.
    return view.elementStride * (view.elementCount - 1) + componentBytes * view.componentCount;
}

}  // namespace

// Resolves a buffer view to its bytes in the GLB's binary chunk. Only buffer 0 without a URI can
// refer to that chunk, so anything else is refused.
ByteRegion GLBSceneBuilder::region(std::int64_t bufferViewIndex) const {
    if (!inRange(bufferViewIndex, sizeOf(document_.bufferViews)))
        throw GLBLoadError(glb::reason::noSuchBufferView);
    const GLTFBufferView& view = (*document_.bufferViews)[bufferViewIndex];
    if (!inRange(view.buffer, sizeOf(document_.buffers)))
        throw GLBLoadError(glb::reason::noSuchBuffer);
    const GLTFBuffer& buffer = (*document_.buffers)[view.buffer];
    if (buffer.uri) throw GLBLoadError(glb::reason::bufferURI);
    if (view.buffer != 0 || !binaryBuffer_) throw GLBLoadError(glb::reason::notBinaryChunk);
    // The buffer may be shorter than the chunk, since the chunk is padded to its alignment. Views
    // are then held to the buffer's declared length, so they can't reach into the padding.
    if (buffer.byteLength < 0 || buffer.byteLength > binaryBuffer_->byteCount())
        throw GLBLoadError(glb::reason::bufferPastEnd);
    // All three numbers come from the file: the test is written so it cannot overflow.
    const std::int64_t offset = view.byteOffset.value_or(0);
    const std::int64_t length = view.byteLength;
    // In a buffer of 100 bytes, offset 90 with length 20 fails because 20 is more than the 10
    // bytes left. Testing the offset first keeps that subtraction from going negative.
    if (offset < 0 || length < 0 || offset > buffer.byteLength ||
        length > buffer.byteLength - offset)
        throw GLBLoadError(glb::reason::bufferViewPastEnd);
    // The view's offset counts from the start of the chunk, while the region counts from the start
    // of the storage, so the chunk's own start is added.
    return ByteRegion(binaryBuffer_->storage(), binaryBuffer_->startOffset() + offset, length);
}

// The gate for all vertex and index data. The view it returns has at least one element, a known
// component size, a stride no smaller than an element, and a last element that ends inside the
// buffer view. The readers below depend on this, so any new kind of accessor should come through
// here too.
AccessorView GLBSceneBuilder::accessorView(
    std::int64_t accessorIndex, std::string_view accessorType,
    std::span<const std::int64_t> allowedComponentTypes) const {
    if (!inRange(accessorIndex, sizeOf(document_.accessors)))
        throw GLBLoadError(glb::reason::noSuchAccessor);
    const GLTFAccessor& accessor = (*document_.accessors)[accessorIndex];
    if (accessor.sparse) throw GLBLoadError(glb::reason::sparse);
    if (accessor.normalized.value_or(false)) throw GLBLoadError(glb::reason::normalized);
    if (accessor.type != accessorType)
        throw GLBLoadError(glb::reason::accessorType(accessor.type, std::string(accessorType)));
    const std::int64_t size = componentSize(accessor.componentType);
    bool allowed = false;
    // The allowed list depends on the use: 5123 is accepted for indices but refused for positions.
    for (std::int64_t code : allowedComponentTypes) allowed |= code == accessor.componentType;
    if (!allowed || size == 0)
        throw GLBLoadError(glb::reason::componentType(accessor.componentType));
    const std::int64_t components = componentsPer(accessor.type);
    if (accessor.count < 1 || accessor.count > glb::kMaxAccessorCount)
        throw GLBLoadError(glb::reason::accessorCount);
    if (!accessor.bufferView) throw GLBLoadError(glb::reason::noBufferView);
    ByteRegion view = region(*accessor.bufferView);

    const std::int64_t elementSize = size * components;
    const auto& viewRecord = (*document_.bufferViews)[*accessor.bufferView];
    // Without a stride the elements are packed tightly, so a VEC3 of floats steps by 4 · 3 = 12
    // bytes. A smaller stride would make elements overlap and is refused.
    const std::int64_t stride = viewRecord.byteStride.value_or(elementSize);
    if (stride < elementSize || stride > glb::kMaxStride)
        throw GLBLoadError(glb::reason::badStride);
    const std::int64_t first = accessor.byteOffset.value_or(0);
    // A start equal to the view's size passes here but fails the span test below, since even one
    // element needs a byte.
    if (first < 0 || first > view.byteCount())
        throw GLBLoadError(glb::reason::accessorStartsOutside);
    // Bounded by the count and stride limits, so this product cannot overflow.
    const std::int64_t span = stride * (accessor.count - 1) + elementSize;
    // With 100 bytes in the view, a start of 4 and stride 12, eight packed VEC3 floats span 12 · 7
    // + 12 = 96 and just fit in the 96 bytes left; a ninth would need 108.
    if (span > view.byteCount() - first) throw GLBLoadError(glb::reason::accessorPastEnd);
    return AccessorView{std::move(view),        first,     stride, accessor.count,
                        accessor.componentType, components};
}

// Gathers elements that may be spread out by a stride into one packed array. It assumes four-byte
// float components, so callers must have asked accessorView() for kPositionTypes.
std::vector<float> GLBSceneBuilder::floatValues(const AccessorView& view) {
    const std::size_t components = static_cast<std::size_t>(view.componentCount);
    const std::size_t count = static_cast<std::size_t>(view.elementCount);
    // One test covers every read: the view's invariant says it always passes.
    if (!view.bufferRegion.contains(view.firstElementOffset, spanOf(view, 4)))
        throw GLBLoadError(glb::reason::readPastEnd);
    std::vector<float> out(count * components);
    const std::uint8_t* base = view.bufferRegion.bytes() + view.firstElementOffset;
    // Copied with memcpy because the file's bytes need not be aligned for float.
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(&out[i * components], base + i * view.elementStride, 4 * components);
    // GLB data is little-endian, so a big-endian machine has to reverse the bytes of each value
    // after copying.
    if constexpr (std::endian::native == std::endian::big) {
        for (float& f : out) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            bits = __builtin_bswap32(bits);
            std::memcpy(&f, &bits, 4);
        }
    }
    return out;
}

// Returns three indices for each triangle, every one below vertexCount, widened to 32 bits
// whatever width the file uses.
std::vector<std::uint32_t> GLBSceneBuilder::indices(const GLTFPrimitive& primitive,
                                                    std::int64_t vertexCount) {
    std::vector<std::uint32_t> out;
    if (primitive.indices) {
        const AccessorView view = accessorView(*primitive.indices, "SCALAR", kIndexTypes);
        // Compared with what is left of the limit, not by adding first, so the total can't pass
        // the limit or overflow.
        if (view.elementCount > glb::kMaxIndices - totalIndexCount_)
            throw GLBLoadError(glb::reason::tooManyIndices);
        totalIndexCount_ += view.elementCount;
        const std::int64_t width = componentSize(view.componentType);
        if (!view.bufferRegion.contains(view.firstElementOffset, spanOf(view, width)))
            throw GLBLoadError(glb::reason::readPastEnd);
        out.resize(static_cast<std::size_t>(view.elementCount));
        const std::uint8_t* p = view.bufferRegion.bytes() + view.firstElementOffset;
        for (std::size_t i = 0; i < out.size(); ++i, p += view.elementStride) {
            // Little-endian, byte by byte: no alignment is assumed.
            std::uint32_t value = p[0];
            // The bytes 0x34, 0x12 become 0x34 | 0x12 << 8 = 0x1234, that is 4660. The casts come
            // before the shifts because a byte promoted to int would overflow into the sign bit
            // when shifted by 24.
            if (width > 1) value |= static_cast<std::uint32_t>(p[1]) << 8;
            if (width > 2)
                value |= static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3])
                                                                      << 24;
            // With 4 vertices the largest index accepted is 3. smoothNormals() and the finished
            // geometry look vertices up by these values.
            if (value >= static_cast<std::uint64_t>(vertexCount))
                throw GLBLoadError(glb::reason::indexPastVertices);
            out[i] = value;
        }
    } else {
        // Without indices the vertices are taken in order, 0, 1, 2 and so on. The generated list
        // counts towards the index limit like one read from the file.
        if (vertexCount > glb::kMaxIndices - totalIndexCount_)
            throw GLBLoadError(glb::reason::tooManyIndices);
        totalIndexCount_ += vertexCount;
        out.resize(static_cast<std::size_t>(vertexCount));
        for (std::int64_t i = 0; i < vertexCount; ++i) out[i] = static_cast<std::uint32_t>(i);
    }
    // Applies to both branches: four vertices without indices are refused just like four indices,
    // since the last triangle would be incomplete.
    if (out.empty() || out.size() % 3 != 0) throw GLBLoadError(glb::reason::indexCount);
    return out;
}

// Gives each vertex the normalised sum of the normals of the triangles around it. The cross
// product's length is twice the triangle's area and is not normalised before summing, so large
// triangles weigh more than small ones.
std::vector<float> GLBSceneBuilder::smoothNormals(std::span<const float> positions,
                                                  std::span<const std::uint32_t> triangleIndices) {
    const std::size_t vertexCount = positions.size() / 3;
    // Summed in double: float cross products of large finite coordinates can
    // overflow to infinities, which would make NaN normals.
    std::vector<double> sums(vertexCount * 3, 0.0);
    const auto at = [&](std::uint32_t v, int c) {
        return static_cast<double>(positions[3 * v + c]);
    };
    for (std::size_t t = 0; t + 2 < triangleIndices.size(); t += 3) {
        const std::uint32_t a = triangleIndices[t], b = triangleIndices[t + 1],
                            c = triangleIndices[t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        const double ux = at(b, 0) - at(a, 0), uy = at(b, 1) - at(a, 1), uz = at(b, 2) - at(a, 2);
        const double vx = at(c, 0) - at(a, 0), vy = at(c, 1) - at(a, 1), vz = at(c, 2) - at(a, 2);
        // The cross product of edges ab and ac, so the winding decides the side: a = (0,0,0), b =
        // (2,0,0), c = (0,1,0) give (0, 0, 2), which normalises to (0, 0, 1).
        const double fx = uy * vz - uz * vy, fy = uz * vx - ux * vz, fz = ux * vy - uy * vx;
        for (std::uint32_t v : {a, b, c}) {
            sums[3 * v] += fx;
            sums[3 * v + 1] += fy;
            sums[3 * v + 2] += fz;
        }
    }
    std::vector<float> normals(vertexCount * 3);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const double x = sums[3 * v], y = sums[3 * v + 1], z = sums[3 * v + 2];
        const double len2 = x * x + y * y + z * z;
        // A sum of zero has no direction: the vertex is in no triangle, its triangles have no
        // area, or their normals cancel out. Dividing would give NaN, so such a vertex gets the
        // unit normal (0, 1, 0).
        if (len2 > 0 && std::isfinite(len2)) {
            const double len = std::sqrt(len2);
            normals[3 * v] = static_cast<float>(x / len);
            normals[3 * v + 1] = static_cast<float>(y / len);
            normals[3 * v + 2] = static_cast<float>(z / len);
        } else {
            normals[3 * v] = 0;
            normals[3 * v + 1] = 1;
            normals[3 * v + 2] = 0;
        }
    }
    return normals;
}

// Nodes that use the same mesh share its geometries, and its vertices and indices count towards
// the limits once. The list is stored only when every primitive has been built, so a refused mesh
// leaves no entry.
const std::vector<std::shared_ptr<scene::Geometry>>& GLBSceneBuilder::geometries(
    std::int64_t meshIndex) {
    if (auto it = geometriesByMeshIndex_.find(meshIndex); it != geometriesByMeshIndex_.end())
        return it->second;
    if (!inRange(meshIndex, sizeOf(document_.meshes))) throw GLBLoadError(glb::reason::noSuchMesh);
    std::vector<std::shared_ptr<scene::Geometry>> list;
    for (const GLTFPrimitive& primitive : (*document_.meshes)[meshIndex].primitives)
        list.push_back(buildPrimitive(primitive));
    return geometriesByMeshIndex_.emplace(meshIndex, std::move(list)).first->second;
}

// Reads positions first, because their count is the one that normals, texture coordinates and
// indices are checked against.
std::shared_ptr<scene::Geometry> GLBSceneBuilder::buildPrimitive(const GLTFPrimitive& primitive) {
    if (primitive.extensions && primitive.extensions->count("KHR_draco_mesh_compression"))
        throw GLBLoadError(glb::reason::draco);
    // A primitive without a mode is a triangle list by the glTF default, which is also what mode 4
    // says.
    if (primitive.mode && *primitive.mode != 4) throw GLBLoadError(glb::reason::notTriangles);
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) throw GLBLoadError(glb::reason::noPosition);

    const AccessorView positionView = accessorView(position->second, "VEC3", kPositionTypes);
    const std::int64_t vertexCount = positionView.elementCount;
    if (vertexCount > glb::kMaxVertices - totalVertexCount_)
        throw GLBLoadError(glb::reason::tooManyVertices);
    totalVertexCount_ += vertexCount;
    std::vector<float> positions = floatValues(positionView);
    // One NaN or infinity would spread into the computed normals of every vertex that shares a
    // triangle with it.
    for (float v : positions)
        if (!std::isfinite(v)) throw GLBLoadError(glb::reason::positionNotFinite);

    std::optional<std::vector<float>> normals;
    if (const auto it = primitive.attributes.find("NORMAL"); it != primitive.attributes.end()) {
        const AccessorView view = accessorView(it->second, "VEC3", kPositionTypes);
        if (view.elementCount != vertexCount) throw GLBLoadError(glb::reason::normalCount);
        normals = floatValues(view);
    }
    std::optional<std::vector<float>> texcoords;
    if (const auto it = primitive.attributes.find("TEXCOORD_0"); it != primitive.attributes.end()) {
        const AccessorView view = accessorView(it->second, "VEC2", kPositionTypes);
        if (view.elementCount != vertexCount) throw GLBLoadError(glb::reason::texcoordCount);
        texcoords = floatValues(view);
    }
    std::vector<std::uint32_t> triangles = indices(primitive, vertexCount);
    // Has to follow indices(), whose triangles it needs, and come before positions and triangles
    // are moved into the geometry below.
    if (!normals) normals = smoothNormals(positions, triangles);

    std::vector<scene::GeometrySource> sources;
    sources.push_back({scene::Semantic::vertex, 3, std::move(positions)});
    sources.push_back({scene::Semantic::normal, 3, std::move(*normals)});
    if (texcoords) sources.push_back({scene::Semantic::texcoord, 2, std::move(*texcoords)});
    std::vector<scene::GeometryElement> elements;
    elements.push_back({std::move(triangles)});
    auto geometry = scene::Geometry::custom(std::move(sources), std::move(elements));
    // One element, so one material; the two lists correspond by position.
    geometry->setMaterials({material(primitive.material)});
    return geometry;
}

}  // namespace qv

/*
 * Builds small GLB models in memory, turns them into scene trees and compares the meshes, totals
 * or refusal sentences with exact expectations. A case usually starts from a model of one
 * triangle, edits its JSON or its binary bytes, and passes it to build for the result or to
 * failure for the reason. The model's doc and bin are separate, so an edit that adds vertex data
 * by hand has to raise the lengths and counts in the JSON too. Stored data must come back exactly,
 * while the area-weighted normal is compared with a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/platform/glb/GLBTestSupport.h"

namespace qv {
namespace {

using test::build;
using test::Bytes;
using test::failure;
using test::Json;
using test::ModelWriter;

// Copies the raw bytes, 4 per float, in the host's byte order. GLB data are little-endian, so the
// result fits the format on a little-endian host. NaN and infinity pass through unchanged, which
// the cases with non-finite positions rely on.
Bytes floatBytes(const std::vector<float>& values) {
    Bytes b(values.size() * 4);
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// One node showing mesh 0.
void showMesh(ModelWriter& m) {
    // The mesh index is fixed, so the mesh to show must be the first one. No default scene is
    // named, so the reader takes the first scene, and its single root becomes the node that meshOf
    // looks at.
    m.doc["nodes"] = {{{"mesh", 0}}};
    m.doc["scenes"] = {{{"nodes", {0}}}};
}

// A model of one triangle whose primitive and accessors a case may change.
ModelWriter triangle() {
    // The result has 36 bytes of data (3 vertices of 3 floats) and one accessor, number 0, for the
    // positions. The refusal cases count on this: accessor 1 is the first that does not exist, and
    // an accessor added later becomes number 1.
    ModelWriter m;
    m.addTriangleMesh();
    showMesh(m);
    return m;
}

// Nothing is tested on the way, so the first root must show a mesh of exactly one primitive; with
// two, the geometry would sit on child nodes instead. The reference points into the tree that b
// holds, so a temporary from build may be used only within the same expression.
const scene::Mesh& meshOf(const test::Built& b) {
    return *b.root->childNodes()[0]->geometry()->as<scene::Mesh>();
}

// Returns a reference into the model, so writing through it edits the document. Indexing a missing
// key inserts it, which lets a case add an attribute or an extension by plain assignment.
Json& primitive(ModelWriter& m) {
    return m.doc["meshes"][0]["primitives"][0];
}
Json& accessor(ModelWriter& m, int i = 0) {
    return m.doc["accessors"][i];
}

TEST(GLBMesh, BuildsPositionsNormalsTexcoordsAndWidenedIndices) {
    // The three component types are glTF's unsigned 8, 16 and 32-bit integers. The same indices
    // must come out as 32-bit values whichever width stored them.
    for (int type : {5121, 5123, 5125}) {
        ModelWriter m;
        // Vertex 3 at (5, 5, 5) is used by no index, yet it has to be kept: its x is float 3 * 3 =
        // 9 of the position data, and the vertex total is 4.
        const int pos = m.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, "VEC3");
        const int uv = m.addFloats({0, 0, 1, 0, 0, 1, 2, -1}, "VEC2");
        const int idx = m.addIndices({0, 1, 2, 2, 1, 0}, type);
        // Accessor 99 does not exist. The model still builds, because JOINTS_0 is not looked up; a
        // POSITION with such an index would be refused.
        m.append("meshes",
                 {{"primitives",
                   {{{"attributes", {{"POSITION", pos}, {"TEXCOORD_0", uv}, {"JOINTS_0", 99}}},
                     {"indices", idx},
                     {"mode", 4}}}}});
        showMesh(m);
        const auto b = build(m);
        const scene::Mesh& mesh = meshOf(b);
        // Three sources from two usable attributes: normals are computed when the primitive stores
        // none, and they sit between the positions and the texture coordinates. The size is
        // asserted because the lines below index into the vector.
        ASSERT_EQ(mesh.sources.size(), 3u) << type;
        EXPECT_EQ(mesh.sources[0].semantic, scene::Semantic::vertex);
        EXPECT_EQ(mesh.sources[0].data[9], 5.0f);
        EXPECT_EQ(mesh.sources[1].semantic, scene::Semantic::normal);
        EXPECT_EQ(mesh.sources[2].semantic, scene::Semantic::texcoord);
        EXPECT_EQ(mesh.sources[2].componentCount, 2);
        // Texture coordinates exactly as stored, no flip.
        EXPECT_EQ(mesh.sources[2].data, (std::vector<float>{0, 0, 1, 0, 0, 1, 2, -1}));
        ASSERT_EQ(mesh.elements.size(), 1u);
        EXPECT_EQ(mesh.elements[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0}));
        EXPECT_EQ(b.vertices, 4);
        EXPECT_EQ(b.indices, 6);
        // The primitive names no material, and the geometry still gets one.
        EXPECT_EQ(b.root->childNodes()[0]->geometry()->materials().size(), 1u);
    }
}

TEST(GLBMesh, SmoothNormalsWeighFacesByAreaAndFallBackToUp) {
    // The triangle faces +z; vertex 3 belongs to no triangle.
    ModelWriter m;
    const int pos = m.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0, 9, 9, 9}, "VEC3");
    const int idx = m.addIndices({0, 1, 2});
    m.append("meshes", {{"primitives", {{{"attributes", {{"POSITION", pos}}}, {"indices", idx}}}}});
    showMesh(m);
    const auto b = build(m);
    EXPECT_EQ(meshOf(b).sources.size(), 2u);
    // Vertices 0 to 2 take the face normal (0, 0, 1). Vertex 3 has no face to sum, so there is
    // nothing to normalize and it gets (0, 1, 0).
    EXPECT_EQ(meshOf(b).sources[1].data, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0}));

    // Two triangles share vertex 0: a large one facing +z and a small one facing +x.
    const auto n = GLBSceneBuilder::smoothNormals(
        std::vector<float>{0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 1, 0},
        std::vector<std::uint32_t>{0, 1, 2, 0, 3, 4});
    // The cross products of the two faces are (0, 0, 16) and (-1, 0, 0), each as long as twice its
    // triangle's area. Added without normalizing first, they give (-1, 0, 16) at vertex 0, of
    // length sqrt(257), about 16.03. Weighing both faces equally would make x and z the same size
    // instead.
    const float len = std::sqrt(16.0f * 16.0f + 1.0f);
    EXPECT_NEAR(n[0], -1 / len, 1e-6);
    EXPECT_NEAR(n[2], 16 / len, 1e-6);
    // Huge but finite coordinates do not overflow into NaN normals.
    const auto big = GLBSceneBuilder::smoothNormals(
        std::vector<float>{0, 0, 0, 3e38f, 0, 0, 0, 3e38f, 0}, std::vector<std::uint32_t>{0, 1, 2});
    // The cross product here is about 9e76, past the largest float of about 3.4e38 but well inside
    // a double. In single precision it would become infinity, and dividing infinity by its own
    // length gives NaN.
    EXPECT_EQ(big, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    // Stored normals are used as they are.
    ModelWriter s = triangle();
    // Neither the normal of length 2 nor the zero vector is normalized or replaced, so the
    // fallback to up applies to computed normals alone.
    primitive(s)["attributes"]["NORMAL"] = s.addFloats({0, 0, 2, 0, 0, 0, 1, 0, 0}, "VEC3");
    EXPECT_EQ(meshOf(build(s)).sources[1].data, (std::vector<float>{0, 0, 2, 0, 0, 0, 1, 0, 0}));
}

TEST(GLBMesh, RefusesPrimitivesAndAccessorsItCannotBuild) {
    // One edit of the triangle model and the exact sentence it must lead to. An empty reason means
    // that the edited model builds, which marks the accepted side of a rule beside its refused
    // cases.
    struct Case {
        const char* what;
        std::function<void(ModelWriter&)> change;
        std::string reason;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Several entries pin the edges of a range. With 36 bytes of 12-byte elements, a stride of 8
    // is shorter than one element, an offset of 36 still counts as starting in the view but leaves
    // nothing to read, and an offset of 40 starts outside it. A count of 4 would need 48 bytes.
    const std::vector<Case> cases = {
        {"draco",
         [](ModelWriter& m) {
             primitive(m)["extensions"] = {{"KHR_draco_mesh_compression", 0}};
         },
         "A primitive uses KHR_draco_mesh_compression, which is not supported."},
        {"other extension",
         [](ModelWriter& m) {
             // An extension the reader does not know is ignored when a primitive merely carries
             // it.
             primitive(m)["extensions"] = {{"X", 0}};
         },
         ""},
        {"points", [](ModelWriter& m) { primitive(m)["mode"] = 0; },
         "A primitive is not made of triangles."},
        {"strip", [](ModelWriter& m) { primitive(m)["mode"] = 5; },
         "A primitive is not made of triangles."},
        {"no position",
         [](ModelWriter& m) {
             // Replaces the whole attribute object. NORMAL points at an existing accessor, so the
             // absence of POSITION is what gets reported.
             primitive(m)["attributes"] = {{"NORMAL", 0}};
         },
         "A primitive has no POSITION."},
        {"accessor past the list",
         [](ModelWriter& m) { primitive(m)["attributes"]["POSITION"] = 1; },
         "An accessor index does not exist."},
        {"negative accessor", [](ModelWriter& m) { primitive(m)["attributes"]["POSITION"] = -1; },
         "An accessor index does not exist."},
        {"sparse", [](ModelWriter& m) { accessor(m)["sparse"] = 0; },
         "A sparse accessor is not supported."},
        {"normalized", [](ModelWriter& m) { accessor(m)["normalized"] = true; },
         "A normalized accessor is not supported."},
        {"not normalized", [](ModelWriter& m) { accessor(m)["normalized"] = false; }, ""},
        {"VEC4", [](ModelWriter& m) { accessor(m)["type"] = "VEC4"; },
         "An accessor is VEC4, where VEC3 is needed."},
        {"16-bit positions", [](ModelWriter& m) { accessor(m)["componentType"] = 5123; },
         "An accessor's component type 5123 is not supported there."},
        {"count 0", [](ModelWriter& m) { accessor(m)["count"] = 0; },
         "An accessor's count is outside 1 to 9000000."},
        {"count 9000001", [](ModelWriter& m) { accessor(m)["count"] = 9000001; },
         "An accessor's count is outside 1 to 9000000."},
        {"count huge",
         [](ModelWriter& m) { accessor(m)["count"] = std::numeric_limits<std::int64_t>::max(); },
         "An accessor's count is outside 1 to 9000000."},
        {"no view", [](ModelWriter& m) { accessor(m).erase("bufferView"); },
         "An accessor has no buffer view."},
        {"stride 8", [](ModelWriter& m) { m.doc["bufferViews"][0]["byteStride"] = 8; },
         "A buffer view's byte stride is not usable."},
        {"stride 1028", [](ModelWriter& m) { m.doc["bufferViews"][0]["byteStride"] = 1028; },
         "A buffer view's byte stride is not usable."},
        {"stride 12", [](ModelWriter& m) { m.doc["bufferViews"][0]["byteStride"] = 12; }, ""},
        {"offset negative", [](ModelWriter& m) { accessor(m)["byteOffset"] = -4; },
         "An accessor starts outside its buffer view."},
        {"offset past view", [](ModelWriter& m) { accessor(m)["byteOffset"] = 40; },
         "An accessor starts outside its buffer view."},
        {"offset at view end", [](ModelWriter& m) { accessor(m)["byteOffset"] = 36; },
         "An accessor reads past the end of its buffer view."},
        {"offset huge",
         [](ModelWriter& m) {
             // Adding an element's 12 bytes to this value would overflow 64 bits, so the offset
             // has to be compared with the view's length before any sum is formed.
             accessor(m)["byteOffset"] = std::numeric_limits<std::int64_t>::max();
         },
         "An accessor starts outside its buffer view."},
        {"count past view", [](ModelWriter& m) { accessor(m)["count"] = 4; },
         "An accessor reads past the end of its buffer view."},
        {"view past the list", [](ModelWriter& m) { accessor(m)["bufferView"] = 3; },
         "A buffer view index does not exist."},
        {"buffer past the list", [](ModelWriter& m) { m.doc["bufferViews"][0]["buffer"] = 1; },
         "A buffer index does not exist."},
        {"negative buffer", [](ModelWriter& m) { m.doc["bufferViews"][0]["buffer"] = -1; },
         "A buffer index does not exist."},
        {"buffer 1",
         [](ModelWriter& m) {
             // Both buffers are well formed and the view fits in either. Still, buffer 1 cannot
             // stand for the GLB's binary chunk, and its reason differs from that of an index past
             // the list.
             m.doc["buffers"] = {{{"byteLength", 36}}, {{"byteLength", 36}}};
             m.doc["bufferViews"][0]["buffer"] = 1;
         },
         "A buffer is not the GLB's binary chunk."},
        {"buffer 1 with URI",
         [](ModelWriter& m) {
             // Breaks two rules at once: the URI is reported ahead of the buffer's position.
             m.doc["buffers"] = {{{"byteLength", 36}}, {{"byteLength", 36}, {"uri", "b.bin"}}};
             m.doc["bufferViews"][0]["buffer"] = 1;
         },
         "A buffer has a URI, and only the GLB's own binary chunk is read."},
        {"buffer with URI",
         [](ModelWriter& m) {
             m.doc["buffers"] = {{{"byteLength", 36}, {"uri", "data:,"}}};
         },
         "A buffer has a URI, and only the GLB's own binary chunk is read."},
        {"buffer longer than chunk",
         [](ModelWriter& m) {
             m.doc["buffers"] = {{{"byteLength", 37}}};
         },
         "The buffer reaches past the end of its data."},
        {"buffer negative",
         [](ModelWriter& m) {
             m.doc["buffers"] = {{{"byteLength", -1}}};
         },
         "The buffer reaches past the end of its data."},
        {"view past buffer",
         [](ModelWriter& m) {
             // The chunk still has 36 bytes and the view fits it, so views are measured against
             // the buffer's declared length and not against the chunk.
             m.doc["buffers"] = {{{"byteLength", 35}}};
         },
         "A buffer view reaches past the end of its data."},
        {"view offset negative", [](ModelWriter& m) { m.doc["bufferViews"][0]["byteOffset"] = -1; },
         "A buffer view reaches past the end of its data."},
        {"view length negative", [](ModelWriter& m) { m.doc["bufferViews"][0]["byteLength"] = -1; },
         "A buffer view reaches past the end of its data."},
        {"view offset huge",
         [](ModelWriter& m) {
             m.doc["bufferViews"][0]["byteOffset"] = std::numeric_limits<std::int64_t>::max();
         },
         "A buffer view reaches past the end of its data."},
        {"view length huge",
         [](ModelWriter& m) {
             // The offset of 4 matters: 4 plus the largest 64-bit integer overflows, and a
             // wrapped, negative end would look smaller than the buffer. Comparing the length with
             // what is left after the offset, here 36 - 4 = 32, avoids the sum.
             m.doc["bufferViews"][0]["byteOffset"] = 4;
             m.doc["bufferViews"][0]["byteLength"] = std::numeric_limits<std::int64_t>::max();
         },
         "A buffer view reaches past the end of its data."},
        {"infinite position",
         [inf](ModelWriter& m) {
             // Nine floats again, so the lengths in the JSON still fit and the value test is
             // reached. The infinity is the y of vertex 2.
             m.bin = floatBytes({0, 0, 0, 1, 0, 0, 0, inf, 0});
         },
         "A position is not a finite number."},
        {"NaN position",
         [nan](ModelWriter& m) {
             m.bin = floatBytes({nan, 0, 0, 1, 0, 0, 0, 1, 0});
         },
         "A position is not a finite number."},
        {"normal count",
         [](ModelWriter& m) {
             primitive(m)["attributes"]["NORMAL"] = m.addFloats({0, 0, 1}, "VEC3");
         },
         "NORMAL and POSITION hold different numbers of vertices."},
        {"normal type",
         [](ModelWriter& m) {
             // The type is refused ahead of the count, which could not match three vertices
             // either.
             primitive(m)["attributes"]["NORMAL"] = m.addFloats({0, 0, 1}, "VEC2");
         },
         "An accessor is VEC2, where VEC3 is needed."},
        {"texcoord count",
         [](ModelWriter& m) {
             primitive(m)["attributes"]["TEXCOORD_0"] = m.addFloats({0, 0}, "VEC2");
         },
         "TEXCOORD_0 and POSITION hold different numbers of vertices."},
        {"texcoord type",
         [](ModelWriter& m) {
             // Nine floats make three VEC3 elements, so the count agrees with the positions and
             // the type alone is wrong.
             primitive(m)["attributes"]["TEXCOORD_0"] =
                 m.addFloats({0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC3");
         },
         "An accessor is VEC3, where VEC2 is needed."},
        {"index type 5124",
         [](ModelWriter& m) {
             // Appends the indices as accessor 1, then relabels their component type. 5124 is a
             // signed 32-bit integer, which glTF does not allow for indices.
             primitive(m)["indices"] = m.addIndices({0, 1, 2});
             m.doc["accessors"][1]["componentType"] = 5124;
         },
         "An accessor's component type 5124 is not supported there."},
        {"float indices",
         [](ModelWriter& m) {
             primitive(m)["indices"] = m.addIndices({0, 1, 2});
             // Float is the type that positions need, so the accepted component types depend on
             // what the accessor is used for.
             m.doc["accessors"][1]["componentType"] = 5126;
         },
         "An accessor's component type 5126 is not supported there."},
        {"index too large",
         [](ModelWriter& m) {
             // With 3 vertices the highest usable index is 2, so 3 is the first that fails.
             primitive(m)["indices"] = m.addIndices({0, 1, 3}, 5123);
         },
         "An index points past the vertices."},
        {"index huge",
         [](ModelWriter& m) {
             // Read as a signed 32-bit number this would be -1 and slip under an upper bound, so
             // the comparison has to be unsigned or wider.
             primitive(m)["indices"] = m.addIndices({0, 1, 0xFFFFFFFF});
         },
         "An index points past the vertices."},
        {"four indices",
         [](ModelWriter& m) {
             primitive(m)["indices"] = m.addIndices({0, 1, 2, 0}, 5121);
         },
         "A primitive's index count is not a multiple of 3."},
        {"four vertices",
         [](ModelWriter& m) {
             // Without indices the vertices are taken in order, three to a triangle, so their
             // count has to be a multiple of 3. Data, view and buffer grow together to 4 * 12 = 48
             // bytes; leaving either length behind would bring a range refusal instead.
             m.bin = floatBytes({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
             m.doc["bufferViews"][0]["byteLength"] = 48;
             m.doc["buffers"] = {{{"byteLength", 48}}};
             accessor(m)["count"] = 4;
         },
         "A primitive's index count is not a multiple of 3."},
        {"mode absent", [](ModelWriter& m) { primitive(m).erase("mode"); }, ""},
    };
    for (const Case& c : cases) {
        // A fresh model for each case keeps one edit from leaking into the next.
        ModelWriter m = triangle();
        c.change(m);
        EXPECT_EQ(failure(m), c.reason) << c.what;
    }
}

TEST(GLBMesh, ABufferMayBeShorterThanItsChunkButViewsStayInsideTheBuffer) {
    // A buffer of 100 bytes in a chunk of 104.
    ModelWriter m = triangle();
    m.bin.resize(104);
    m.doc["buffers"] = {{{"byteLength", 100}}};
    EXPECT_EQ(failure(m), "");
    // 96 + 8 = 104 is inside the chunk but 4 bytes past the buffer's declared 100. The accessor's
    // 36 bytes no longer fit the 8-byte view either, but the view is tested first.
    m.doc["bufferViews"][0]["byteOffset"] = 96;
    m.doc["bufferViews"][0]["byteLength"] = 8;
    EXPECT_EQ(failure(m), "A buffer view reaches past the end of its data.");
}

TEST(GLBMesh, StridedAndUnalignedDataAreRead) {
    // Positions interleaved with a pad float at stride 16, starting at an odd offset.
    ModelWriter m;
    // Three bytes in front put the floats at offsets not divisible by 4, so the reader has to copy
    // their bytes instead of reading through a float pointer. Element v starts at 3 + 16 * v; the
    // last one covers bytes 35 to 46 of 51.
    Bytes data(3);
    const std::vector<float> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int v = 0; v < 3; ++v) {
        // The 77 would show up among the positions if the stride were ignored.
        const Bytes p = floatBytes({pos[3 * v], pos[3 * v + 1], pos[3 * v + 2], 77});
        data.insert(data.end(), p.begin(), p.end());
    }
    const int view = m.addView(data, 16);
    const int a = m.append("accessors", {{"bufferView", view},
                                         {"byteOffset", 3},
                                         {"componentType", 5126},
                                         {"count", 3},
                                         {"type", "VEC3"}});
    m.append("meshes", {{"primitives", {{{"attributes", {{"POSITION", a}}}}}}});
    showMesh(m);
    EXPECT_EQ(meshOf(build(m)).sources[0].data, pos);

    // The largest stride: the last element ends exactly at the view's end.
    ModelWriter w;
    // The last element needs its own 12 bytes and not a whole stride: 2 * 1024 + 12 = 2060. A rule
    // of count * stride would ask for 3072 and refuse this view.
    Bytes wide(1024 * 2 + 12, 0);
    const Bytes one = floatBytes({1, 0, 0});
    const Bytes two = floatBytes({0, 1, 0});
    std::copy(one.begin(), one.end(), wide.begin() + 1024);
    std::copy(two.begin(), two.end(), wide.begin() + 2048);
    const int v2 = w.addView(wide, 1024);
    const int a2 = w.append(
        "accessors", {{"bufferView", v2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}});
    w.append("meshes", {{"primitives", {{{"attributes", {{"POSITION", a2}}}}}}});
    showMesh(w);
    EXPECT_EQ(meshOf(build(w)).sources[0].data, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST(GLBMesh, NoBinaryChunkIsFineUntilDataAreNeeded) {
    ModelWriter m;
    m.doc["nodes"] = {{{"name", "empty"}}};
    EXPECT_EQ(failure(m), "");
    m = triangle();
    // Buffer 0 is still declared with its 36 bytes, but no chunk backs it. The reason names the
    // buffer and not a range, so the absent chunk is noticed before lengths are compared.
    m.bin.clear();
    m.doc["buffers"] = {{{"byteLength", 36}}};
    EXPECT_EQ(failure(m), "A buffer is not the GLB's binary chunk.");
}

// Positions of zeros that several accessors share, so large totals need little data.
ModelWriter sharedPositions(std::int64_t vertices, const std::vector<std::int64_t>& counts) {
    ModelWriter m;
    // Takes 12 bytes a vertex. The accessors read the same view from its start, so the primitives'
    // total can be a multiple of what the data hold. Positions of zero are finite and therefore
    // accepted.
    const int view = m.addView(Bytes(static_cast<std::size_t>(vertices) * 12, 0));
    Json prims = Json::array();
    for (std::int64_t count : counts) {
        const int a = m.append(
            "accessors",
            {{"bufferView", view}, {"componentType", 5126}, {"count", count}, {"type", "VEC3"}});
        prims.push_back({{"attributes", {{"POSITION", a}}}});
    }
    m.append("meshes", {{"primitives", prims}});
    showMesh(m);
    return m;
}

TEST(GLBMesh, VertexTotalIsLimitedAcrossPrimitives) {
    // Reaching 3,000,000 exactly is allowed, and one more triangle is refused. The shared view
    // counts again for each primitive that reads it. The counts are multiples of 3 because these
    // primitives have no indices.
    EXPECT_EQ(build(sharedPositions(1'500'000, {1'500'000, 1'500'000})).vertices, 3'000'000);
    EXPECT_EQ(failure(sharedPositions(1'500'000, {1'500'000, 1'500'000, 3})),
              "The GLB has more than 3000000 vertices.");
}

TEST(GLBMesh, IndexTotalIsLimitedAcrossPrimitives) {
    // 9,000,000 one-byte indices of a single triangle, then three more vertices.
    ModelWriter m;
    m.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // Index 1 repeated makes degenerate triangles, which are accepted. At one byte an index the
    // data take 9 MB, where 32-bit indices would take 36 MB.
    const int idx = m.addIndices(std::vector<std::uint32_t>(9'000'000, 1), 5121);
    m.append("meshes", {{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", idx}}}}});
    showMesh(m);
    EXPECT_EQ(build(m).indices, 9'000'000);
    // This primitive stores no indices, but its 3 vertices count as 3 indices, which makes
    // 9,000,003.
    m.doc["meshes"][0]["primitives"].push_back({{"attributes", {{"POSITION", 0}}}});
    EXPECT_EQ(failure(m), "The GLB has more than 9000000 indices.");
    m.doc["meshes"][0]["primitives"][1]["indices"] = m.addIndices({0, 1, 2});
    EXPECT_EQ(failure(m), "The GLB has more than 9000000 indices.");
}

}  // namespace
}  // namespace qv

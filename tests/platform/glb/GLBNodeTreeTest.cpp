/*
 * Checks how the nodes, scenes and transforms of a glTF document become a scene tree, and which
 * documents are refused. Most tests write the document as JSON, let doc add the asset record, and
 * pass the bytes to build or failure; the mesh test uses a ModelWriter instead, since it needs
 * vertex data. The built tree has an added root named "glTF root" above the glTF roots, so the
 * first of those is root->childNodes()[0]. Refusals are compared with the exact sentence, and an
 * empty one means that the document builds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/platform/glb/GLBTestSupport.h"

namespace qv {
namespace {

using test::build;
using test::failure;
using test::glbFromText;
using test::Json;
using test::ModelWriter;
using test::nameOf;

// Makes n empty objects with the array's count constructor. The material cases use it too, because
// an empty object also counts as a material.
Json nodes(int n) {
    return Json::array_t(static_cast<std::size_t>(n), Json::object());
}

// A document of `body` keys beside the asset record.
test::Bytes doc(const Json& body) {
    Json d = body;
    d["asset"] = {{"version", "2.0"}};
    return glbFromText(d.dump());
}

geo::Vec3d apply(const geo::Mat4d& m, geo::Vec3d p) {
    return m.transformPoint(p);
}

TEST(GLBNodeTree, DocumentWideCountsAreTestedAtTheirLimits) {
    // A scene without roots, so the cases with 100000 and 100001 nodes test the count in the
    // document without building a node.
    const Json scene = Json::array({{{"nodes", Json::array()}}});
    // Would be refused for its missing POSITION if it were built. No node shows these meshes, so
    // the count alone is tested, and it is summed over the meshes: 4000 + 96 = 4096 passes and
    // 4000 + 97 does not.
    const Json primitive = {{"attributes", Json::object()}};
    struct Case {
        const char* what;
        Json body;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"no list", Json::object(), "The GLB has no nodes."},
        {"empty list", {{"nodes", Json::array()}}, "The GLB has no nodes."},
        {"100000 nodes", {{"nodes", nodes(100000)}, {"scenes", scene}}, ""},
        {"100001 nodes",
         {{"nodes", nodes(100001)}, {"scenes", scene}},
         "The GLB has more than 100000 nodes."},
        {"256 materials", {{"nodes", nodes(1)}, {"materials", nodes(256)}}, ""},
        {"257 materials",
         {{"nodes", nodes(1)}, {"materials", nodes(257)}},
         "The GLB has more than 256 materials."},
        {"4096 primitives",
         {{"nodes", nodes(1)},
          {"meshes", Json::array({{{"primitives", Json::array_t(4000, primitive)}},
                                  {{"primitives", Json::array_t(96, primitive)}}})}},
         ""},
        {"4097 primitives",
         {{"nodes", nodes(1)},
          {"meshes", Json::array({{{"primitives", Json::array_t(4000, primitive)}},
                                  {{"primitives", Json::array_t(97, primitive)}}})}},
         "The GLB has more than 4096 primitives."},
        {"scene past the list",
         {{"nodes", nodes(1)}, {"scene", 1}, {"scenes", scene}},
         "The default scene does not exist."},
        {"negative scene",
         {{"nodes", nodes(1)}, {"scene", -1}, {"scenes", scene}},
         "The default scene does not exist."},
        {"scene without scenes",
         {{"nodes", nodes(1)}, {"scene", 0}},
         "The default scene does not exist."},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(doc(c.body)), c.reason) << c.what;
}

TEST(GLBNodeTree, WithoutScenesEveryNodeThatIsNoChildIsARoot) {
    // Node a holds b and b holds c, so nodes 1 and 2 are named as children, and a and d are left
    // as roots in document order.
    const auto b = build(doc({{"nodes", Json::array({{{"name", "a"}, {"children", {1}}},
                                                     {{"name", "b"}, {"children", {2}}},
                                                     {{"name", "c"}},
                                                     {{"name", "d"}}})}}));
    EXPECT_EQ(nameOf(*b.root), "glTF root");
    // Accepts an absent transform as well as the identity, which is what Mat4d{} holds.
    EXPECT_EQ(b.root->rawTransform().value_or(geo::Mat4d{}), geo::Mat4d{});
    ASSERT_EQ(b.root->childNodes().size(), 2u);
    EXPECT_EQ(nameOf(*b.root->childNodes()[0]), "a");
    EXPECT_EQ(nameOf(*b.root->childNodes()[1]), "d");
    EXPECT_EQ(nameOf(*b.root->childNodes()[0]->childNodes()[0]->childNodes()[0]), "c");
}

TEST(GLBNodeTree, TheDefaultSceneOrElseTheFirstChoosesTheRoots) {
    const Json named = Json::array({{{"name", "zero"}}, {{"name", "one"}}, Json::object()});
    // Scene 1 lists its nodes as 1, 0, and the tree keeps that order rather than the order of the
    // nodes array.
    auto b = build(doc({{"nodes", named},
                        {"scene", 1},
                        {"scenes", Json::array({{{"nodes", {0}}}, {{"nodes", {1, 0}}}})}}));
    ASSERT_EQ(b.root->childNodes().size(), 2u);
    EXPECT_EQ(nameOf(*b.root->childNodes()[0]), "one");
    EXPECT_EQ(nameOf(*b.root->childNodes()[1]), "zero");

    b = build(doc({{"nodes", named}, {"scenes", Json::array({{{"nodes", {2}}}, Json::object()})}}));
    ASSERT_EQ(b.root->childNodes().size(), 1u);
    // An unnamed node keeps no name at all, not an empty one.
    EXPECT_FALSE(b.root->childNodes()[0]->name());

    // A missing node list and an empty one mean the same: a root without children. The rule that
    // picks nodes that are no one's child applies when there are no scenes, not when the scene is
    // empty.
    for (const Json& scene : {Json::object(), Json{{"nodes", Json::array()}}}) {
        b = build(doc({{"nodes", named}, {"scenes", Json::array({scene})}}));
        EXPECT_EQ(nameOf(*b.root), "glTF root");
        EXPECT_TRUE(b.root->childNodes().empty());
    }
}

TEST(GLBNodeTree, RefusesGraphsThatAreNotTreesAndIndicesThatDoNotExist) {
    // roots becomes the node list of the document's single scene, from which the walk over nodes
    // starts.
    struct Case {
        const char* what;
        Json nodes;
        Json roots;
        std::string reason;
    };
    const std::string notTree =
        "A node is reached more than once, so the node graph is not a tree.";
    // One rule covers the first shapes: a node may be reached once, whether from the root list or
    // from a child list. In the shared case node 2 is reached under 0 and again under 1. In the
    // cycle 0 leads to 1 and back to 0, a walk that would not end without the test.
    const std::vector<Case> cases = {
        {"own child", Json::array({{{"children", {0}}}}), {0}, notTree},
        {"shared child",
         Json::array({{{"children", {2}}}, {{"children", {2}}}, Json::object()}),
         {0, 1},
         notTree},
        {"root twice", nodes(1), {0, 0}, notTree},
        {"cycle", Json::array({{{"children", {1}}}, {{"children", {0}}}}), {0}, notTree},
        {"root past the list", nodes(1), {1}, "A node index does not exist."},
        {"negative root", nodes(1), {-1}, "A node index does not exist."},
        {"child past the list",
         Json::array({{{"children", {5}}}}),
         {0},
         "A node index does not exist."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure(doc({{"nodes", c.nodes}, {"scenes", {{{"nodes", c.roots}}}}})), c.reason)
            << c.what;
    }
}

TEST(GLBNodeTree, NestingIsAllowedDownToDepth64) {
    // Node i has node i + 1 as its child, and the last has none. The first node is at depth 0, so
    // 65 nodes reach depth 64 and are accepted, while 66 reach depth 65. The added root is not
    // counted.
    const auto chain = [](int length) {
        Json list = Json::array();
        for (int i = 0; i < length; ++i)
            list.push_back(i + 1 < length ? Json{{"children", {i + 1}}} : Json::object());
        return doc({{"nodes", list}, {"scenes", {{{"nodes", {0}}}}}});
    };
    EXPECT_EQ(failure(chain(65)), "");
    EXPECT_EQ(failure(chain(66)), "The nodes are nested deeper than 64 levels.");
}

TEST(GLBNodeTree, NodesThatNoRootReachesAreNeverBuilt) {
    // Mesh 7, a matrix of one number and child 99 would each be refused if their nodes were
    // visited. Node 0 is the scene's only root and has no children, so they stay unread.
    const auto b = build(doc(
        {{"nodes",
          Json::array({{{"name", "kept"}}, {{"mesh", 7}, {"matrix", {1}}}, {{"children", {99}}}})},
         {"scenes", {{{"nodes", {0}}}}}}));
    EXPECT_EQ(b.root->childNodes().size(), 1u);
}

TEST(GLBNodeTree, TransformsAreTranslationRotationScaleOrTheRawMatrix) {
    // The square root of one half, rounded to 7 digits: (0, h, 0, h) is a quarter turn about y.
    const double h = 0.7071068;
    auto b = build(
        doc({{"nodes",
              Json::array({
                  {{"translation", {1, 2, 3}}, {"rotation", {0, h, 0, h}}, {"scale", {2, 2, 2}}},
                  {{"rotation", {0, 0, 0, 2}}},
                  {{"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}},
                   {"scale", {1}},
                   {"rotation", {0, 0, 0, 0}}},
                  {{"scale", {0, -1, 2}}},
              })}}));
    const auto& c = b.root->childNodes();
    ASSERT_EQ(c.size(), 4u);
    for (const auto& n : c) ASSERT_TRUE(n->rawTransform());
    // Scale comes first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), turns to
    // (0, 0, -2) and moves to (1, 2, 1). Translating first would give a different point.
    const geo::Vec3d p = apply(*c[0]->rawTransform(), {1, 0, 0});
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
    EXPECT_NEAR(p.z, 1, 1e-6);
    // The quaternion (0, 0, 0, 2) has length 2 and is normalized, so it gives the identity.
    EXPECT_EQ(*c[1]->rawTransform(), geo::Mat4d{});
    // The matrix wins over the other keys, whose one-number scale and zero rotation would be
    // refused if they were read. glTF stores matrices column by column, so items 12 to 14 are the
    // translation and land in column 3.
    const geo::Mat4d& m = *c[2]->rawTransform();
    EXPECT_EQ(m(0, 3), 4);
    EXPECT_EQ(m(1, 3), 5);
    EXPECT_EQ(m(2, 3), 6);
    EXPECT_EQ(apply(*c[3]->rawTransform(), {1, 1, 1}), (geo::Vec3d{0, -1, 2}));
}

TEST(GLBNodeTree, TransformValuesMustBeFiniteInSinglePrecision) {
    // 1e39 is a finite double but no float: narrowed it would become an infinity.
    struct Case {
        const char* key;
        Json value;
        std::string reason;
    };
    const std::string matrix = "A node matrix does not hold 16 finite numbers.";
    const std::string translation = "A node translation does not hold 3 finite numbers.";
    const std::string rotation = "A node rotation does not hold 4 finite numbers.";
    const std::string scale = "A node scale does not hold 3 finite numbers.";
    Json matrixBig = Json::array_t(16, 0.0);
    // Item 12 is the x translation. The list has the right length, so the values themselves have
    // to be tested too.
    matrixBig[12] = 1e39;
    // 3.5e38 lies just above the largest float, about 3.403e38. 1e-50 is below the smallest float
    // and narrows to 0, so a quaternion with nothing but that w counts as zero.
    const std::vector<Case> cases = {
        {"matrix", Json::array_t(15, 1.0), matrix},
        {"matrix", Json::array_t(17, 1.0), matrix},
        {"matrix", matrixBig, matrix},
        {"translation", {1, 2}, translation},
        {"translation", {0, -1e39, 0}, translation},
        {"rotation", {0, 0, 1}, rotation},
        {"rotation", {0, 0, 0, 1, 0}, rotation},
        {"rotation", {1e39, 0, 0, 1}, rotation},
        {"rotation", {0, 0, 0, 0}, "A node rotation is the zero quaternion."},
        {"rotation", {0, 0, 0, 1e-50}, "A node rotation is the zero quaternion."},
        {"scale", Json::array(), scale},
        {"scale", {1, 1, 3.5e38}, scale},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(doc({{"nodes", {{{c.key, c.value}}}}})), c.reason)
            << c.key << " " << c.value.dump();

    // The largest floats themselves are fine, and so is a huge but finite quaternion.
    const auto b =
        build(doc({{"nodes", {{{"scale", {3.4e38, 1, 1}}, {"rotation", {3e38, 0, 0, 3e38}}}}}}));
    // Squaring 3e38 gives 9e76, which overflows a float but not a double, so a quaternion length
    // computed in single precision would spoil the matrix.
    for (double v : b.root->childNodes()[0]->rawTransform()->m) EXPECT_TRUE(std::isfinite(v));
}

TEST(GLBNodeTree, MeshesHangOnTheNodeOrOnePrimitiveChildEach) {
    ModelWriter m;
    const int one = m.addTriangleMesh();
    const int two = m.addTriangleMesh();
    // Mesh two now has two primitives, the second a copy that reads mesh one's accessors.
    m.doc["meshes"][two]["primitives"].push_back(m.doc["meshes"][one]["primitives"][0]);
    m.doc["nodes"] = Json::array({{{"mesh", one}, {"children", {1}}},
                                  {{"name", "child"}, {"mesh", two}, {"children", {2}}},
                                  {{"name", "again"}, {"mesh", one}},
                                  {{"mesh", 5}}});
    m.doc["scenes"] = {{{"nodes", {0}}}};
    const auto b = build(m);
    const auto& top = b.root->childNodes()[0];
    ASSERT_TRUE(top->geometry());
    const auto& child = top->childNodes()[0];
    // With two primitives the node itself gets no geometry. They become two unnamed children
    // beside the node's own child, three in total.
    EXPECT_FALSE(child->geometry());
    ASSERT_EQ(child->childNodes().size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(child->childNodes()[i]->name());
        EXPECT_TRUE(child->childNodes()[i]->geometry());
        // Passes for no transform or for the identity, since a primitive has to stay where its
        // mesh's node is.
        EXPECT_FALSE(child->childNodes()[i]->rawTransform().has_value() &&
                     *child->childNodes()[i]->rawTransform() != geo::Mat4d{});
    }
    EXPECT_NE(child->childNodes()[0]->geometry(), child->childNodes()[1]->geometry());
    // Primitive nodes come before the glTF children.
    EXPECT_EQ(nameOf(*child->childNodes()[2]), "again");
    // One mesh used twice is one geometry object, counted once.
    EXPECT_EQ(child->childNodes()[2]->geometry(), top->geometry());
    // Three primitives are built, one of mesh one and two of mesh two, with 3 vertices and 3
    // indices each. The copy counts again although it reads the same accessors.
    EXPECT_EQ(b.vertices, 3 * 3);
    EXPECT_EQ(b.indices, 3 * 3);

    // Makes node 3 the root, so its mesh index 5 is read for the first time.
    m.doc["scenes"] = {{{"nodes", {3}}}};
    EXPECT_EQ(failure(m), "A mesh index does not exist.");
    // This becomes the last mesh, index 2. A mesh without primitives is accepted and leaves its
    // node without geometry or children.
    m.doc["meshes"].push_back({{"primitives", Json::array()}});
    m.doc["nodes"][3]["mesh"] = m.doc["meshes"].size() - 1;
    const auto empty = build(m);
    EXPECT_FALSE(empty.root->childNodes()[0]->geometry());
    EXPECT_TRUE(empty.root->childNodes()[0]->childNodes().empty());
}

}  // namespace
}  // namespace qv

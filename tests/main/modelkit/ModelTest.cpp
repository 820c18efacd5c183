/*
 * Checks Model, which turns drawing calls into child nodes of one scene node. Quads wait in a
 * store grouped by colour until finishMesh or a ring flushes them into one mesh node per colour,
 * while a beam becomes a box node right away. Materials pass through the paint hook or finish and
 * are made double-sided last. side returns a model on a turned child node, with the same hook but
 * its own store, so it has to be flushed separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "main/modelkit/Model.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

using geo::Vec3d;
using geo::Vec3f;

const scene::Mesh& meshOf(const scene::Node& node) {
    const auto* mesh = node.geometry()->as<scene::Mesh>();
    EXPECT_NE(mesh, nullptr);
    return *mesh;
}

// Triangles do not share corners, so a quad counts as 6.
std::size_t cornerCount(const scene::Node& node) {
    return meshOf(node).vertexCount();
}

TEST(ModelTest, MaterialIsLambertSrgbWithBlackEmissionAndStaysDoubleSided) {
    std::vector<std::int64_t> seen;
    // The hook writes one value the model must override and one it must keep, which pins its place
    // in the order of steps.
    Model model([&](std::int64_t color, scene::Material& m) {
        seen.push_back(color);
        // The hook may try to undo double-sidedness; the model sets it after the hook.
        m.isDoubleSided = false;
        m.shininess = 0.3;
    });
    auto m = model.material(0x336699);
    EXPECT_EQ(m->lightingModel, scene::LightingModel::lambert);
    ASSERT_NE(m->diffuse.color(), nullptr);
    EXPECT_EQ(*m->diffuse.color(), scene::Color::sRGB(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0));
    ASSERT_NE(m->emission.color(), nullptr);
    EXPECT_EQ(*m->emission.color(), scene::Color::sRGB(0, 0, 0));
    EXPECT_TRUE(m->isDoubleSided);
    EXPECT_DOUBLE_EQ(m->shininess, 0.3);
    EXPECT_EQ(seen, std::vector<std::int64_t>{0x336699});
}

// The accent is looked up by colour. A colour that is not in the map gets the base finish, and
// with an empty map that goes for all colours.
TEST(ModelTest, FinishAccentsPickTheFinishPerColour) {
    Model accented(Finish::maple, {{0xFF0000, Finish::brass}});
    auto accent = accented.material(0xFF0000);
    auto plain = accented.material(0x00FF00);
    EXPECT_DOUBLE_EQ(accent->shininess, 0.38);  // brass
    EXPECT_NE(accent->reflective.image(), nullptr);
    EXPECT_DOUBLE_EQ(plain->shininess, 0.19);  // maple
    EXPECT_NE(plain->multiply.image(), nullptr);
    EXPECT_TRUE(accent->isDoubleSided && plain->isDoubleSided);

    Model uniform(Finish::glass, {});
    EXPECT_DOUBLE_EQ(uniform.material(0xFF0000)->shininess, 0.82);
}

TEST(ModelTest, QuadsGatherPerColourUntilFlushed) {
    Model model;
    model.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0x111111);
    model.quad({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, 0x111111);
    EXPECT_TRUE(model.node()->childNodes().empty());
    model.finishMesh();
    ASSERT_EQ(model.node()->childNodes().size(), 1u);
    const auto& child = *model.node()->childNodes()[0];
    // Two quads of one colour become one child: 2 quads x 2 triangles x 3 corners = 12 vertices.
    EXPECT_EQ(cornerCount(child), 12u);
    const auto& mesh = meshOf(child);
    ASSERT_EQ(mesh.elements.size(), 1u);
    EXPECT_EQ(mesh.elements[0].indices.size(), 12u);
    // The indices simply count up because no corner is shared, which leaves each facet free to
    // have its own normal.
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(mesh.elements[0].indices[i], i);
    EXPECT_EQ(mesh.sources.size(), 2u);
    EXPECT_EQ(child.position(), Vec3d{});
    // Corners keep their drawing order: (a, b, c), (a, c, d).
    const auto* v = mesh.source(scene::Semantic::vertex);
    EXPECT_EQ(v->vec3(3), (Vec3f{0, 0, 0}));
    EXPECT_EQ(v->vec3(4), (Vec3f{1, 1, 0}));
    EXPECT_EQ(v->vec3(5), (Vec3f{0, 1, 0}));
    // Flat shading: all corners of the facet share the face normal.
    const auto* nrm = mesh.source(scene::Semantic::normal);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(nrm->vec3(i), (Vec3f{0, 0, 1}));

    // The store is empty after a flush, and an empty flush adds nothing.
    model.finishMesh();
    EXPECT_EQ(model.node()->childNodes().size(), 1u);

    Model three;
    // The three quads have the same corners and differ only in colour, so the three children come
    // from the grouping by colour alone.
    for (std::int64_t c : {0x1, 0x2, 0x3})
        three.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, c);
    three.finishMesh();
    EXPECT_EQ(three.node()->childNodes().size(), 3u);
}

TEST(ModelTest, DegenerateTriangleGetsUpNormal) {
    Model model;
    // (a, b, c) is degenerate (a == b); (a, c, d) is not.
    model.quad({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, -1}, 0x222222);
    model.finishMesh();
    const auto* n = meshOf(*model.node()->childNodes()[0]).source(scene::Semantic::normal);
    // Two of the corners 0 to 2 coincide, so their triangle has no direction and gets +y instead
    // of a NaN. Corners 3 to 5 get +y from their own plane: (1, 0, 0) x (1, 0, -1) = (0, 1, 0).
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(n->vec3(i), (Vec3f{0, 1, 0}));
    for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(n->vec3(i), (Vec3f{0, 1, 0}));
}

TEST(ModelTest, RingFacetsFaceOutwardAndFlushEverything) {
    Model model;
    model.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0xAAAAAA);
    // Profile points are radius, then height: this is a wall of radius 1 from y = 0 to y = 2.
    model.ring({{1, 0}, {1, 2}}, 0xBBBBBB, 6);
    // The ring flushes the pending quad too.
    ASSERT_EQ(model.node()->childNodes().size(), 2u);
    const auto& ringNode = *model.node()->childNodes()[1];
    const auto& mesh = meshOf(ringNode);
    // One profile segment times 6 sides makes 6 quads of 6 corners.
    ASSERT_EQ(mesh.vertexCount(), 6u * 6u);
    const auto* v = mesh.source(scene::Semantic::vertex);
    const auto* n = mesh.source(scene::Semantic::normal);
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        Vec3f p = v->vec3(i);
        EXPECT_NEAR(std::hypot(p.x, p.z), 1.0, 1e-6);
        Vec3f radial{p.x, 0, p.z};
        // A flat facet's normal points through its middle, 30 degrees away from its corners on a
        // hexagon, so the dot product is cos 30°, about 0.87, and not 1.
        EXPECT_GT(geo::dot(n->vec3(i), radial), 0.8f) << i;
    }
    // The first facet starts at θ = 0, on +z.
    EXPECT_NEAR(v->vec3(0).z, 1.0f, 1e-6);
    EXPECT_NEAR(v->vec3(0).x, 0.0f, 1e-6);
}

TEST(ModelTest, RingWithoutSegmentsOnlyFlushes) {
    struct Case {
        Model::Profile profile;
        int sides;
    };
    // One profile point makes no segment, and zero sides make no facet. The pending quad is
    // flushed in both cases, so its 6 corners are the only mesh.
    for (const auto& c : {Case{{{1, 0}}, 8}, Case{{{1, 0}, {1, 1}}, 0}}) {
        Model model;
        model.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0xAAAAAA);
        model.ring(c.profile, 0xBBBBBB, c.sides);
        ASSERT_EQ(model.node()->childNodes().size(), 1u);
        EXPECT_EQ(cornerCount(*model.node()->childNodes()[0]), 6u);
    }
}

TEST(ModelTest, RingWithZeroRadiusClosesToTheAxis) {
    Model model;
    model.ring({{0, 0}, {1, 0}}, 0x123456, 4);  // flat disc seen from below
    const auto& mesh = meshOf(*model.node()->childNodes()[0]);
    const auto* n = mesh.source(scene::Semantic::normal);
    // Each quad has one degenerate triangle (two corners at the axis).
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        // The proper triangles face down and the degenerate ones get the +y fallback, so only the
        // size of y is compared.
        EXPECT_NEAR(std::abs(n->vec3(i).y), 1.0f, 1e-6);
    }
}

// Maps a point from the node's own space to its parent's.
Vec3d apply(const scene::Node& node, Vec3d p) {
    return node.transform().transformPoint(p);
}

void expectNear(Vec3d a, Vec3d b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(ModelTest, BeamIsAChamferedBoxAlongItsEnds) {
    Model model;
    model.beam({0, 0, 0}, {0, 2, 0}, 0.1, 0x444444);
    ASSERT_EQ(model.node()->childNodes().size(), 1u);
    const auto& upright = *model.node()->childNodes()[0];
    const auto* box = upright.geometry()->as<scene::Box>();
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->width, 0.1);
    EXPECT_FLOAT_EQ(float(box->height), 2.0f);
    EXPECT_DOUBLE_EQ(box->length, 0.1);
    EXPECT_DOUBLE_EQ(box->chamferRadius, 0.01);
    // The node sits at the midpoint of the two ends, so the box's own y = 1 lands on the far end
    // at y = 2.
    EXPECT_EQ(upright.position(), (Vec3d{0, 1, 0}));
    expectNear(apply(upright, {0, 1, 0}), {0, 2, 0});
    const auto m = upright.geometry()->firstMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->lightingModel, scene::LightingModel::lambert);
    EXPECT_TRUE(m->isDoubleSided);
}

TEST(ModelTest, BeamTurnsItsHeightAxisOntoTheDirection) {
    struct Case {
        Vec3d a, b;
    };
    // Along +x (a quarter turn clockwise seen from +z), straight down (antiparallel to the
    // box's axis, where a naive shortest arc has no axis), and a slanted one.
    for (const auto& c :
         {Case{{0, 0, 0}, {2, 0, 0}}, Case{{0, 3, 0}, {0, 1, 0}}, Case{{1, 1, 1}, {2, 3, -1}}}) {
        Model model;
        model.beam(c.a, c.b, 0.2, 0x444444);
        const auto& beam = *model.node()->childNodes()[0];
        // The box is centred on its own origin, so its ends lie half a length either way along y.
        // The slanted case has direction (1, 2, -2), so its length is 3 and half is 1.5.
        double half = geo::length(c.b - c.a) / 2;
        expectNear(apply(beam, {0, half, 0}), c.b, 1e-5);
        expectNear(apply(beam, {0, -half, 0}), c.a, 1e-5);
        // This matters most for the downward beam, where the cross product of the box's axis and
        // the direction is zero and cannot be normalised.
        auto q = beam.orientation();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                    std::isfinite(q.w));
    }
    Model model;
    model.beam({0, 0, 0}, {2, 0, 0}, 0.2, 0x444444);
    auto q = model.node()->childNodes()[0]->orientation();
    // A turn of -90 degrees about z has a z component of -sin 45°, about -0.707.
    EXPECT_NEAR(q.z, -std::sqrt(0.5), 1e-6);  // about −z: clockwise seen from +z
}

TEST(ModelTest, ZeroLengthBeamHasNoNaN) {
    Model model;
    // Equal ends give no direction to normalise; dividing by the zero length would put NaN into
    // the matrix.
    model.beam({1, 1, 1}, {1, 1, 1}, 0.2, 0x444444);
    const auto& beam = *model.node()->childNodes()[0];
    auto t = beam.transform();
    for (double v : t.m) EXPECT_TRUE(std::isfinite(v));
}

TEST(ModelTest, SideTurnsAChildAndSharesThePaintHook) {
    int painted = 0;
    Model model([&](std::int64_t, scene::Material&) { ++painted; });
    // The argument counts quarter turns about y: 2 turns by pi and takes (1, 0.5, 2) to (-1, 0.5,
    // -2), while 1 takes +z to +x. The child node is attached at once, before anything is drawn
    // into it.
    Model half = model.side(2);
    ASSERT_EQ(model.node()->childNodes().size(), 1u);
    EXPECT_EQ(model.node()->childNodes()[0], half.node());
    EXPECT_EQ(half.node()->eulerAngles(), (Vec3d{0, std::numbers::pi, 0}));
    expectNear(apply(*half.node(), {1, 0.5, 2}), {-1, 0.5, -2});

    half.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0x555555);
    EXPECT_TRUE(half.node()->childNodes().empty());
    half.finishMesh();
    EXPECT_EQ(half.node()->childNodes().size(), 1u);
    // One colour needs one material, so the hook given to the parent has run once by now.
    EXPECT_EQ(painted, 1);
    // The parent's own store is separate.
    model.finishMesh();
    // The one child is still the side's node: nothing was drawn into the parent's store, so its
    // flush adds nothing.
    EXPECT_EQ(model.node()->childNodes().size(), 1u);

    Model quarter = model.side(1);
    expectNear(apply(*quarter.node(), {0, 0, 1}), {1, 0, 0});
}

}  // namespace
}  // namespace qv

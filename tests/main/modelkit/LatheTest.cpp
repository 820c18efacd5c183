/*
 * Checks the meshes built from stacked rings of points: lathe takes ready-made rings, while
 * turnedPart makes them from a profile of height and radius pairs. Ring vertices come first, ring
 * after ring from the bottom, followed by the centre of the bottom cap and, where there is one, of
 * the top cap. The tests find vertices by index, so they depend on that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "main/modelkit/Lathe.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

using geo::Vec2f;
using geo::Vec3f;

const scene::Mesh& meshOf(const std::shared_ptr<scene::Node>& node) {
    const auto* mesh = node->geometry()->as<scene::Mesh>();
    EXPECT_NE(mesh, nullptr);
    return *mesh;
}

std::vector<std::vector<Vec3f>> twoTriangles() {
    return {{{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}}, {{1, 1, 0}, {0, 1, 1}, {-1, 1, 0}}};
}

TEST(LatheTest, CountsVerticesAndTrianglesWithAndWithoutTop) {
    struct Case {
        bool closeTop;
        std::size_t vertices, triangles;
    };
    // A ring is not closed by itself: three points span two segments. The wall has 2 x 2 = 4
    // triangles and each cap has 2, giving 6 or 8. Vertices are 2 x 3 plus one centre per cap, so
    // 7 or 8.
    for (const auto& c : {Case{false, 7, 6}, Case{true, 8, 8}}) {
        auto material = scene::Material::make();
        auto node = lathe(twoTriangles(), std::nullopt, c.closeTop, 1, material);
        const auto& mesh = meshOf(node);
        EXPECT_EQ(mesh.vertexCount(), c.vertices);
        ASSERT_EQ(mesh.elements.size(), 1u);
        EXPECT_EQ(mesh.elements[0].triangleCount(), c.triangles);
        EXPECT_EQ(mesh.sources.size(), 2u);
        EXPECT_EQ(node->geometry()->materials(),
                  std::vector<std::shared_ptr<scene::Material>>{material});
    }
}

TEST(LatheTest, ScalesPositionsAndCarriesTextureCoordinates) {
    std::vector<std::vector<Vec2f>> uvs{{{0, 1}, {0.5, 1}, {1, 1}}, {{0, 0}, {0.5, 0}, {1, 0}}};
    auto node = lathe(twoTriangles(), uvs, true, 2, scene::Material::make());
    const auto& mesh = meshOf(node);
    ASSERT_EQ(mesh.sources.size(), 3u);
    const auto* v = mesh.source(scene::Semantic::vertex);
    const auto* t = mesh.source(scene::Semantic::texcoord);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(v->vec3(4), (Vec3f{0, 2, 2}));
    // Bottom centre: the mean of the first ring times the unit, uv the mean of its uvs.
    EXPECT_NEAR(v->vec3(6).z, 2.0f / 3, 1e-6);
    EXPECT_NEAR(t->vec2(6).x, 0.5f, 1e-6);
    EXPECT_NEAR(t->vec2(6).y, 1.0f, 1e-6);
    EXPECT_NEAR(t->vec2(7).y, 0.0f, 1e-6);
    EXPECT_NEAR(v->vec3(7).y, 2.0f, 1e-6);
}

TEST(LatheTest, TurnedPartIsSmoothOutwardAndSeamless) {
    auto node = turnedPart({{0, 1}, {1, 1}, {2, 1}}, scene::Material::make(), std::nullopt);
    const auto& mesh = meshOf(node);
    // 64 segments plus a repeat of the first point at the seam, which lets the two ends carry
    // different texture coordinates.
    constexpr std::size_t c = 65;
    ASSERT_EQ(mesh.vertexCount(), 3 * c + 2);
    EXPECT_EQ(mesh.sources.size(), 2u);
    const auto* v = mesh.source(scene::Semantic::vertex);
    const auto* n = mesh.source(scene::Semantic::normal);
    // Starts and ends at the back.
    EXPECT_NEAR(v->vec3(0).z, -1.0f, 1e-6);
    EXPECT_NEAR(v->vec3(c - 1).z, -1.0f, 1e-6);
    for (std::size_t ring = 0; ring < 3; ++ring) {
        // The two copies of the seam point need equal normals, or a shading line would show there.
        EXPECT_EQ(n->vec3(ring * c), n->vec3(ring * c + c - 1));
    }
    // The middle ring's normals point away from the axis.
    for (std::size_t k = 0; k < c; ++k) {
        Vec3f p = v->vec3(c + k), normal = n->vec3(c + k);
        EXPECT_NEAR(geo::dot(normal, Vec3f{p.x, 0, p.z}), 1.0f, 1e-3) << k;
    }
    // The seam point counts twice in the cap's mean, so the caps sit r/65 behind the axis.
    EXPECT_NEAR(v->vec3(3 * c).z, -1.0f / 65, 1e-5);
    EXPECT_NEAR(v->vec3(3 * c + 1).z, -1.0f / 65, 1e-5);
    EXPECT_NEAR(v->vec3(3 * c + 1).y, 2.0f, 1e-6);
}

TEST(LatheTest, PrintBandMapsTopToZeroAndBottomToOne) {
    auto full = turnedPart({{0, 1}, {2, 1}}, scene::Material::make(), std::pair{0.0f, 2.0f});
    const auto* t = meshOf(full).source(scene::Semantic::texcoord);
    ASSERT_NE(t, nullptr);
    // v falls from 1 at the band's lower height to 0 at its upper one. u runs from 0 at vertex 0
    // to 1 at vertex 64, its copy at the seam.
    EXPECT_FLOAT_EQ(t->vec2(0).y, 1.0f);
    EXPECT_FLOAT_EQ(t->vec2(65).y, 0.0f);
    EXPECT_FLOAT_EQ(t->vec2(0).x, 0.0f);
    EXPECT_FLOAT_EQ(t->vec2(64).x, 1.0f);
    EXPECT_FLOAT_EQ(t->vec2(32).x, 0.5f);
    EXPECT_FLOAT_EQ(t->vec2(2 * 65).x, 0.5f);  // cap centre

    auto inset = turnedPart({{0, 1}, {1, 1}}, scene::Material::make(), std::pair{0.04f, 0.94f});
    const auto* u = meshOf(inset).source(scene::Semantic::texcoord);
    // The band covers only heights 0.04 to 0.94 of a part from 0 to 1, and the coordinates are not
    // clamped: a linear map gives 0.94 / 0.9, about 1.04, at the bottom and about -0.07 at the
    // top.
    EXPECT_GT(u->vec2(0).y, 1.0f);
    EXPECT_LT(u->vec2(65).y, 0.0f);
}

}  // namespace
}  // namespace qv

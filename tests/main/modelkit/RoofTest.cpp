/*
 * Checks the curled four-sided roof that Model::roof adds as four face nodes, each a quarter turn
 * from the one before. Inside a face the children have a fixed order that the tests index into:
 * ornaments, then four coloured meshes, then tip, rod and bell at one corner. With zero rows only
 * the three corner parts remain. Roof nodes are attached directly, so no finishMesh call is
 * needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "main/modelkit/Model.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

using geo::Vec3d;

std::int64_t colourOf(const scene::Node& node) {
    const auto* c = node.geometry()->firstMaterial()->diffuse.color();
    // Rounds because a channel stored as n / 255 can come back slightly below n, and truncating
    // would then lose a step. Shifts bind tighter than |, so the bytes need no brackets.
    return std::lround(c->r * 255) << 16 | std::lround(c->g * 255) << 8 | std::lround(c->b * 255);
}

void expectNear(Vec3d a, Vec3d b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(RoofTest, EveryFaceDressesOneCornerEvenWithoutTiles) {
    Model model;
    model.roof(40, 20, 0, 0xAA3322, 0);
    ASSERT_EQ(model.node()->childNodes().size(), 4u);
    for (int s = 0; s < 4; ++s) {
        const auto& face = *model.node()->childNodes()[s];
        // The turn is on the face node, so the positions below, given in the face's own space, are
        // the same for all four faces.
        EXPECT_NEAR(face.eulerAngles().y, s * std::numbers::pi / 2, 1e-12);
        ASSERT_EQ(face.childNodes().size(), 3u);
        const auto& tip = *face.childNodes()[0];
        const auto& rod = *face.childNodes()[1];
        const auto& bell = *face.childNodes()[2];
        // With no curl the tips sit 0.48 above a flat eave.
        expectNear(tip.position(), {40, 0.48, 40});
        // The rod is 3.6 long and centred at -3, so it spans -1.2 to -4.8, and the bell is centred
        // on its lower end.
        expectNear(rod.position(), {40, -3, 40});
        expectNear(bell.position(), {40, -4.8, 40});
        EXPECT_DOUBLE_EQ(tip.geometry()->as<scene::Sphere>()->radius, 1);
        EXPECT_DOUBLE_EQ(rod.geometry()->as<scene::Cylinder>()->radius, 0.17);
        EXPECT_DOUBLE_EQ(rod.geometry()->as<scene::Cylinder>()->height, 3.6);
        EXPECT_DOUBLE_EQ(bell.geometry()->as<scene::Sphere>()->radius, 0.84);
        EXPECT_EQ(colourOf(tip), 0xFFC052);
        EXPECT_EQ(colourOf(rod), 0x63412B);
        EXPECT_EQ(colourOf(bell), 0xFABD54);
    }
    // The roof leaves the model's own store alone.
    model.finishMesh();
    EXPECT_EQ(model.node()->childNodes().size(), 4u);
}

TEST(RoofTest, TiledFaceHasOrnamentsThenFourColoursThenCorner) {
    // A multiset, because the test counts the materials made per colour and not just which colours
    // occur.
    std::multiset<std::int64_t> painted;
    Model model([&](std::int64_t c, scene::Material&) { painted.insert(c); });
    model.roof(40, 22, 6, 0x2E5A46, 18);
    const auto& face = *model.node()->childNodes()[0];
    // Rows 0, 3, …, 15 carry an ornament: 6 of them, then 4 geometries, tip, rod and bell.
    ASSERT_EQ(face.childNodes().size(), 6u + 4u + 3u);
    for (int i = 0; i < 6; ++i) {
        const auto& ornament = *face.childNodes()[i];
        EXPECT_DOUBLE_EQ(ornament.geometry()->as<scene::Sphere>()->radius, 0.55);
        EXPECT_EQ(colourOf(ornament), 0x758496);
        // Row 0 gives x0 = -1 and the position (-40, 5.52, 40); row 9 gives x0 = 0 and y = -0.48,
        // as the cubed curl vanishes in mid-face. The 2.0 keeps the division from being done in
        // integers.
        double x0 = 2.0 * (3 * i) / 18 - 1;
        expectNear(ornament.position(), {x0 * 40, std::pow(std::abs(x0), 3) * 6 - 0.48, 40});
    }
    const std::int64_t colours[4] = {0x2E5A46, 0x63281E, 0x182332, 0xF1BC69};
    const std::size_t triangles[4] = {18 * 9 * 4, 18 * 9 * 2, 18 * 2, 18 * 2};
    for (int k = 0; k < 4; ++k) {
        const auto& part = *face.childNodes()[6 + k];
        EXPECT_EQ(colourOf(part), colours[k]);
        EXPECT_EQ(part.geometry()->as<scene::Mesh>()->elements[0].triangleCount(), triangles[k]);
    }
    expectNear(face.childNodes()[10]->position(), {40, 6.48, 40});
    // The hook reaches every material: 4 faces × (4 facet colours + 6 ornaments + 3 corner parts).
    EXPECT_EQ(painted.size(), 4u * 13u);
    EXPECT_EQ(painted.count(0x758496), 24u);
}

TEST(RoofTest, FaceRisesToAnOpenSquareAtTheApex) {
    Model model;
    model.roof(40, 22, 6, 0x2E5A46, 4);
    const auto& face = *model.node()->childNodes()[0];
    // Ornaments on rows 0 and 3, then the tile geometry.
    const auto* tiles = face.childNodes()[2]->geometry()->as<scene::Mesh>();
    const auto* v = tiles->source(scene::Semantic::vertex);
    float top = -1e9f, nearest = 1e9f;
    for (std::size_t i = 0; i < v->vectorCount(); ++i) {
        top = std::max(top, v->vec3(i).y);
        nearest = std::min(nearest, v->vec3(i).z);
    }
    EXPECT_NEAR(top, 22 + 0.44, 1e-4);
    // The face stops 0.035 x 40 = 1.4 short of the axis instead of running to a point, which
    // leaves the square open.
    EXPECT_NEAR(nearest, 0.035 * 40, 1e-4);
    // The eave is flat in the middle of the face and lifted by the curl at the corners.
    const auto* fascia = face.childNodes()[4]->geometry()->as<scene::Mesh>();
    const auto* f = fascia->source(scene::Semantic::vertex);
    float cornerTop = -1e9f;
    for (std::size_t i = 0; i < f->vectorCount(); ++i)
        cornerTop = std::max(cornerTop, f->vec3(i).y);
    // The cube of 1 is 1, so the eave reaches the full curl of 6 at the corner.
    EXPECT_NEAR(cornerTop, 6, 1e-4);
}

}  // namespace
}  // namespace qv

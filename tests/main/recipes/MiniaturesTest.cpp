#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main/recipes/Miniatures.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

using NodePtr = std::shared_ptr<scene::Node>;

std::int64_t colorOf(const scene::Color& c) {
    return (std::llround(c.r * 255) << 16) | (std::llround(c.g * 255) << 8) |
           std::llround(c.b * 255);
}

std::int64_t diffuseOf(const NodePtr& n) {
    return colorOf(*n->geometry()->firstMaterial()->diffuse.color());
}

std::vector<NodePtr> parts(const NodePtr& root) {
    std::vector<NodePtr> result;
    for (const auto& n : root->hierarchy())
        if (n->geometry()) result.push_back(n);
    return result;
}

std::vector<NodePtr> withDiffuse(const NodePtr& root, std::int64_t color) {
    std::vector<NodePtr> result;
    for (const auto& n : parts(root))
        if (diffuseOf(n) == color) result.push_back(n);
    return result;
}

// Parts whose emission is not black.
std::vector<NodePtr> glowing(const NodePtr& root) {
    std::vector<NodePtr> result;
    for (const auto& n : parts(root))
        if (colorOf(*n->geometry()->firstMaterial()->emission.color()) != 0) result.push_back(n);
    return result;
}

TEST(MiniaturesTest, LanternStructure) {
    const auto lantern = Miniatures::lantern();
    // Only the light chamber glows.
    const auto lit = glowing(lantern);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(diffuseOf(lit[0]), 0xFFAF48);
    EXPECT_EQ(colorOf(*lit[0]->geometry()->firstMaterial()->emission.color()), 0x813214);
    EXPECT_EQ(lit[0]->position(), (geo::Vec3d{0, 0.525, 0}));

    // Two leg panels of two mirrored extruded halves each.
    std::vector<NodePtr> halves;
    for (const auto& n : parts(lantern))
        if (n->geometry()->as<scene::Shape>()) halves.push_back(n);
    ASSERT_EQ(halves.size(), 4u);
    for (const auto& h : halves) {
        const auto* shape = h->geometry()->as<scene::Shape>();
        EXPECT_EQ(shape->extrusionDepth, 0.13);
        EXPECT_EQ(shape->path.flatness, 0.001);
        const auto b = shape->path.bounds();
        ASSERT_TRUE(b);
        EXPECT_NEAR(b->max.x - b->min.x, 0.36, 1e-12);
        EXPECT_NEAR(b->max.y, 0.26, 1e-12);
    }
    EXPECT_EQ(halves[0]->position().z, -0.186);
    EXPECT_EQ(halves[3]->position().z, 0.186);
    EXPECT_LT(halves[0]->geometry()->as<scene::Shape>()->path.bounds()->min.x, 0);

    // Four window frames, one per side node, each with two posts, a mullion and two rails.
    EXPECT_EQ(withDiffuse(lantern, 0x695948).size(), 4u);
    EXPECT_EQ(withDiffuse(lantern, 0x675D51).size(), 8u);
    const auto mullions = withDiffuse(lantern, 0x695948);
    const auto p = mullions[1]->convertPosition({0, 0, 0}, lantern.get());
    EXPECT_NEAR(p.x, 0.21, 1e-12);
    EXPECT_NEAR(p.z, 0, 1e-12);

    // 30 flattened moss cushions in four greens.
    std::size_t moss = 0;
    for (const auto colour : {0x6B803F, 0x768945, 0x87964C, 0x66763A}) {
        for (const auto& n : withDiffuse(lantern, colour)) {
            EXPECT_EQ(n->scale(), (geo::Vec3d{1, 0.29, 1}));
            EXPECT_EQ(n->geometry()->as<scene::Sphere>()->segmentCount, 9);
            ++moss;
        }
    }
    EXPECT_EQ(moss, 30u);

    const auto box = lantern->boundingBox();
    EXPECT_NEAR(box.max.y, 1.093, 1e-6);
    EXPECT_NEAR(box.min.y, 0, 1e-9);
}

TEST(MiniaturesTest, PagodaStructure) {
    const auto pagoda = Miniatures::pagoda();
    // Exactly one door, at the front of the ground tier.
    const auto doors = withDiffuse(pagoda, 0x50251E);
    ASSERT_EQ(doors.size(), 1u);
    const auto door = doors[0]->convertPosition({0, 0, 0}, pagoda.get());
    EXPECT_NEAR(door.x, 0, 1e-12);
    EXPECT_NEAR(door.y, 0.204, 1e-12);
    EXPECT_NEAR(door.z, 0.319 + 0.045, 1e-12);

    // The twelve lit screens are the only glowing parts.
    const auto lit = glowing(pagoda);
    EXPECT_EQ(lit.size(), 12u);
    for (const auto& n : lit) EXPECT_EQ(diffuseOf(n), 0xFFDB98);

    // Tier floors at 0.102, 0.518 and 0.934 (the wall blocks stand 0.154 above them).
    const auto walls = withDiffuse(pagoda, 0xB43316);
    ASSERT_EQ(walls.size(), 3u);
    EXPECT_NEAR(walls[0]->position().y, 0.102 + 0.154, 1e-12);
    EXPECT_NEAR(walls[1]->position().y, 0.518 + 0.154, 1e-12);
    EXPECT_NEAR(walls[2]->position().y, 0.934 + 0.154, 1e-12);

    // Corner bells of tier 0 hang at (±0.622, 0.45, ±0.622); the eaves reach 0.622, 0.56, 0.498.
    const auto bells = withDiffuse(pagoda, 0xF1BA4D);
    ASSERT_EQ(bells.size(), 12u);
    for (std::size_t i = 0; i < bells.size(); ++i) {
        const double reach = 0.622 - 0.062 * double(i / 4);
        const auto b = bells[i]->convertPosition({0, 0, 0}, pagoda.get());
        EXPECT_NEAR(std::abs(b.x), reach, 1e-9) << i;
        EXPECT_NEAR(std::abs(b.z), reach, 1e-9) << i;
        EXPECT_NEAR(b.y, 0.102 + 0.416 * double(i / 4) + 0.348, 1e-9) << i;
    }

    // Each side of each tier has nine posts and its own roof quarter (two tile colours, fascia
    // and soffit), flushed into the side model.
    EXPECT_EQ(withDiffuse(pagoda, 0xCE411C).size(), 12u * 9);
    EXPECT_EQ(withDiffuse(pagoda, 0x404D60).size(), 12u);
    EXPECT_EQ(withDiffuse(pagoda, 0x382936).size(), 12u);
    const auto tiles = withDiffuse(pagoda, 0x48576C);
    ASSERT_EQ(tiles.size(), 12u);
    // Twelve odd strips of seven rows, two triangles each.
    EXPECT_EQ(tiles[0]->geometry()->as<scene::Mesh>()->elements.at(0).triangleCount(), 12u * 7 * 2);

    // Spire and nine flanged rings.
    EXPECT_EQ(withDiffuse(pagoda, 0x413947).size(), 9u);
    const auto box = pagoda->boundingBox();
    EXPECT_NEAR(box.max.y, 1.83, 1e-6);
    EXPECT_NEAR(box.min.y, 0, 1e-9);
}

TEST(MiniaturesTest, EveryCallBuildsAnIndependentTree) {
    for (auto make : {&Miniatures::lantern, &Miniatures::pagoda}) {
        const auto a = make(), b = make();
        const auto pa = parts(a), pb = parts(b);
        ASSERT_EQ(pa.size(), pb.size());
        for (std::size_t i = 0; i < pa.size(); ++i) {
            EXPECT_NE(pa[i]->geometry(), pb[i]->geometry());
            EXPECT_EQ(pa[i]->geometry()->bounds(), pb[i]->geometry()->bounds());
            EXPECT_EQ(pa[i]->worldTransform(), pb[i]->worldTransform());
            const auto& m = *pa[i]->geometry()->firstMaterial();
            EXPECT_EQ(m.lightingModel, scene::LightingModel::lambert);
            EXPECT_TRUE(m.isDoubleSided);
        }
        for (const auto& n : a->hierarchy()) EXPECT_FALSE(n->name().has_value());
    }
}

}  // namespace
}  // namespace qv

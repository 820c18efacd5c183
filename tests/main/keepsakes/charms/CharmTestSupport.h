#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Node.h"

namespace qv::testing {

using NodePtr = std::shared_ptr<scene::Node>;
using Appearance = SceneCharm::Appearance;
using Detail = SceneCharm::Detail;
using Kind = SceneCharm::Kind;

inline SceneCharm charmOf(Kind kind, std::optional<Appearance> appearance = std::nullopt,
                          uint32_t accent = 0xC8553D, uint32_t shade = 0x2F4858) {
    return {.kind = kind, .accent = accent, .shade = shade, .appearance = appearance};
}

inline Appearance look(std::optional<Detail> detail = std::nullopt, uint8_t balance = 128,
                       uint8_t sky = 80, uint8_t light = 150) {
    return {.light = light, .saturation = 60, .balance = balance, .sky = sky, .detail = detail};
}

// The miniature's nodes: every child of the root after the four stand parts.
inline std::vector<NodePtr> partsOf(const NodePtr& root) {
    const auto& children = root->childNodes();
    if (children.size() < 4) {
        ADD_FAILURE() << "no stand";
        return {};
    }
    return {children.begin() + 4, children.end()};
}

inline std::vector<NodePtr> partsOf(const SceneCharm& charm) {
    return partsOf(charm.model());
}

inline uint32_t hexOf(const scene::Color& c) {
    auto byte = [](double v) { return uint32_t(std::lround(v * 255)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The 0xRRGGBB diffuse colour of a part's material.
inline uint32_t colorOf(const NodePtr& node) {
    const auto material = node->geometry()->firstMaterial();
    return hexOf(*material->diffuse.color());
}

inline uint32_t emissionOf(const NodePtr& node) {
    return hexOf(*node->geometry()->firstMaterial()->emission.color());
}

template <class P>
const P& shapeOf(const NodePtr& node) {
    const P* p = node->geometry() ? node->geometry()->as<P>() : nullptr;
    if (!p) throw std::runtime_error("the part is of another shape");
    return *p;
}

inline scene::Geometry::Kind kindOf(const NodePtr& node) {
    return node->geometry()->kind();
}

// The corners of a mesh part (three per triangle), as the mesh kit gathered them.
inline std::vector<geo::Vec3d> cornersOf(const NodePtr& node) {
    const auto* vertices = shapeOf<scene::Mesh>(node).source(scene::Semantic::vertex);
    std::vector<geo::Vec3d> corners;
    for (std::size_t i = 0; vertices && i < vertices->vectorCount(); ++i) {
        const geo::Vec3f v = vertices->vec3(i);
        corners.push_back({v.x, v.y, v.z});
    }
    return corners;
}

// The box of a part in its parent's space: its geometry's and children's box carried through
// its own transform by the eight corners (exact for boxes).
inline scene::Bounds boundsInParent(const NodePtr& node) {
    const auto box = node->boundsIfAny();
    if (!box) return {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    const geo::Mat4d m = node->transform();
    scene::Bounds out{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (int k = 0; k < 8; ++k) {
        const geo::Vec4d corner{k & 1 ? box->max.x : box->min.x, k & 2 ? box->max.y : box->min.y,
                                k & 4 ? box->max.z : box->min.z, 1};
        const geo::Vec4d p = m * corner;
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
    }
    return out;
}

// A point of a part's own space (say its top end) in its parent's space.
inline geo::Vec3d inParent(const NodePtr& node, const geo::Vec3d& p) {
    const geo::Vec4d q = node->transform() * geo::Vec4d{p.x, p.y, p.z, 1};
    return {q.x, q.y, q.z};
}

inline scene::Bounds boundsOf(const std::vector<NodePtr>& nodes) {
    scene::Bounds out{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (const auto& n : nodes) {
        const auto b = boundsInParent(n);
        out.min = {std::min(out.min.x, b.min.x), std::min(out.min.y, b.min.y),
                   std::min(out.min.z, b.min.z)};
        out.max = {std::max(out.max.x, b.max.x), std::max(out.max.y, b.max.y),
                   std::max(out.max.z, b.max.z)};
    }
    return out;
}

inline void expectNear(const geo::Vec3d& actual, const geo::Vec3d& expected, double eps = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Two builds of one theme that must not differ: same parts, colours and places.
inline void expectSameParts(const SceneCharm& a, const SceneCharm& b) {
    const auto pa = partsOf(a), pb = partsOf(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(kindOf(pa[i]), kindOf(pb[i])) << "part " << i;
        EXPECT_EQ(colorOf(pa[i]), colorOf(pb[i])) << "part " << i;
        EXPECT_EQ(pa[i]->position(), pb[i]->position()) << "part " << i;
    }
}

}  // namespace qv::testing

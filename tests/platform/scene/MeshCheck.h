/*
 * Measures and checks tessellated meshes on behalf of the tests that include it. Each helper reads
 * the element lists as indices into the shared vertex arrays, and two of them take those indices
 * three at a time as triangles. Only expectSound tests that an index is in range, so call it first
 * on a mesh that may be malformed.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/scene/Tessellation.h"

namespace qv::scene::test {

// Volume enclosed by the triangles (divergence theorem); right only for closed, outward-facing
// surfaces, which is what it checks.
inline double enclosedVolume(const MeshData& m) {
    double v = 0;
    for (const auto& e : m.elements)
        for (std::size_t t = 0; t + 2 < e.size(); t += 3) {
            geo::Vec3d a = m.positions[e[t]].to<double>(), b = m.positions[e[t + 1]].to<double>(),
                       c = m.positions[e[t + 2]].to<double>();
            // Signed volume of the tetrahedron from the origin to this triangle. The parts outside
            // the solid cancel, so the origin may lie anywhere; a surface facing inward gives a
            // negative sum.
            v += geo::dot(a, geo::cross(b, c)) / 6;
        }
    return v;
}

inline std::optional<Bounds> vertexBounds(const MeshData& m) {
    std::optional<Bounds> b;
    for (const auto& e : m.elements)
        for (auto i : e) {
            geo::Vec3d p = m.positions[i].to<double>();
            // Starting from a real vertex keeps the origin out of the box. No indices at all gives
            // nullopt.
            if (!b) b = Bounds{p, p};
            b->min = {std::min(b->min.x, p.x), std::min(b->min.y, p.y), std::min(b->min.z, p.z)};
            b->max = {std::max(b->max.x, p.x), std::max(b->max.y, p.y), std::max(b->max.z, p.z)};
        }
    return b;
}

// Finite data, unit normals, every list as long as the positions, and every triangle facing
// the way its vertex normals say.
inline void expectSound(const MeshData& m) {
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.texcoords.size(), m.positions.size());
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        const auto& p = m.positions[i];
        const auto& n = m.normals[i];
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        ASSERT_NEAR(geo::length(n), 1, 1e-5) << i;
        ASSERT_TRUE(std::isfinite(m.texcoords[i].x) && std::isfinite(m.texcoords[i].y)) << i;
    }
    for (const auto& e : m.elements) {
        ASSERT_EQ(e.size() % 3, 0u);
        for (std::size_t t = 0; t + 2 < e.size(); t += 3) {
            for (int k = 0; k < 3; ++k) ASSERT_LT(e[t + k], m.positions.size());
            geo::Vec3f a = m.positions[e[t]], b = m.positions[e[t + 1]], c = m.positions[e[t + 2]];
            geo::Vec3f face = geo::cross(b - a, c - a);
            geo::Vec3f ref = m.normals[e[t]] + m.normals[e[t + 1]] + m.normals[e[t + 2]];
            // Zero is accepted, so triangles without area pass.
            ASSERT_GE(geo::dot(face, ref), 0) << "triangle " << t / 3;
        }
    }
}

}  // namespace qv::scene::test

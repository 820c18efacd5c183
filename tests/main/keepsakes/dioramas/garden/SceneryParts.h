#pragma once

// Reading the garden scenery builders' parts back in their tests; the generic node and material
// readers are the other dioramas' own.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "main/modelkit/Model.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Node.h"
#include "tests/main/keepsakes/dioramas/vista/DioramaSupport.h"

namespace qv::test {

// A part's primitive and colour, "box #593520", or "group" for a plain node.
inline std::string kindOf(const scene::Node& node) {
    if (!node.geometry()) return "group";
    static const char* const names[] = {"box",     "sphere", "cylinder", "cone", "torus", "capsule",
                                        "pyramid", "plane",  "shape",    "text", "mesh"};
    char color[8];
    std::snprintf(color, sizeof color, "%06llX", static_cast<unsigned long long>(colorOf(node)));
    return std::string(names[int(node.geometry()->kind())]) + " #" + color;
}

inline std::vector<std::string> kindsOf(const std::vector<std::shared_ptr<scene::Node>>& nodes,
                                        std::size_t from = 0, std::size_t count = SIZE_MAX) {
    std::vector<std::string> kinds;
    for (std::size_t i = from; i < nodes.size() && i - from < count; ++i)
        kinds.push_back(kindOf(*nodes[i]));
    return kinds;
}

// The triangles of the flat meshes among a node's children, by colour.
inline std::map<std::int64_t, std::size_t> meshTriangles(const scene::Node& node) {
    std::map<std::int64_t, std::size_t> triangles;
    for (const auto& child : node.childNodes()) {
        const auto* mesh = primitive<scene::Mesh>(*child);
        if (!mesh) continue;
        for (const auto& element : mesh->elements)
            triangles[colorOf(*child)] += element.triangleCount();
    }
    return triangles;
}

// The mesh child of that colour, or null.
inline const scene::Mesh* meshOf(const scene::Node& node, std::int64_t color) {
    for (const auto& child : node.childNodes()) {
        const auto* mesh = primitive<scene::Mesh>(*child);
        if (mesh && colorOf(*child) == color) return mesh;
    }
    return nullptr;
}

inline std::vector<geo::Vec3f> verticesOf(const scene::Mesh& mesh) {
    std::vector<geo::Vec3f> vertices;
    const auto* source = mesh.source(scene::Semantic::vertex);
    for (std::size_t i = 0; source && i < source->vectorCount(); ++i)
        vertices.push_back(source->vec3(i));
    return vertices;
}

inline bool near(const geo::Vec3d& a, const geo::Vec3d& b, double tolerance = 1e-9) {
    return geo::length(a - b) < tolerance;
}

}  // namespace qv::test

#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry/Vector.h"
#include "platform/scene/Geometry.h"

namespace qv::scene {

// Triangles ready for upload. Every list has one entry per vertex; triangles are
// counter-clockwise seen from the side their normals face. Element i is drawn with
// Geometry::materialForElement(i).
struct MeshData {
    std::vector<geo::Vec3f> positions;
    std::vector<geo::Vec3f> normals;
    std::vector<geo::Vec2f> texcoords;  // (0, 0) = image top-left; zeros when the source had none
    std::vector<std::vector<std::uint32_t>> elements;
    bool hasTexcoords = false;

    std::size_t triangleCount() const;
    bool isEmpty() const { return triangleCount() == 0; }
};

// The triangles of any geometry. Primitives are built from their parameters (the counts are
// an implementation choice); custom geometry is passed through with indices out of range
// dropped, missing or mismatched normals recomputed (smooth, area weighted) and zero normals
// replaced by (0, 0, 1). Empty geometry gives empty data. Never produces NaN.
// Elements of the primitives (some may be empty): box front (+z), right, back, left, top,
// bottom; cylinder and cone side, top, bottom; pyramid front, right, back, left, base; shape
// front, back, sides, front chamfer, back chamfer; text front, back, sides; the others one.
MeshData tessellate(const Geometry& geometry);

}  // namespace qv::scene

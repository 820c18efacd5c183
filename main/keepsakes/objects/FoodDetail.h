#pragma once

// The food builders' measurements and grain meshes, for the food models and their tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "main/core/SubjectPixels.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Vector.h"
#include "platform/scene/Node.h"

namespace qv::FoodSculpture::detail {

// The pixels of one colour class: how many, their summed R, G, B bytes and the union of their
// 1 × 1 squares (x right, y down from the grid's first row; null while empty).
struct Tally {
    std::int64_t count = 0;
    geo::Vec3f sum;
    geo::Rect box = geo::Rect::null();

    void add(std::int64_t x, std::int64_t y, geo::Vec3f color);
    // sum / count, dividing by 1 for a count below 2.
    geo::Vec3f mean() const;
};

// The colour measurement of a cut-out: its opaque pixels (alpha 200 or more) sorted into
// tallies with integer tests on the stored bytes.
struct Sample {
    float aspect = 0;  // width / height
    Tally red, orange, yellow, pale;
    Tally bright;  // light pale pixels of the upper half, all of them counted in `pale` too
    Tally golden;  // tested apart from the five above
    std::int64_t opaque = 0;

    // Nothing for a grid that isn't a valid shape or is a third opaque or less.
    static std::optional<Sample> measure(const SubjectPixels& pixels);

    // `sweets` (yellow over pale), `nigiri` (red, or orange with light streaks) or none.
    std::optional<SubjectPixels::Form> form() const;
    // A round, solid, golden subject with an opaque centre; `pixels` is the measured grid.
    bool isPastry(const SubjectPixels& pixels) const;
};

// Many small ellipsoids gathered into one mesh.
struct Grains {
    std::vector<geo::Vec3f> points;
    std::vector<geo::Vec3f> normals;
    std::vector<std::int32_t> triangles;

    // One ellipsoid of semi-axes `size` at `position`, tilted about z and then turned about y:
    // 70 vertices and 100 triangles (the pole-degenerate ones are left out).
    void add(geo::Vec3f position, geo::Vec3f size, float yaw, float tilt);
    // All of them as one node painted in `color` with the enamel finish.
    std::shared_ptr<scene::Node> model(geo::Vec3f color) const;
};

}  // namespace qv::FoodSculpture::detail

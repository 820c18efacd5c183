#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "main/modelkit/Finish.h"
#include "platform/geometry/Vector.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"

namespace qv {

// The faceted-mesh builder every procedural keepsake is assembled with. Facets are gathered per
// 24-bit colour 0xRRGGBB and flushed into one flat-shaded geometry per colour, which keeps the
// draw count of a keepsake low. Axes: x right, y up, z towards the viewer; a point at radius r,
// height y and angle θ of a surface of revolution lies at (r·sin θ, y, r·cos θ).
//
// A model belongs to the one builder call that fills it; only its node outlives it.
class Model {
public:
    // Receives every colour material the model makes, with its colour, before it is made
    // double-sided.
    using Paint = std::function<void(std::int64_t color, scene::Material& material)>;
    // (radius, height) pairs, radius first.
    using Profile = std::vector<std::pair<double, double>>;

    explicit Model(Paint paint = nullptr);
    // Every material gets `accents[colour]` when present, else `finish`.
    Model(Finish finish, std::unordered_map<std::int64_t, Finish> accents);

    Model(Model&&) = default;
    Model& operator=(Model&&) = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    const std::shared_ptr<scene::Node>& node() const { return node_; }
    const Paint& paint() const { return paint_; }

    // The standard colour material: Lambert, sRGB diffuse from 0xRRGGBB, black emission, then
    // the paint hook, then double-sided (so a hook cannot make it single-sided). The same as
    // partMaterial(color, *this) of Parts.h.
    std::shared_ptr<scene::Material> material(std::int64_t color) const;

    // A faceted surface of revolution of `profile` with `sides` sides; then flushes every
    // pending colour, not only this one.
    void ring(const Profile& profile, std::int64_t color, int sides);
    // Triangles (a, b, c) and (a, c, d), kept until the next flush.
    void quad(const geo::Vec3d& a, const geo::Vec3d& b, const geo::Vec3d& c, const geo::Vec3d& d,
              std::int64_t color);
    // A chamfered square bar of thickness t from a to b, added at once.
    void beam(const geo::Vec3d& a, const geo::Vec3d& b, double t, std::int64_t color);
    // A child model sharing this model's paint hook, its node a new child turned about y by
    // k·π/2. It has its own facets and must be flushed itself.
    Model side(int k);
    // A curled, ribbed four-sided roof of the pagoda kind (local units; see Roof.cpp).
    void roof(double radius, double rise, double curl, std::int64_t color, int ribs);

    // Turns the gathered facets into flat-shaded child geometries, one per colour, and empties
    // the store.
    void finishMesh();

private:
    std::shared_ptr<scene::Node> node_;
    // Colour to triangle corners, three per triangle in drawing order. Colours are flushed in
    // the order they first appeared, so a model's node order does not depend on hashing.
    std::vector<std::pair<std::int64_t, std::vector<geo::Vec3d>>> facets_;
    Paint paint_;

    std::vector<geo::Vec3d>& corners(std::int64_t color);
};

}  // namespace qv

/*
 * Gathers coloured triangles and turns them into scene nodes below the model's own node. Quads
 * wait in the store until a flush, whereas a ring flushes as soon as it is added and a beam
 * bypasses the store. A run of quads therefore has to end with a ring or an explicit flush, or its
 * triangles do not reach the scene.
 */
#include "main/modelkit/Model.h"

#include <cmath>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "platform/geometry/Quaternion.h"
#include "platform/scene/Geometry.h"

namespace qv {

Model::Model(Paint paint) : node_(scene::Node::make()), paint_(std::move(paint)) {}

// The hook owns its copies of the finish and the accents, so it stays valid after the
// constructor's arguments are gone.
Model::Model(Finish finish, std::unordered_map<std::int64_t, Finish> accents)
    : Model([finish, accents = std::move(accents)](std::int64_t color, scene::Material& m) {
          auto it = accents.find(color);
          (it == accents.end() ? finish : it->second).apply(m);
      }) {}

std::shared_ptr<scene::Material> Model::material(std::int64_t color) const {
    return partMaterial(color, *this);
}

// The reference lasts only until a new colour is added or the store is flushed, since either can
// move or destroy the list.
std::vector<geo::Vec3d>& Model::corners(std::int64_t color) {
    for (auto& [c, list] : facets_) {
        if (c == color) return list;
    }
    return facets_.emplace_back(color, std::vector<geo::Vec3d>{}).second;
}

// Leaves the ends open unless the profile reaches radius 0. A profile listed bottom to top gives
// outward normals. Three points with 6 sides make 2 · 6 quads, or 72 corners.
void Model::ring(const Profile& profile, std::int64_t color, int sides) {
    auto point = [](const std::pair<double, double>& p, double theta) {
        return geo::Vec3d{p.first * std::sin(theta), p.second, p.first * std::cos(theta)};
    };
    if (profile.size() > 1 && sides > 0) {
        auto& list = corners(color);
        for (std::size_t i = 1; i < profile.size(); ++i) {
            for (int k = 0; k < sides; ++k) {
                double t0 = (k * 2 * std::numbers::pi) / sides;
                double t1 = ((k + 1) * 2 * std::numbers::pi) / sides;
                geo::Vec3d a = point(profile[i - 1], t0), b = point(profile[i - 1], t1);
                geo::Vec3d c = point(profile[i], t1), d = point(profile[i], t0);
                list.insert(list.end(), {a, b, c, a, c, d});
            }
        }
    }
    // Runs even when the profile or side count adds nothing, so earlier quads are still flushed.
    finishMesh();
}

void Model::quad(const geo::Vec3d& a, const geo::Vec3d& b, const geo::Vec3d& c, const geo::Vec3d& d,
                 std::int64_t color) {
    auto& list = corners(color);
    list.insert(list.end(), {a, b, c, a, c, d});
}

void Model::beam(const geo::Vec3d& a, const geo::Vec3d& b, double t, std::int64_t color) {
    geo::Vec3f d = (b - a).to<float>();
    float len = geo::length(d);
    auto geometry = scene::Geometry::box(t, len, t, 0.1 * t);
    geometry->setMaterials({material(color)});
    auto beam = scene::Node::make(geometry);
    beam->setPosition((a + b) / 2.0);
    node_->addChild(beam);
    // A zero-length beam has no direction; it stays upright rather than taking a NaN turn.
    if (len > 0) beam->setOrientation(geo::shortestArc({0, 1, 0}, d / len).to<double>());
}

// The parent's node holds the child's node, so the returned model may be dropped once flushed.
// With k = 1 the child's +z points along the parent's +x.
Model Model::side(int k) {
    Model child(paint_);
    child.node_->setEulerAngles({0, k * std::numbers::pi / 2, 0});
    node_->addChild(child.node_);
    return child;
}

void Model::finishMesh() {
    for (auto& [color, list] : facets_) {
        std::vector<geo::Vec3f> vertices;
        std::vector<geo::Vec3f> normals;
        // Only whole triangles are used: 7 corners give 6.
        std::size_t count = list.size() / 3 * 3;
        vertices.reserve(count);
        normals.reserve(count);
        for (std::size_t i = 0; i < count; i += 3) {
            geo::Vec3f v0 = list[i].to<float>(), v1 = list[i + 1].to<float>(),
                       v2 = list[i + 2].to<float>();
            geo::Vec3f n = geo::cross(v1 - v0, v2 - v0);
            // A triangle without area, as at a ring's pole, has no direction to normalise and gets
            // an upward normal.
            n = geo::lengthSquared(n) > 0 ? geo::normalize(n) : geo::Vec3f{0, 1, 0};
            if (n == geo::Vec3f{}) n = {0, 1, 0};
            vertices.insert(vertices.end(), {v0, v1, v2});
            normals.insert(normals.end(), {n, n, n});
        }
        scene::GeometryElement element;
        // Corners are not shared between triangles, because each triangle needs its own normal to
        // look flat; the indices simply count up.
        element.indices.resize(count);
        for (std::size_t i = 0; i < count; ++i) element.indices[i] = std::uint32_t(i);
        auto geometry = scene::Geometry::custom(
            {scene::GeometrySource::vertices(vertices), scene::GeometrySource::normals(normals)},
            {std::move(element)});
        geometry->setMaterials({material(color)});
        node_->addChild(scene::Node::make(geometry));
    }
    facets_.clear();
}

}  // namespace qv

// The tower keepsake: boxes and one faceted crown mesh, each part a child node of the root.

#include "main/keepsakes/objects/TowerModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "main/modelkit/Finish.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"

namespace qv {

namespace {

using Material = std::shared_ptr<scene::Material>;

// A generic-RGB colour of `color` (0…255) scaled by k, clamped to 0…1, in the finish.
Material paint(const geo::Vec3f& color, double k, Finish finish) {
    auto channel = [k](float c) { return std::clamp(double(c) * k / 255, 0.0, 1.0); };
    auto material = scene::Material::make();
    material->diffuse.set(
        scene::Color::genericRGB(channel(color.x), channel(color.y), channel(color.z)));
    finish.apply(*material);
    return material;
}

// The crown's studs: on each face, columns of two pyramids (one above the other) pointing
// outward, as one flat-shaded mesh centred on the crown band. Faces go +z, +x, −z, −x and each
// runs counter-clockwise seen from above, so every normal points out of the tower.
std::shared_ptr<scene::Geometry> crownFacets(double w, double d, double c) {
    // The studs form two rows centred at −q and +q, each taking half the band. c must be above 0,
    // because the column count below divides by it.
    const double q = 0.25 * c;
    struct Face {
        double length, distance;
        // Along-face coordinate, height and distance from the axis to a point.
        geo::Vec3d (*place)(double along, double y, double out);
    };
    // The bases lie 0.013 outside the shaft, just beyond the crown box that make() sets 0.0125
    // out, so the two don't share a plane. The signs in each mapping make `along` grow to the
    // right as seen from outside.
    const Face faces[] = {
        {w + 0.026, (d + 0.026) / 2,
         [](double a, double y, double o) {
             return geo::Vec3d{a, y, o};
         }},
        {d + 0.026, (w + 0.026) / 2,
         [](double a, double y, double o) {
             return geo::Vec3d{o, y, -a};
         }},
        {w + 0.026, (d + 0.026) / 2,
         [](double a, double y, double o) {
             return geo::Vec3d{-a, y, -o};
         }},
        {d + 0.026, (w + 0.026) / 2,
         [](double a, double y, double o) {
             return geo::Vec3d{-o, y, a};
         }},
    };
    std::vector<geo::Vec3f> vertices, normals;
    for (const Face& face : faces) {
        const double L = face.length;
        // Columns about c / 2 wide match the row height, so the studs come out nearly square. With
        // w = 0.4 and c = 0.1 the front has L = 0.426, and 8.52 rounds to 9 columns of 0.0473. A
        // narrow face still gets three.
        auto n = std::int64_t(std::round(L * 2 / c));
        if (n < 4) n = 3;
        const double pitch = L / double(n);
        for (std::int64_t i = 0; i < n; ++i) {
            const double a = (double(i) + 0.5) * pitch - L / 2;
            for (const double centre : {-q, q}) {
                // Bases fill 96 % of the row and 98 % of the pitch, which leaves thin grooves
                // between neighbours.
                const double low = centre - 0.96 * q, high = centre + 0.96 * q;
                const geo::Vec3d corners[4] = {face.place(a - 0.49 * pitch, low, face.distance),
                                               face.place(a + 0.49 * pitch, low, face.distance),
                                               face.place(a + 0.49 * pitch, high, face.distance),
                                               face.place(a - 0.49 * pitch, high, face.distance)};
                const geo::Vec3d apex = face.place(a, centre, face.distance + 0.52 * q);
                for (int k = 0; k < 4; ++k) {
                    const geo::Vec3d& from = corners[k];
                    const geo::Vec3d& to = corners[(k + 1) % 4];
                    // The corners run counter-clockwise seen from outside; in the opposite order
                    // these normals would point into the tower.
                    const geo::Vec3f normal =
                        geo::normalize(geo::cross(to - from, apex - from)).to<float>();
                    // Corners are repeated per triangle, 12 vertices a stud, since a shared vertex
                    // could carry just one normal and the facets would lose their flat shading.
                    // The indices therefore simply count up.
                    vertices.insert(vertices.end(),
                                    {from.to<float>(), to.to<float>(), apex.to<float>()});
                    normals.insert(normals.end(), {normal, normal, normal});
                }
            }
        }
    }
    scene::GeometryElement element;
    element.indices.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) element.indices[i] = std::uint32_t(i);
    return scene::Geometry::custom(
        {scene::GeometrySource::vertices(vertices), scene::GeometrySource::normals(normals)},
        {std::move(element)});
}

}  // namespace

std::shared_ptr<scene::Node> TowerModel::make() const {
    const double w = width, d = 0.78 * w, c = crown;
    // The shaft runs from −0.42 up to t, and the crown takes its height out of the shaft, so the
    // total stays the same. With c = 0.1: t = 0.38, h = 0.8 and y0 = −0.02, the middle of
    // −0.42…0.38.
    const double t = 0.48 - c, h = 0.9 - c, y0 = (0.06 - c) / 2;

    auto glassMaterial = scene::Material::make();
    glassMaterial->diffuse.set(glass);
    Finish::glass.apply(*glassMaterial);
    // Set after apply(), so these two intensities hold whatever the finish wrote.
    glassMaterial->reflective.intensity = 0.08;
    glassMaterial->specular.intensity = 0.18;
    const Material frame = paint(middle, 0.64, Finish::enamel);
    const Material trim = paint(middle, 1.96, Finish::brass);
    const Material dark = paint({62, 68, 78}, 1, Finish::enamel);
    const Material lobbyGlass = paint({31, 49, 64}, 1, Finish::glass);

    auto root = scene::Node::make();
    root->setName("tower");
    auto add = [&](std::shared_ptr<scene::Geometry> geometry, const Material& material,
                   const geo::Vec3d& position) {
        geometry->setMaterials({material});
        auto node = scene::Node::make(std::move(geometry));
        node->setPosition(position);
        root->addChild(node);
    };
    auto box = [&](double bw, double bh, double bl, double chamfer, const Material& material,
                   const geo::Vec3d& position) {
        add(scene::Geometry::box(bw, bh, bl, chamfer), material, position);
    };

    box(w, h, d, 0, glassMaterial, {0, y0, 0});
    const auto nf = double(floors);
    // Bands are counted down from t, with none at either end. They stand 0.002 out from the glass,
    // the mullions 0.004 and the corner posts 0.0045, so their outer faces lie at different
    // depths.
    for (std::int64_t g = 1; g < floors; ++g)
        box(w + 0.004, 0.085 * h / nf, d + 0.004, 0, frame, {0, t - double(g) * h / nf, 0});
    for (std::int64_t m = 1; m < bays; ++m) {
        // One slab through the whole shaft shows as a mullion on two opposite faces. Four bays
        // give o = −0.25, 0 and 0.25.
        const double o = double(m) / double(bays) - 0.5;
        box(0.003, h, d + 0.008, 0, frame, {w * o, y0, 0});
        box(w + 0.008, h, 0.003, 0, frame, {0, y0, d * o});
    }
    for (const double sx : {-1.0, 1.0}) {
        for (const double sz : {-1.0, 1.0})
            box(0.009, h, 0.009, 0, trim, {sx * w / 2, y0, sz * d / 2});
    }
    box(w + 0.014, 0.012, d + 0.014, 0, trim, {0, t, 0});
    // The test also keeps crownFacets() from dividing by zero.
    if (c > 0) {
        box(w + 0.025, c, d + 0.025, 0.012, paint(roof, 0.8, Finish::enamel), {0, t + c / 2, 0});
        add(crownFacets(w, d, c), paint(roof, 1.62, Finish::aluminum), {0, t + c / 2, 0});
    }
    box(w + 0.032, 0.012, d + 0.032, 0.004, dark, {0, 0.48, 0});
    // Sunk into the cap below, which ends at 0.486, it tops the model at exactly 0.5.
    box(0.91 * w, 0.018, 0.91 * d, 0.004, paint(roof, 1.5, Finish::aluminum), {0, 0.491, 0});

    box(0.94 * w, 0.06, 0.96 * d, 0, lobbyGlass, {0, -0.45, 0});
    for (int g = -2; g <= 2; ++g) {
        // Front and back get five posts but the sides three: at g = ±2 a side post would stand at
        // ±0.46 d, right beside the outermost posts of the front and back.
        const bool side = g >= -1 && g <= 1;
        box(0.012, 0.06, 0.018, 0, trim, {0.23 * w * g, -0.45, -0.48 * d});
        if (side) box(0.018, 0.06, 0.012, 0, trim, {-0.47 * w, -0.45, 0.23 * d * g});
        box(0.012, 0.06, 0.018, 0, trim, {0.23 * w * g, -0.45, 0.48 * d});
        if (side) box(0.018, 0.06, 0.012, 0, trim, {0.47 * w, -0.45, 0.23 * d * g});
    }
    box(w + 0.03, 0.012, d + 0.03, 0, trim, {0, -0.42, 0});
    // This part and the next two exist on +z alone, which makes that the front; they reach past
    // the shaft's face at 0.5 d.
    box(0.39 * w, 0.009, 0.19 * d, 0, dark, {0, -0.432, 0.52 * d});
    box(0.39 * w, 0.005, 0.19 * d, 0, trim, {0, -0.427, 0.52 * d});
    box(0.42 * w, 0.01, 0.18 * d, 0, dark, {0, -0.472, 0.53 * d});
    box(w + 0.055, 0.026, d + 0.055, 0.006, dark, {0, -0.487, 0});
    return root;
}

}  // namespace qv

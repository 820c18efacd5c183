#pragma once

#include <QFont>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/geometry/Vector.h"
#include "platform/scene/Material.h"
#include "platform/scene/Path.h"

namespace qv::scene {

// An axis-aligned box in some node's space.
struct Bounds {
    geo::Vec3d min, max;
    geo::Vec3d center() const { return (min + max) * 0.5; }
    geo::Vec3d size() const { return max - min; }
    friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

// Primitive parameters, kept as given so they stay readable. Every primitive is centred on its
// node except the pyramid (base in y = 0) and shapes and text (their outline's own x-y).
// Segment counts are clamped to a sane range when tessellated. A negative or non-finite size
// (or chamfer) makes the geometry empty: no vertices and no bounds; zero sizes are flat but
// still have their vertices.

// Width along x, height along y, length along z. The chamfer (rounded edges) is clamped to
// half the smallest side when used.
struct Box {
    double width = 1, height = 1, length = 1;
    double chamferRadius = 0;
    int chamferSegmentCount = 5;
    double effectiveChamferRadius() const;
};

struct Sphere {
    double radius = 0.5;
    int segmentCount = 48;
};

// Axis y, centred.
struct Cylinder {
    double radius = 0.5, height = 1;
    int radialSegmentCount = 48;
};

// Axis y, centred; the top radius at +height/2. A zero radius closes that end to a point.
struct Cone {
    double topRadius = 0, bottomRadius = 0.5, height = 1;
    int radialSegmentCount = 48;
};

// Ring in the x-z plane around y.
struct Torus {
    double ringRadius = 0.5, pipeRadius = 0.25;
    int ringSegmentCount = 48, pipeSegmentCount = 24;
};

// Axis y, centred; `height` is the total height, caps included. When it is less than two cap
// radii the caps are flattened to fit it.
struct Capsule {
    double capRadius = 0.5, height = 2;
    int radialSegmentCount = 48, capSegmentCount = 24;
};

// Base w × l in the plane y = 0 centred on the origin, apex at (0, height, 0): y ∈ [0, height].
struct Pyramid {
    double width = 1, height = 1, length = 1;
};

// In the x-y plane facing +z, centred; texture (0, 0) at the top-left corner (−w/2, +h/2).
// The corner radius is clamped to half the shorter side.
struct Plane {
    double width = 1, height = 1;
    double cornerRadius = 0;
    int cornerSegmentCount = 10;
};

// The path's filled area in its own x-y, extruded over z ∈ [−depth/2, depth/2], with a straight
// 45° chamfer on the front and back rims (clamped to half the depth when used).
struct Shape {
    Path path;
    double extrusionDepth = 1;
    double chamferRadius = 0;
};

// Glyph outlines of `string` in `font`, in points, y up, the layout box's lower-left corner at
// the origin (the last line's descent above y = 0), extruded like a shape. The outline is made
// once when the geometry is created; changing the string afterwards does not redo it.
struct Text {
    std::string string;  // UTF-8; '\n' starts a new line
    double extrusionDepth = 1;
    QFont font;
    double flatness = 0.6;
    Path outline;
};

// Custom geometry.
enum class Semantic { vertex, normal, texcoord };

// Tightly packed float vectors: three per vertex and normal, two per texture coordinate.
// Texture (0, 0) is the image's top-left, v grows downward.
struct GeometrySource {
    Semantic semantic = Semantic::vertex;
    int componentCount = 3;
    std::vector<float> data;

    static GeometrySource vertices(const std::vector<geo::Vec3f>& v);
    static GeometrySource normals(const std::vector<geo::Vec3f>& n);
    static GeometrySource texcoords(const std::vector<geo::Vec2f>& t);

    std::size_t vectorCount() const {
        return componentCount > 0 ? data.size() / std::size_t(componentCount) : 0;
    }
    // Vector i (must be < vectorCount()); missing components read as 0.
    geo::Vec3f vec3(std::size_t i) const;
    geo::Vec2f vec2(std::size_t i) const;
};

// A list of triangles, three 32-bit indices each.
struct GeometryElement {
    std::vector<std::uint32_t> indices;
    std::size_t triangleCount() const { return indices.size() / 3; }
};

// Sources in the order vertex, normal, optional texcoord; element i is drawn with material
// i mod the material count. Zero vertices are allowed.
struct Mesh {
    std::vector<GeometrySource> sources;
    std::vector<GeometryElement> elements;

    // The first source of that semantic, or null.
    const GeometrySource* source(Semantic s) const;
    std::size_t vertexCount() const;
};

// A shape to draw and the materials to draw it with. Shared by every node (and clone) that
// shows it, and treated as immutable once a model is handed on: change a copy().
class Geometry {
public:
    enum class Kind {
        box,
        sphere,
        cylinder,
        cone,
        torus,
        capsule,
        pyramid,
        plane,
        shape,
        text,
        mesh
    };
    using Parameters = std::variant<Box, Sphere, Cylinder, Cone, Torus, Capsule, Pyramid, Plane,
                                    Shape, Text, Mesh>;

    explicit Geometry(Parameters parameters) : parameters_(std::move(parameters)) {}
    static std::shared_ptr<Geometry> make(Parameters parameters) {
        return std::make_shared<Geometry>(std::move(parameters));
    }

    static std::shared_ptr<Geometry> box(double width, double height, double length,
                                         double chamferRadius = 0);
    static std::shared_ptr<Geometry> sphere(double radius);
    static std::shared_ptr<Geometry> cylinder(double radius, double height);
    static std::shared_ptr<Geometry> cone(double topRadius, double bottomRadius, double height);
    static std::shared_ptr<Geometry> torus(double ringRadius, double pipeRadius);
    static std::shared_ptr<Geometry> capsule(double capRadius, double height);
    static std::shared_ptr<Geometry> pyramid(double width, double height, double length);
    static std::shared_ptr<Geometry> plane(double width, double height);
    static std::shared_ptr<Geometry> shape(Path path, double extrusionDepth);
    // Needs a QGuiApplication (the font database); without one, or for a string without
    // visible glyphs, the text is empty. Callable from any thread once the application exists.
    static std::shared_ptr<Geometry> text(std::string string, double extrusionDepth,
                                          const QFont& font, double flatness = 0.6);
    static std::shared_ptr<Geometry> custom(std::vector<GeometrySource> sources,
                                            std::vector<GeometryElement> elements);

    Kind kind() const { return Kind(parameters_.index()); }
    const Parameters& parameters() const { return parameters_; }
    Parameters& parameters() { return parameters_; }
    template <class P>
    const P* as() const {
        return std::get_if<P>(&parameters_);
    }
    template <class P>
    P* as() {
        return std::get_if<P>(&parameters_);
    }

    // True when there is nothing to draw: invalid sizes, an empty outline, no vertices.
    bool isEmpty() const;
    // Analytic for primitives, the vertices' bounds for custom geometry (non-finite vertices
    // skipped); nothing when empty.
    std::optional<Bounds> bounds() const;

    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    void setMaterials(std::vector<std::shared_ptr<Material>> materials) {
        materials_ = std::move(materials);
    }
    // The first material, or null.
    std::shared_ptr<Material> firstMaterial() const {
        return materials_.empty() ? nullptr : materials_.front();
    }
    // The material element i is drawn with (i mod count), or null without materials.
    std::shared_ptr<Material> materialForElement(std::size_t i) const {
        return materials_.empty() ? nullptr : materials_[i % materials_.size()];
    }

    // Same parameters, sources and elements; a new material list holding the same materials.
    std::shared_ptr<Geometry> copy() const { return std::make_shared<Geometry>(*this); }

private:
    Parameters parameters_;
    std::vector<std::shared_ptr<Material>> materials_;
};

}  // namespace qv::scene

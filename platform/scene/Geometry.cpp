/*
 * Makes geometries from sizes, paths, text or raw vertex data and works out their bounds. The
 * factories store a parameter struct in the variant without checking its sizes; validity is judged
 * later, when bounds() visits the variant and answers nothing for sizes it can't use. isEmpty()
 * rests wholly on that answer. Text does its real work up front: text() turns glyphs into an
 * outline, which then passes the same checks as a shape's path.
 */
#include "platform/scene/Geometry.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::scene {

namespace {

// A size that may be used: finite and not negative.
bool size(double v) {
    return std::isfinite(v) && v >= 0;
}

// Merges several lambdas into one callable so std::visit can pick by parameter type. With no
// catch-all lambda in bounds(), a new primitive added to the variant fails to compile there until
// it gets its own case.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// Takes half sizes: callers halve widths and heights but pass radii as they are.
std::optional<Bounds> centred(double hx, double hy, double hz) {
    return Bounds{{-hx, -hy, -hz}, {hx, hy, hz}};
}

// Depth is split evenly around z = 0 while x and y stay where the path has them, so the result is
// centred in z only.
std::optional<Bounds> outlineBounds(const Path& path, double depth) {
    auto b = path.bounds();
    if (!b) return std::nullopt;
    return Bounds{{b->min.x, b->min.y, -depth / 2}, {b->max.x, b->max.y, depth / 2}};
}

// Flattening the path just to see whether anything is left makes this cost grow with the outline,
// on every bounds() or isEmpty() call.
bool shapeValid(const Path& path, double depth, double chamfer) {
    return size(depth) && size(chamfer) && path.isFinite() && !path.flatten().empty();
}

}  // namespace

// An unusable chamfer counts as 0 here, although bounds() treats such a box as empty. A 4 × 2 × 6
// box asking for 3 gets min(3, 2 / 2) = 1.
double Box::effectiveChamferRadius() const {
    if (!size(chamferRadius)) return 0;
    return std::min(chamferRadius, std::min({width, height, length}) / 2);
}

GeometrySource GeometrySource::vertices(const std::vector<geo::Vec3f>& v) {
    GeometrySource s{Semantic::vertex, 3, {}};
    s.data.reserve(v.size() * 3);
    for (const auto& p : v) s.data.insert(s.data.end(), {p.x, p.y, p.z});
    return s;
}

GeometrySource GeometrySource::normals(const std::vector<geo::Vec3f>& n) {
    // Normals pack exactly like positions, so only the tag differs.
    GeometrySource s = vertices(n);
    s.semantic = Semantic::normal;
    return s;
}

GeometrySource GeometrySource::texcoords(const std::vector<geo::Vec2f>& t) {
    GeometrySource s{Semantic::texcoord, 2, {}};
    s.data.reserve(t.size() * 2);
    for (const auto& p : t) s.data.insert(s.data.end(), {p.x, p.y});
    return s;
}

// The test k < c keeps a short vector from reading into the next one: with two components, i = 1
// reads data[2] and data[3], and z is 0 rather than data[4]. A negative component count becomes 0,
// which makes all three read as 0.
geo::Vec3f GeometrySource::vec3(std::size_t i) const {
    std::size_t c = std::size_t(std::max(componentCount, 0));
    std::size_t base = i * c;
    auto at = [&](std::size_t k) { return k < c && base + k < data.size() ? data[base + k] : 0.f; };
    return {at(0), at(1), at(2)};
}

geo::Vec2f GeometrySource::vec2(std::size_t i) const {
    geo::Vec3f v = vec3(i);
    return {v.x, v.y};
}

// The pointer leads into the sources vector, so it is good only until that vector changes or the
// mesh goes away.
const GeometrySource* Mesh::source(Semantic s) const {
    for (const auto& src : sources)
        if (src.semantic == s) return &src;
    return nullptr;
}

std::size_t Mesh::vertexCount() const {
    const GeometrySource* v = source(Semantic::vertex);
    return v ? v->vectorCount() : 0;
}

// The factories fill the structs by position and leave the remaining fields, such as segment
// counts, at their defaults. The sizes are all doubles, so reordering a struct's fields would
// still compile but swap values here.
std::shared_ptr<Geometry> Geometry::box(double width, double height, double length,
                                        double chamferRadius) {
    return make(Box{width, height, length, chamferRadius});
}

std::shared_ptr<Geometry> Geometry::sphere(double radius) {
    return make(Sphere{radius});
}

std::shared_ptr<Geometry> Geometry::cylinder(double radius, double height) {
    return make(Cylinder{radius, height});
}

std::shared_ptr<Geometry> Geometry::cone(double topRadius, double bottomRadius, double height) {
    return make(Cone{topRadius, bottomRadius, height});
}

std::shared_ptr<Geometry> Geometry::torus(double ringRadius, double pipeRadius) {
    return make(Torus{ringRadius, pipeRadius});
}

std::shared_ptr<Geometry> Geometry::capsule(double capRadius, double height) {
    return make(Capsule{capRadius, height});
}

std::shared_ptr<Geometry> Geometry::pyramid(double width, double height, double length) {
    return make(Pyramid{width, height, length});
}

std::shared_ptr<Geometry> Geometry::plane(double width, double height) {
    return make(Plane{width, height});
}

std::shared_ptr<Geometry> Geometry::shape(Path path, double extrusionDepth) {
    return make(Shape{std::move(path), extrusionDepth});
}

std::shared_ptr<Geometry> Geometry::custom(std::vector<GeometrySource> sources,
                                           std::vector<GeometryElement> elements) {
    return make(Mesh{std::move(sources), std::move(elements)});
}

std::shared_ptr<Geometry> Geometry::text(std::string string, double extrusionDepth,
                                         const QFont& font, double flatness) {
    Text t{std::move(string), extrusionDepth, font, flatness, {}};
    t.outline.flatness = flatness;
    // Glyph outlines come from the font database, which exists only with a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return make(std::move(t));

    // Reads t.string because the parameter has been moved from. A trailing '\n' yields an empty
    // last line, which lifts the visible text by one line spacing.
    QStringList lines =
        QString::fromUtf8(t.string.data(), qsizetype(t.string.size())).split(QLatin1Char('\n'));
    QFontMetricsF metrics(font);
    double lineSpacing = metrics.lineSpacing();
    double descent = metrics.descent();
    qsizetype n = lines.size();
    // Each line is laid out at its own origin and shifted by its baseline. With two lines, spacing
    // 15 and descent 3, the baselines are 18 and 3.
    for (qsizetype k = 0; k < n; ++k) {
        QPainterPath glyphs;
        glyphs.addText(QPointF(0, 0), font, lines[k]);
        // Qt's y grows downward from the baseline; ours grows upward, the last line's
        // descent resting on y = 0.
        double baseline = double(n - 1 - k) * lineSpacing + descent;
        auto map = [&](const QPainterPath::Element& e) { return geo::Vec2d{e.x, baseline - e.y}; };
        for (int i = 0; i < glyphs.elementCount(); ++i) {
            const QPainterPath::Element& e = glyphs.elementAt(i);
            geo::Vec2d p = map(e);
            switch (e.type) {
                case QPainterPath::MoveToElement:
                    t.outline.moveTo(p.x, p.y);
                    break;
                case QPainterPath::LineToElement:
                    t.outline.lineTo(p.x, p.y);
                    break;
                case QPainterPath::CurveToElement:
                    // Qt stores a cubic as three elements: this one holds the first control point,
                    // the next two the second control point and the end. The bound keeps
                    // elementAt() in range, and i += 2 steps over the two data elements so they
                    // aren't handled again.
                    if (i + 2 < glyphs.elementCount()) {
                        geo::Vec2d c2 = map(glyphs.elementAt(i + 1));
                        geo::Vec2d end = map(glyphs.elementAt(i + 2));
                        t.outline.cubicTo(p.x, p.y, c2.x, c2.y, end.x, end.y);
                        i += 2;
                    }
                    break;
                case QPainterPath::CurveToDataElement:
                    break;
            }
        }
    }
    return make(std::move(t));
}

// Costs as much as bounds(), which walks every vertex of a mesh. Vertices decide the answer, not
// triangles.
bool Geometry::isEmpty() const {
    return !bounds().has_value();
}

std::optional<Bounds> Geometry::bounds() const {
    // The lambdas spell out their return type because std::nullopt and a Bounds value would
    // otherwise deduce different types.
    return std::visit(
        Overload{
            [](const Box& b) -> std::optional<Bounds> {
                if (!size(b.width) || !size(b.height) || !size(b.length) || !size(b.chamferRadius))
                    return std::nullopt;
                return centred(b.width / 2, b.height / 2, b.length / 2);
            },
            [](const Sphere& s) -> std::optional<Bounds> {
                if (!size(s.radius)) return std::nullopt;
                return centred(s.radius, s.radius, s.radius);
            },
            [](const Cylinder& c) -> std::optional<Bounds> {
                if (!size(c.radius) || !size(c.height)) return std::nullopt;
                return centred(c.radius, c.height / 2, c.radius);
            },
            [](const Cone& c) -> std::optional<Bounds> {
                if (!size(c.topRadius) || !size(c.bottomRadius) || !size(c.height))
                    return std::nullopt;
                // The wider end sets the extent in x and z, whichever end it is.
                double r = std::max(c.topRadius, c.bottomRadius);
                return centred(r, c.height / 2, r);
            },
            [](const Torus& t) -> std::optional<Bounds> {
                if (!size(t.ringRadius) || !size(t.pipeRadius)) return std::nullopt;
                // The outermost point lies one pipe radius beyond the ring's centre line: the
                // defaults 0.5 and 0.25 reach 0.75 in x and z, but only 0.25 in y.
                double r = t.ringRadius + t.pipeRadius;
                return centred(r, t.pipeRadius, r);
            },
            [](const Capsule& c) -> std::optional<Bounds> {
                if (!size(c.capRadius) || !size(c.height)) return std::nullopt;
                return centred(c.capRadius, c.height / 2, c.capRadius);
            },
            [](const Pyramid& p) -> std::optional<Bounds> {
                if (!size(p.width) || !size(p.height) || !size(p.length)) return std::nullopt;
                return Bounds{{-p.width / 2, 0, -p.length / 2},
                              {p.width / 2, p.height, p.length / 2}};
            },
            [](const Plane& p) -> std::optional<Bounds> {
                // The corner radius can't change the box, but an unusable one still makes the
                // plane empty.
                if (!size(p.width) || !size(p.height) || !size(p.cornerRadius)) return std::nullopt;
                return centred(p.width / 2, p.height / 2, 0);
            },
            [](const Shape& s) -> std::optional<Bounds> {
                if (!shapeValid(s.path, s.extrusionDepth, s.chamferRadius)) return std::nullopt;
                return outlineBounds(s.path, s.extrusionDepth);
            },
            [](const Text& t) -> std::optional<Bounds> {
                if (!shapeValid(t.outline, t.extrusionDepth, 0)) return std::nullopt;
                return outlineBounds(t.outline, t.extrusionDepth);
            },
            [](const Mesh& m) -> std::optional<Bounds> {
                const GeometrySource* v = m.source(Semantic::vertex);
                if (!v) return std::nullopt;
                std::optional<Bounds> box;
                for (std::size_t i = 0, n = v->vectorCount(); i < n; ++i) {
                    geo::Vec3d p = v->vec3(i).to<double>();
                    // A NaN would make min and max depend on argument order, so the whole vertex
                    // is dropped, even if just one coordinate is bad.
                    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
                    // The first finite vertex seeds the box; starting from a zero box would
                    // wrongly pull in the origin. If none is finite, the result stays empty.
                    if (!box) {
                        box = Bounds{p, p};
                        continue;
                    }
                    box->min = {std::min(box->min.x, p.x), std::min(box->min.y, p.y),
                                std::min(box->min.z, p.z)};
                    box->max = {std::max(box->max.x, p.x), std::max(box->max.y, p.y),
                                std::max(box->max.z, p.z)};
                }
                return box;
            },
        },
        parameters_);
}

}  // namespace qv::scene

#pragma once

#include <optional>
#include <vector>

#include "platform/geometry/Vector.h"

namespace qv::scene {

// A closed 2D outline made of straight and curved pieces, in its own x-y (y up), for extruded
// shapes. Filled with the non-zero rule: a contour drawn the other way round inside another
// is a hole; contours may cross themselves and each other.
class Path {
public:
    enum class Verb { move, line, quad, cubic, close };
    struct Element {
        Verb verb;
        // move/line: p[0]; quad: control p[0], end p[1]; cubic: controls p[0], p[1], end p[2].
        geo::Vec2d p[3];
    };

    // Largest distance of the flattened outline from the true curve. Not positive or not
    // finite means the default.
    static constexpr double defaultFlatness = 0.6;
    double flatness = defaultFlatness;

    void moveTo(double x, double y);
    // A line, quad or cubic without a preceding moveTo starts at (0, 0), or where the last
    // contour started when it follows a close.
    void lineTo(double x, double y);
    void quadTo(double cx, double cy, double x, double y);
    void cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void close();

    // Counter-clockwise contours, like the platform's path helpers.
    void addRect(double x, double y, double width, double height);
    // Corner radii are clamped to half the side they lie on.
    void addRoundedRect(double x, double y, double width, double height, double rx, double ry);
    // Appends the other path's contours as they are; this path's flatness stays.
    void append(const Path& other);
    // The same contours, each drawn the other way round from its last point (curves keep their
    // shape, controls swapped), in the same order and keeping the flatness. Appended to an
    // outline it encloses, a reversed contour is a hole, which is how a frame is drawn with the
    // counter-clockwise helpers above.
    Path reversed() const;

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // Every coordinate finite.
    bool isFinite() const;

    // The outline as closed polygons (every contour implicitly closed, the closing point not
    // repeated), curves cut into pieces no farther than `flatness` from the curve. Contours
    // with fewer than 3 points are left out. A path with a non-finite coordinate gives none.
    std::vector<std::vector<geo::Vec2d>> flatten() const;
    std::vector<std::vector<geo::Vec2d>> flatten(double flatness) const;

    struct Bounds2 {
        geo::Vec2d min, max;
    };
    // Bounds of the flattened outline; nothing when it has no contour.
    std::optional<Bounds2> bounds() const;

private:
    std::vector<Element> elements_;
    geo::Vec2d current_{};
    geo::Vec2d start_{};
    bool open_ = false;
};

// Non-zero fill of closed polygons as a list of triangles (three points each, counter-clockwise).
// Holes, both windings, self-crossing and overlapping contours are handled; non-finite input
// gives nothing.
std::vector<geo::Vec2d> fillNonZero(const std::vector<std::vector<geo::Vec2d>>& contours);

// The winding number of the contours around p (counter-clockwise counts +1).
int windingNumber(const std::vector<std::vector<geo::Vec2d>>& contours, geo::Vec2d p);

}  // namespace qv::scene

#include "platform/graphics/ContinuousCorners.h"

#include <algorithm>
#include <cmath>

namespace qv::gfx {

namespace {

// How far along each edge the continuous corner reaches, in radii.
constexpr double reach = 1.52866483;

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const QRectF r = rect.normalized();
    if (r.isEmpty() || !std::isfinite(radius)) return path;
    const double half = std::min(r.width(), r.height()) / 2;
    radius = std::max(0.0, radius);
    if (radius == 0) {
        path.addRect(r);
        return path;
    }
    if (reach * radius > half) {
        path.addRoundedRect(r, std::min(radius, half), std::min(radius, half));
        return path;
    }

    // One corner's pieces in a frame where the corner is the origin, `a` runs back along the
    // edge that arrives and `b` along the edge that leaves.
    struct Piece {
        double c1a, c1b, c2a, c2b, ea, eb;
    };
    static constexpr Piece pieces[] = {
        {1.08849323, 0, 0.86840689, 0, 0.63149399, 0.07491100},
        {0.37282392, 0.16905899, 0.16905899, 0.37282392, 0.07491100, 0.63149399},
        {0, 0.86840689, 0, 1.08849323, 0, reach},
    };
    // Each corner: its point, the unit step back along the arriving edge and along the leaving one.
    struct Corner {
        QPointF at, back, leave;
    };
    const Corner corners[] = {
        {r.topRight(), {-1, 0}, {0, 1}},
        {r.bottomRight(), {0, -1}, {-1, 0}},
        {r.bottomLeft(), {1, 0}, {0, -1}},
        {r.topLeft(), {0, 1}, {1, 0}},
    };
    path.moveTo(r.left() + reach * radius, r.top());
    for (const Corner& c : corners) {
        const auto point = [&](double a, double b) {
            return c.at + radius * (a * c.back + b * c.leave);
        };
        path.lineTo(point(reach, 0));
        for (const Piece& p : pieces)
            path.cubicTo(point(p.c1a, p.c1b), point(p.c2a, p.c2b), point(p.ea, p.eb));
    }
    path.closeSubpath();
    return path;
}

}  // namespace qv::gfx

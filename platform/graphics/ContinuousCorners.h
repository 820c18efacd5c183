#pragma once

#include <QPainterPath>
#include <QRectF>

namespace qv::gfx {

// A rounded rectangle whose corners have continuous curvature (a squircle): each corner's curve
// starts 1.52866483 · radius from the corner along both edges and bends in three cubic pieces,
// so the straight edge flows into the curve without the kink of a circular arc. Where the
// rectangle is too small for that run (a capsule), the corners are circular arcs of radius
// min(radius, half the shorter side). Clockwise in y-down coordinates, from the top edge.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

}  // namespace qv::gfx

#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <functional>

namespace qv::gfx {

// A shadow cast by what is drawn: its alpha, blurred by a Gaussian of sigma = blurRadius / 2,
// tinted with the colour (whose alpha scales it) and moved by the offset. Offset and radius are
// in device-independent pixels of the painter's device, whatever the painter's transform; y
// grows downwards.
struct DropShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
};

// Draws `content` into an offscreen layer with the painter's transform and hints, then
// composites the layer's shadow and the layer above it through the painter's clip, opacity and
// composition mode: everything `content` draws casts one shadow together. `bounds`, in the
// painter's current coordinates, holds what `content` draws (the layer covers only it).
void drawWithShadow(QPainter& painter, const QRectF& bounds, const DropShadow& shadow,
                    const std::function<void(QPainter&)>& content);

}  // namespace qv::gfx

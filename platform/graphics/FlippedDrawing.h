#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QString>

#include "platform/graphics/BitmapContext.h"

namespace qv::gfx {

// Vector drawing on a bitmap context in the space vector drawings are written in: origin at the
// bottom left, y up, one unit a pixel. The painter is flipped once when the drawing starts, so
// rectangles (given by their lower-left corner), ellipses in rectangles, polygons, Bézier paths
// and a drawing's own translate-and-scale take their coordinates as written. Antialiased; the
// drawing ends when this object goes.
class FlippedDrawing {
public:
    explicit FlippedDrawing(BitmapContext& context);
    FlippedDrawing(const FlippedDrawing&) = delete;
    FlippedDrawing& operator=(const FlippedDrawing&) = delete;

    QPainter& painter() { return painter_; }

    // A stroke `width` units wide in the current drawing space (so it scales with the drawing),
    // with butt caps and mitred joins.
    static QPen stroke(const QColor& color, double width);

    // One line of `text` in `font` at `pixelSize` pixels, `tracking` pixels added after every
    // character, measured with that spacing and centred on x, its baseline at y (both in the
    // context's y-up pixels, whatever the current transform). False, drawing nothing, without a
    // QGuiApplication: fonts need one.
    bool centredLine(const QString& text, QFont font, double pixelSize, double tracking,
                     const QColor& color, double x, double baseline);

private:
    QPainter painter_;
};

}  // namespace qv::gfx

#include "platform/graphics/FlippedDrawing.h"

#include <QFontMetricsF>
#include <QGuiApplication>

namespace qv::gfx {

FlippedDrawing::FlippedDrawing(BitmapContext& context) : painter_(&context.qimage()) {
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.translate(0, double(context.height()));
    painter_.scale(1, -1);
}

QPen FlippedDrawing::stroke(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

bool FlippedDrawing::centredLine(const QString& text, QFont font, double pixelSize, double tracking,
                                 const QColor& color, double x, double baseline) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QPaintDevice* device = painter_.device();
    // Point sizes follow the device's resolution; this keeps the size in the bitmap's pixels.
    font.setPointSizeF(pixelSize * 72.0 / double(device->logicalDpiY()));
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    const double width = QFontMetricsF(font, device).horizontalAdvance(text);
    painter_.save();
    // Glyphs are drawn upright: the text alone leaves the flipped space.
    painter_.resetTransform();
    painter_.setFont(font);
    painter_.setPen(color);
    painter_.drawText(QPointF(x - width / 2, double(device->height()) - baseline), text);
    painter_.restore();
    return true;
}

}  // namespace qv::gfx

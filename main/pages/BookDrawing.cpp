#include "main/pages/BookDrawing.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include "platform/symbols/Symbols.h"

namespace qv::bookDrawing {

QFont systemFont(double points, QFont::Weight weight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(points + 0.5));
    font.setWeight(weight);
    return font;
}

QFont georgia(double points, bool italic, QFont::Weight weight) {
    static const QString family = [] {
        for (const QString& name :
             {QStringLiteral("Georgia"), QStringLiteral("Gelasio"), QStringLiteral("DejaVu Serif")})
            if (QFontDatabase::hasFamily(name)) return name;
        return QStringLiteral("serif");
    }();
    QFont font(family);
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(int(points + 0.5));
    font.setItalic(italic);
    font.setWeight(weight);
    return font;
}

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

QPainterPath continuousRect(const QRectF& r, double left, double right) {
    // Each corner starts 1.28 radii from its vertex and bends on one cubic whose handles sit
    // close to the vertex, so its curvature grows from the straight edge instead of jumping.
    constexpr double reach = 1.28;
    constexpr double handle = 0.36;
    const auto clampRadius = [&](double radius) {
        return std::min(radius * reach, std::min(r.width(), r.height()) / 2);
    };
    const double a = clampRadius(left), b = clampRadius(right);
    const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    QPainterPath path;
    path.moveTo(x0 + a, y0);
    path.lineTo(x1 - b, y0);
    path.cubicTo(x1 - b * handle, y0, x1, y0 + b * handle, x1, y0 + b);
    path.lineTo(x1, y1 - b);
    path.cubicTo(x1, y1 - b * handle, x1 - b * handle, y1, x1 - b, y1);
    path.lineTo(x0 + a, y1);
    path.cubicTo(x0 + a * handle, y1, x0, y1 - a * handle, x0, y1 - a);
    path.lineTo(x0, y0 + a);
    path.cubicTo(x0, y0 + a * handle, x0 + a * handle, y0, x0 + a, y0);
    path.closeSubpath();
    return path;
}

void fillWithShadow(QPainter& painter, const QPainterPath& path, const QColor& colour, double alpha,
                    double blur, double dx, double dy) {
    painter.save();
    painter.setPen(Qt::NoPen);
    // A few widening rings of falling opacity stand in for the blur of a small shadow.
    const int rings = std::max(1, int(blur * 2));
    for (int i = rings; i >= 1; --i) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * blur * i / rings);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath ring = path.united(stroker.createStroke(path));
        painter.setBrush(QColor(0, 0, 0, int(255 * alpha / (rings + 1))));
        painter.drawPath(ring.translated(dx, dy));
    }
    painter.setBrush(QColor(0, 0, 0, int(255 * alpha / (rings + 1))));
    painter.drawPath(path.translated(dx, dy));
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

void drawSymbol(QPainter& painter, std::string_view name, const QRectF& rect, double points,
                QFont::Weight weight, const QColor& colour) {
    const QIcon icon = symbolIcon(name, points, weight, colour);
    const QRectF box(rect.center().x() - points / 2, rect.center().y() - points / 2, points,
                     points);
    icon.paint(&painter, box.toAlignedRect());
}

QFont eyebrowFont() {
    QFont font = systemFont(11, QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.45);
    return font;
}

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace qv::bookDrawing

/*
 * Measures, shortens and paints text, and builds the fills, gradients and colours that go with it.
 * Shortening counts grapheme clusters rather than QString's UTF-16 units, so an accented letter or
 * emoji isn't split. The helpers keep no state, and text drawing restores the painter it was
 * given.
 */
#include "main/look/Painting.h"

#include <QFontMetricsF>
#include <cmath>

#include "main/look/Strings.h"
#include "platform/text/Text.h"

namespace qv::paint {

double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
              double x, double top) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // Qt places text by its baseline. Rounding the ascent up, say 12.3 to 13, keeps the baseline
    // on a whole unit when `top` is whole.
    painter.drawText(QPointF(x, top + std::ceil(QFontMetricsF(font).ascent())), text);
    painter.restore();
}

void drawCentredText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                     double centreX, double top) {
    drawText(painter, text, font, color, centreX - textWidth(text, font) / 2, top);
}

qsizetype graphemeCount(const QString& text) {
    return qsizetype(text::graphemeCount(text.toStdString()));
}

QString graphemePrefix(const QString& text, qsizetype count) {
    // Must come before the cast below, where a negative count would turn into a huge unsigned one.
    if (count <= 0) return {};
    return look::qstring(text::graphemePrefix(text.toStdString(), std::size_t(count)));
}

// With limit 10 and keep 9, a text of 11 characters becomes 9 and the ellipsis, while one of 10
// stays whole.
QString cut(const QString& text, qsizetype limit, qsizetype keep) {
    return graphemeCount(text) > limit ? graphemePrefix(text, keep) + QStringLiteral("…") : text;
}

QString fitWidth(QString text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    // `count` tracks the current length, ellipsis included: "abcdef" becomes "abcd…", then "abc…".
    // At worst "…" alone remains, even if that is still wider than `width`.
    for (qsizetype count = graphemeCount(text);
         metrics.horizontalAdvance(text) > width && count >= 2; --count)
        text = graphemePrefix(text, count - 2) + QStringLiteral("…");
    return text;
}

QColor rgb(int r, int g, int b, double alpha) {
    QColor colour(r, g, b);
    colour.setAlphaF(float(alpha));
    return colour;
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush) {
    painter.fillPath(roundedRect(rect, radius), brush);
}

QLinearGradient angledGradient(const QRectF& box, double degrees,
                               std::initializer_list<QColor> colours) {
    const double theta = degrees * M_PI / 180;
    const double dx = std::cos(theta), dy = std::sin(theta);
    // Half the box's extent along the direction, so the end colours fall on its outermost edges or
    // corners. A 200 × 100 box gives 50 at 90° and about 106 at 45°.
    const double half = (std::abs(box.width() * dx) + std::abs(box.height() * dy)) / 2;
    const QPointF centre = box.center();
    QLinearGradient gradient(centre - QPointF(dx, dy) * half, centre + QPointF(dx, dy) * half);
    const qsizetype n = qsizetype(colours.size());
    qsizetype i = 0;
    // Three colours land at 0, 0.5 and 1; a single one goes to 0, which avoids dividing by zero.
    for (const QColor& colour : colours)
        gradient.setColorAt(n > 1 ? double(i++) / double(n - 1) : 0, colour);
    return gradient;
}

void fillWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& brush,
                    const gfx::DropShadow& shadow) {
    gfx::drawWithShadow(painter, path.boundingRect(), shadow,
                        [&](QPainter& layer) { layer.fillPath(path, brush); });
}

QRectF qrect(const geo::Rect& rect) {
    return {rect.minX(), rect.minY(), rect.width(), rect.height()};
}

}  // namespace qv::paint

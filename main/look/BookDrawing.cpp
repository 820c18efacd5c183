/*
 * Supplies shapes, pictograms, a caption font and text labels to views that paint themselves or
 * build widgets. The functions share no state: each works from its arguments and either paints at
 * once or returns a finished object for the caller to use.
 */
#include "main/look/BookDrawing.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

#include "platform/symbols/Symbols.h"

namespace qv::bookDrawing {

QPainterPath continuousRect(const QRectF& r, double left, double right) {
    if (left == right) return gfx::continuousRoundedRect(r, left);
    // Each half of the outline from a rounded rectangle of its own radius, overlapping by
    // more than either corner's run so that the straight edges join.
    const double overlap = 2 * std::max(left, right);
    const double middle = r.center().x();
    // Radii 4 and 12 give an overlap of 24, which buries each part's inner corners in the other
    // part. The rectangle must be at least four times the larger radius wide, or a part would
    // reach past the far edge.
    const QRectF leftPart(r.left(), r.top(), middle - r.left() + overlap, r.height());
    const QRectF rightPart(middle - overlap, r.top(), r.right() - middle + overlap, r.height());
    return gfx::continuousRoundedRect(leftPart, left)
        .united(gfx::continuousRoundedRect(rightPart, right))
        .simplified();
}

void drawSymbol(QPainter& painter, std::string_view name, const QRectF& rect, double points,
                QFont::Weight weight, const QColor& colour) {
    const QIcon icon = symbolIcon(name, points, weight, colour);
    // Just the centre of `rect` counts, not its size. Rounding outward to whole units can enlarge
    // the square: 2.5…18.5 becomes 2…19.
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

QLabel* label(const QString& text, const QFont& font, const QColor& colour) {
    // Made without a parent, so the caller owns it until a parent or layout takes it.
    auto* made = new QLabel(text);
    made->setTextFormat(Qt::PlainText);
    made->setFont(font);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

}  // namespace qv::bookDrawing

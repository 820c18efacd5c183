#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <string>
#include <string_view>

#include "main/look/Fonts.h"
#include "main/look/Painting.h"
#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "platform/graphics/ContinuousCorners.h"

class QLabel;
class QPainter;

// What the book's views draw with: fonts, colours, continuous-cornered shapes and pictograms.
namespace qv::bookDrawing {

// The pages' interface font (DejaVu Sans: its digits are of equal width) and the postcards'
// serif, in design points.
using look::systemFont;
inline QFont georgia(double points, bool italic = false) {
    return look::serifFont(points, italic ? look::Face::italic : look::Face::regular);
}

// A rectangle whose corners ease into its edges: radius `left` at both left corners, `right`
// at both right ones.
QPainterPath continuousRect(const QRectF& rect, double left, double right);
inline QPainterPath continuousRect(const QRectF& rect, double radius) {
    return gfx::continuousRoundedRect(rect, radius);
}

// Shadowed fills are the shell's: the platform's drop shadow, in screen points.
using paint::fillWithShadow;

// A pictogram `points` high centred in `rect`.
void drawSymbol(QPainter& painter, std::string_view name, const QRectF& rect, double points,
                QFont::Weight weight, const QColor& colour);

// Draws a text in capitals with letter spacing: the book's eyebrow captions.
QFont eyebrowFont();

using look::qstring;

// A label of plain text (user and gift texts are never read as markup) in a font and colour.
QLabel* label(const QString& text, const QFont& font, const QColor& colour);

}  // namespace qv::bookDrawing

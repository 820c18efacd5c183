#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <initializer_list>

#include "main/look/Fonts.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/DropShadow.h"

// What the custom-drawn layers of the shell (album card, shelf, lifted photo, capsule buttons)
// share: text placed by its line box, cuts by user-perceived characters, rounded fills, angled
// gradients and shadowed fills. Sizes are in the painter's logical units (design points).
namespace qv::paint {

double textWidth(const QString& text, const QFont& font);

// One line of text whose line box has its top-left corner at (x, top): its baseline lies
// ceil(ascent) below the top.
void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
              double x, double top);
// The same line starting half its measured width left of `centreX`.
void drawCentredText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                     double centreX, double top);

// User-perceived characters (extended grapheme clusters) of `text`, and its first `count`.
qsizetype graphemeCount(const QString& text);
QString graphemePrefix(const QString& text, qsizetype count);

// A text of more than `limit` characters becomes its first `keep` characters and "…".
QString cut(const QString& text, qsizetype limit, qsizetype keep);
// While wider than `width` in `font` and at least 2 characters long, the text loses its last two
// characters for a "…" (so each pass shortens it by one and the ellipsis stays at the end).
QString fitWidth(QString text, const QFont& font, double width);

// sRGB from components out of 255.
QColor rgb(int r, int g, int b, double alpha = 1);

QPainterPath roundedRect(const QRectF& rect, double radius);
void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush);

// A gradient across `box` at `degrees` in y-down coordinates: through the centre along
// (cos θ, sin θ), as long as the box's extent along that line, colours spread evenly (90°
// runs from the top edge to the bottom edge).
QLinearGradient angledGradient(const QRectF& box, double degrees,
                               std::initializer_list<QColor> colours);

// Fills `path` with `brush`, casting `shadow` (in screen points, y down).
void fillWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& brush,
                    const gfx::DropShadow& shadow);

QRectF qrect(const geo::Rect& rect);

}  // namespace qv::paint

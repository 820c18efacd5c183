/*
 * Turns a symbol name into a QIcon that draws itself from strokes. symbolIcon() looks the name up
 * in a static table of outline functions and hands the match to a SymbolEngine, which keeps it
 * together with the fill flag, size, weight and colour. Qt later asks the engine to paint or to
 * make a pixmap; both end in paint(), which builds the path anew and scales the unit box to the
 * target. One outline therefore serves all sizes, and its stroke grows with the picture.
 */
#include "platform/symbols/Symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

namespace qv {
namespace {

// A pictogram's outline in a unit box (y down), stroked; a ".fill" name is filled too.
using Outline = std::function<QPainterPath()>;

// A new subpath of straight strokes through the points.
void polyline(QPainterPath& path, std::initializer_list<QPointF> points) {
    // The list must not be empty, as its first point is read before the loop. moveTo() leaves
    // earlier subpaths alone, so several calls build up one picture. The path's current point ends
    // at the last point given, where some outlines carry on with a curve.
    auto point = points.begin();
    path.moveTo(*point);
    while (++point != points.end()) path.lineTo(*point);
}

// A push pin, head up, leaning on its needle.
QPainterPath pin() {
    QPainterPath path;
    polyline(path, {{0.34, 0.12},
                    {0.66, 0.12},
                    {0.60, 0.20},
                    {0.62, 0.44},
                    {0.74, 0.58},
                    {0.26, 0.58},
                    {0.38, 0.44},
                    {0.40, 0.20}});
    // Completes the head's outline, which "pin.fill" also fills. The needle below is a single line
    // without area, so it is only stroked.
    path.closeSubpath();
    polyline(path, {{0.50, 0.58}, {0.50, 0.90}});
    return path;
}

// Two curves, over the top from the left corner to the right one and back underneath, around a
// circle of radius 0.13. The control points mirror each other about y = 0.50, at 0.18 and 0.82;
// keep them paired to keep the shape even.
QPainterPath eye() {
    QPainterPath path;
    path.moveTo(0.08, 0.50);
    path.cubicTo(0.30, 0.18, 0.70, 0.18, 0.92, 0.50);
    path.cubicTo(0.70, 0.82, 0.30, 0.82, 0.08, 0.50);
    path.addEllipse(QPointF(0.5, 0.5), 0.13, 0.13);
    return path;
}

// Built on the first call and shared from then on. The keys are views of string literals, which
// last as long as the program; a key made from a temporary string would dangle. A new name needs
// its entry here, and the comment in the header lists the names too.
const std::map<std::string_view, Outline>& outlines() {
    static const std::map<std::string_view, Outline> table{
        {"chevron.left",
         [] {
             QPainterPath path;
             polyline(path, {{0.62, 0.14}, {0.30, 0.50}, {0.62, 0.86}});
             return path;
         }},
        {"chevron.right",
         [] {
             QPainterPath path;
             polyline(path, {{0.38, 0.14}, {0.70, 0.50}, {0.38, 0.86}});
             return path;
         }},
        {"pin", [] { return pin(); }},
        {"pin.fill", [] { return pin(); }},
        {"pin.slash",
         [] {
             // The stroke is added to the plain pin as a subpath of its own, so a change to pin()
             // shows here as well.
             QPainterPath path = pin();
             polyline(path, {{0.16, 0.12}, {0.84, 0.88}});
             return path;
         }},
        {"checkmark",
         [] {
             QPainterPath path;
             polyline(path, {{0.18, 0.54}, {0.40, 0.76}, {0.82, 0.26}});
             return path;
         }},
        {"moon.stars",
         [] {
             QPainterPath path;
             // A crescent: the outer arc and an inner one cut from a shifted circle.
             path.arcMoveTo(0.12, 0.22, 0.66, 0.66, 110);
             // Qt measures arc angles in degrees, counter-clockwise from three o'clock, and a
             // negative sweep runs clockwise. This arc turns 250 degrees from 110 to 360, ending
             // at (0.78, 0.55).
             path.arcTo(0.12, 0.22, 0.66, 0.66, 110, 250);
             // Starts near (0.79, 0.53), close to where the outer arc ended, and arcTo() bridges
             // the small gap with a line. The clockwise sweep ends near (0.36, 0.23), beside the
             // outer arc's start at about (0.34, 0.24).
             path.arcTo(0.30, 0.14, 0.52, 0.52, -30, -190);
             // Two strokes crossing at (0.80, 0.18) make the star.
             polyline(path, {{0.80, 0.08}, {0.80, 0.28}});
             polyline(path, {{0.70, 0.18}, {0.90, 0.18}});
             return path;
         }},
        {"trash",
         [] {
             QPainterPath path;
             // The handle's feet and the can's open top also lie on this line at y = 0.24, so
             // moving it means moving all three.
             polyline(path, {{0.16, 0.24}, {0.84, 0.24}});
             polyline(path, {{0.38, 0.24}, {0.40, 0.12}, {0.60, 0.12}, {0.62, 0.24}});
             polyline(path, {{0.24, 0.24}, {0.30, 0.88}, {0.70, 0.88}, {0.76, 0.24}});
             polyline(path, {{0.42, 0.40}, {0.43, 0.74}});
             polyline(path, {{0.58, 0.40}, {0.57, 0.74}});
             return path;
         }},
        {"eye", [] { return eye(); }},
        {"eye.slash",
         [] {
             QPainterPath path = eye();
             polyline(path, {{0.18, 0.16}, {0.82, 0.84}});
             return path;
         }},
        {"photo",
         [] {
             QPainterPath path;
             path.addRoundedRect(QRectF(0.10, 0.20, 0.80, 0.62), 0.08, 0.08);
             polyline(path, {{0.18, 0.74}, {0.40, 0.48}, {0.56, 0.64}, {0.66, 0.54}, {0.82, 0.74}});
             path.addEllipse(QPointF(0.66, 0.36), 0.06, 0.06);
             return path;
         }},
        {"photo.stack",
         [] {
             QPainterPath path;
             path.addRoundedRect(QRectF(0.10, 0.30, 0.68, 0.56), 0.07, 0.07);
             // Nothing is filled, so overlapping parts would show through one another. Of the
             // picture behind, only the top and right edges are drawn, clear of the front one.
             polyline(path, {{0.22, 0.20}, {0.86, 0.20}, {0.86, 0.72}});
             polyline(path, {{0.18, 0.78}, {0.36, 0.56}, {0.50, 0.70}, {0.70, 0.78}});
             return path;
         }},
        {"book",
         [] {
             QPainterPath path;
             path.moveTo(0.50, 0.26);
             path.cubicTo(0.38, 0.18, 0.22, 0.18, 0.10, 0.22);
             path.lineTo(0.10, 0.82);
             path.cubicTo(0.22, 0.78, 0.38, 0.78, 0.50, 0.86);
             path.cubicTo(0.62, 0.78, 0.78, 0.78, 0.90, 0.82);
             path.lineTo(0.90, 0.22);
             // Comes back to the starting point at the top of the fold, from where the next line
             // runs straight down as the spine.
             path.cubicTo(0.78, 0.18, 0.62, 0.18, 0.50, 0.26);
             path.lineTo(0.50, 0.86);
             return path;
         }},
        {"gift",
         [] {
             QPainterPath path;
             path.addRect(QRectF(0.12, 0.34, 0.76, 0.18));
             path.addRect(QRectF(0.18, 0.52, 0.64, 0.36));
             polyline(path, {{0.50, 0.34}, {0.50, 0.88}});
             path.moveTo(0.50, 0.34);
             // Each loop of the bow is one curve that leaves the knot at (0.50, 0.34) and returns
             // to it. The second mirrors the first about x = 0.50, drawn in the opposite
             // direction.
             path.cubicTo(0.30, 0.06, 0.14, 0.28, 0.50, 0.34);
             path.cubicTo(0.86, 0.28, 0.70, 0.06, 0.50, 0.34);
             return path;
         }},
        {"lock",
         [] {
             QPainterPath path;
             path.addRoundedRect(QRectF(0.20, 0.44, 0.60, 0.44), 0.08, 0.08);
             polyline(path, {{0.32, 0.44}, {0.32, 0.32}});
             // The box is centred on (0.50, 0.32), so 180 degrees is (0.32, 0.32), where the left
             // leg stopped. Half a turn clockwise goes over the top to (0.68, 0.32), where the
             // right leg begins.
             path.arcTo(QRectF(0.32, 0.12, 0.36, 0.40), 180, -180);
             path.lineTo(0.68, 0.44);
             return path;
         }},
        {"exclamationmark.circle",
         [] {
             QPainterPath path;
             path.addEllipse(QPointF(0.5, 0.5), 0.40, 0.40);
             polyline(path, {{0.50, 0.28}, {0.50, 0.56}});
             // A stroke only 0.01 long, which the pen's round caps turn into a dot.
             polyline(path, {{0.50, 0.70}, {0.50, 0.71}});
             return path;
         }},
        {"checkmark.seal",
         [] {
             QPainterPath path;
             // A rosette of twelve points around the check.
             for (int i = 0; i <= 24; ++i) {
                 // Steps of 15 degrees alternate between the radii 0.42 and 0.35. Step 0 lies at
                 // (0.92, 0.50), and step 24 is even too and a full turn later, so the outline
                 // meets its start without closeSubpath().
                 const double angle = M_PI * i / 12;
                 const double r = i % 2 == 0 ? 0.42 : 0.35;
                 const QPointF p(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
                 if (i == 0)
                     path.moveTo(p);
                 else
                     path.lineTo(p);
             }
             polyline(path, {{0.34, 0.52}, {0.46, 0.63}, {0.67, 0.39}});
             return path;
         }},
        {"mountain.2",
         [] {
             QPainterPath path;
             polyline(path, {{0.06, 0.82}, {0.36, 0.30}, {0.56, 0.62}, {0.68, 0.44}, {0.94, 0.82}});
             // Draws the base, from (0.94, 0.82) back to (0.06, 0.82).
             path.closeSubpath();
             return path;
         }},
        {"plus",
         [] {
             QPainterPath path;
             polyline(path, {{0.50, 0.16}, {0.50, 0.84}});
             polyline(path, {{0.16, 0.50}, {0.84, 0.50}});
             return path;
         }},
        {"arrow.uturn.backward",
         [] {
             QPainterPath path;
             polyline(path, {{0.34, 0.18}, {0.16, 0.36}, {0.34, 0.54}});
             polyline(path, {{0.16, 0.36}, {0.62, 0.36}});
             // Continues from (0.62, 0.36), the end of the shaft, so the shaft has to be the last
             // polyline before the curve.
             path.cubicTo(0.98, 0.36, 0.98, 0.82, 0.62, 0.82);
             path.lineTo(0.40, 0.82);
             return path;
         }},
        {"arrow.triangle.2.circlepath",
         [] {
             QPainterPath path;
             // Without this move, arcTo() would first draw a line from the current point to the
             // start of the arc. The arc then runs clockwise from 200 to 50 degrees.
             path.arcMoveTo(0.16, 0.16, 0.68, 0.68, 200);
             path.arcTo(0.16, 0.16, 0.68, 0.68, 200, -150);
             polyline(path, {{0.86, 0.24}, {0.74, 0.42}, {0.56, 0.30}});
             // The second half is the first turned by 180 degrees: 200 becomes 20, and each
             // arrowhead point (x, y) becomes (1 - x, 1 - y), as (0.86, 0.24) becomes (0.14,
             // 0.76). Change both halves together.
             path.arcMoveTo(0.16, 0.16, 0.68, 0.68, 20);
             path.arcTo(0.16, 0.16, 0.68, 0.68, 20, -150);
             polyline(path, {{0.14, 0.76}, {0.26, 0.58}, {0.44, 0.70}});
             return path;
         }},
        {"square.and.arrow.up",
         [] {
             QPainterPath path;
             // The box stays open at its top between x = 0.34 and x = 0.66, which leaves room for
             // the arrow's shaft.
             polyline(path, {{0.34, 0.42},
                             {0.22, 0.42},
                             {0.22, 0.90},
                             {0.78, 0.90},
                             {0.78, 0.42},
                             {0.66, 0.42}});
             polyline(path, {{0.50, 0.62}, {0.50, 0.08}});
             polyline(path, {{0.34, 0.24}, {0.50, 0.08}, {0.66, 0.24}});
             return path;
         }},
        {"square.and.arrow.down",
         [] {
             QPainterPath path;
             polyline(path, {{0.34, 0.42},
                             {0.22, 0.42},
                             {0.22, 0.90},
                             {0.78, 0.90},
                             {0.78, 0.42},
                             {0.66, 0.42}});
             polyline(path, {{0.50, 0.08}, {0.50, 0.66}});
             // The middle point repeats the lower end of the shaft, so the two have to move
             // together.
             polyline(path, {{0.34, 0.50}, {0.50, 0.66}, {0.66, 0.50}});
             return path;
         }},
    };
    return table;
}

// The stroke width in units of the height, from hairline-thin to black.
double strokeFor(QFont::Weight weight) {
    // Linear over the weights 100 to 900: 100 gives 0.06, 400 gives 0.09 and 900 gives 0.14. At
    // weight 400, a picture 20 pixels high gets a stroke of 1.8 pixels.
    return 0.06 + 0.08 * (double(weight) - 100) / 800;
}

// Keeps what it takes to draw the symbol rather than a drawn picture, so each size, mode and scale
// is rendered when it is asked for.
class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(Outline outline, bool filled, double points, QFont::Weight weight, QColor colour)
        : outline_(std::move(outline)),
          filled_(filled),
          points_(points),
          weight_(weight),
          colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const double side = std::min(rect.width(), rect.height());
        // The painter belongs to the caller, so restore() puts back its transform, pen, brush and
        // render hint at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centres the largest square that fits: an area of 30 by 20 gives a side of 20 and a shift
        // of 5 to the right.
        painter->translate(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2);
        // From here on the painter works in the unit box. The scale applies to the pen as well,
        // which is why strokeFor() gives its width as a fraction.
        painter->scale(side, side);
        QColor c = colour_;
        // An opaque colour drops to an alpha of 0.4. The other modes look alike.
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4);
        QPen pen(c, strokeFor(weight_), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(filled_ ? QBrush(c) : QBrush(Qt::NoBrush));
        painter->drawPath(outline_());
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap picture(size * scale);
        // A new pixmap's content is undefined until it is filled.
        picture.fill(Qt::transparent);
        // Set before the painter begins, so that it works in logical units: for a size of 16 by 16
        // and a scale of 2 the pixmap has 32 by 32 pixels, while paint() still gets a 16 by 16
        // rectangle.
        picture.setDevicePixelRatio(scale);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Each dimension is limited on its own and never enlarged. With 16.5 points the side is
        // 17, so 64 by 64 becomes 17 by 17, and 10 by 40 becomes 10 by 17.
        const int side = int(std::lround(points_));
        return size.boundedTo(QSize(side, side));
    }

    // Qt calls this when a shared icon has to get an engine of its own; the caller owns the copy.
    QIconEngine* clone() const override { return new SymbolEngine(*this); }

private:
    Outline outline_;
    bool filled_;
    double points_;
    QFont::Weight weight_;
    QColor colour_;
};

}  // namespace

QIcon symbolIcon(std::string_view name, double points, QFont::Weight weight, const QColor& colour) {
    const auto found = outlines().find(name);
    if (found == outlines().end()) return {};
    // The icon takes ownership of the engine. Filling depends on the name's ending alone, but a
    // ".fill" name still needs its own table entry to get this far.
    return QIcon(new SymbolEngine(found->second, name.ends_with(".fill"), points, weight, colour));
}

bool hasSymbol(std::string_view name) {
    // Asks the same table as symbolIcon(), so the two can't disagree.
    return outlines().contains(name);
}

}  // namespace qv

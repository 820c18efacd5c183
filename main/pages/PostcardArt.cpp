/*
 * Paints a postcard's picture side, its paper and its postmark with a QPainter.
 * PostcardFront::draw fits a card into the offered rectangle, lets drawBackdrop choose a
 * background by theme, then lays the contact shadow and the figure over it. The background
 * painters work from the painter's current origin, so drawBackdrop clips and translates before
 * calling them. The photo theme alone goes through an offscreen image, the blurred wash, which a
 * PhotoWashCache passed by the caller can keep between draws. The painting functions that change
 * the painter's state restore it before they return.
 */
#include "main/pages/PostcardArt.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "main/look/Fonts.h"
#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "platform/graphics/ContinuousCorners.h"
#include "platform/graphics/DropShadow.h"
#include "platform/graphics/Filters.h"
#include "platform/graphics/Image.h"

namespace qv {

namespace {

// Moves to the first point and draws lines through the others.
void polyline(QPainterPath& path, std::initializer_list<QPointF> points) {
    // Each call starts a new subpath, so one path can gather several separate strokes, as the
    // postmark's does.
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
}

// A mountain range's ridge closed along the bottom of the 310 × 145 design.
QPainterPath range(std::initializer_list<QPointF> ridge) {
    // The ridge must run from x = 0 to x = 310: the two bottom corners are then added right to
    // left and the outline closes without crossing itself.
    QPainterPath path;
    polyline(path, ridge);
    path.lineTo(310, 145);
    path.lineTo(0, 145);
    path.closeSubpath();
    return path;
}

// A shadow given in the painter's own units, which drawWithShadow takes in the device's.
gfx::DropShadow shadowIn(const QPainter& painter, double alpha, QPointF offset, double radius) {
    const QTransform& t = painter.worldTransform();
    // The length of the transformed horizontal unit vector, which stays right under rotation and
    // assumes equal scaling both ways. At a scale of 2, an offset of (1, 3) and a radius of 1.5
    // become (2, 6) and 3.
    const double scale = std::hypot(t.m11(), t.m12());
    return {withAlpha(palette::shadow, alpha), offset * scale, radius * scale};
}

void fill(QPainter& painter, const QPainterPath& path, const QColor& colour) {
    painter.fillPath(path, colour);
}

}  // namespace

CardTheme effectiveTheme(const Postcard& card) {
    return effectiveTheme(card.item, card.theme);
}

CardTheme effectiveTheme(const GiftItem& item, std::optional<CardTheme> theme) {
    if (theme) return *theme;
    return item.kind() == GiftItem::Case::prepared ? CardTheme::travel : CardTheme::photo;
}

namespace art {

QTransform vistaMapping(QSizeF size) {
    // The larger ratio covers the canvas. For 220 × 100 the ratios are 0.710 and 0.690, so the
    // width decides, the design becomes 102.9 high and the vertical shift is −1.45.
    const double s = std::max(size.width() / 310, size.height() / 145);
    // The negated test catches NaN as well as zero and negative scales. The zero transform is not
    // invertible, which is how drawVista knows to draw nothing.
    if (!(s > 0) || !std::isfinite(s)) return QTransform::fromScale(0, 0);
    return QTransform(s, 0, 0, s, (size.width() - 310 * s) / 2, (size.height() - 145 * s) / 2);
}

QPainterPath warpThreads(QSizeF size) {
    QPainterPath warp;
    // The far edge is included: a width of 9 gives threads at 0, 3, 6 and 9, a width of 10 the
    // same four.
    for (double x = 0; x <= size.width(); x += 3) {
        warp.moveTo(x, 0);
        warp.lineTo(x, size.height());
    }
    return warp;
}

QPainterPath weftThreads(QSizeF size) {
    QPainterPath weft;
    for (double y = 0; y <= size.height(); y += 3) {
        weft.moveTo(0, y);
        weft.lineTo(size.width(), y);
    }
    return weft;
}

QPainterPath grainLines(QSizeF size) {
    const double w = size.width(), h = size.height();
    const double step = std::max(4.0, h / 11);
    QPainterPath grain;
    // The test inside ends the loop, also for a zero, negative or NaN height. A height of 100
    // gives a step of 9.09 and 11 lines from 4.55 to 95.45; a height of 33 falls back to the step
    // of 4 and gives 8 lines, from 2 to 30.
    for (int k = 0;; ++k) {
        const double y = step / 2 + k * step;
        if (!(y < h)) break;
        // Even lines end 0.22 of a step lower than they start, odd ones 0.18 higher, so at the
        // right edge the gaps alternate between 0.6 and 1.4 steps without lines meeting.
        const double a = k % 2 == 0 ? 0.22 * step : -0.18 * step;
        grain.moveTo(0, y);
        grain.cubicTo(0.33 * w, y - 2 * a, 0.66 * w, y + 3 * a, w, y + a);
    }
    return grain;
}

}  // namespace art

void drawVista(QPainter& painter, QSizeF size) {
    const QTransform mapping = art::vistaMapping(size);
    if (!mapping.isInvertible()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Combined with the current transform rather than replacing it, so the caller's translation
    // and scale still hold. From here on all coordinates and pen widths are in the 310 × 145
    // design.
    painter.setTransform(mapping, true);
    painter.setPen(Qt::NoPen);

    QLinearGradient sky(0, 0, 0, 145);
    sky.setColorAt(0, palette::vistaSkyTop);
    sky.setColorAt(0.65, palette::vistaSkyGlow);
    sky.setColorAt(1, palette::vistaSkyBottom);
    painter.fillRect(QRectF(0, 0, 310, 145), sky);

    QPainterPath sun;
    sun.addEllipse(QRectF(36, 20, 62, 62));
    fill(painter, sun, palette::vistaSun);

    QPainterPath clouds;
    for (const QRectF& streak : {QRectF(0, 37, 59, 3), QRectF(11, 34, 30, 4), QRectF(80, 60, 48, 3),
                                 QRectF(96, 57, 22, 4)})
        clouds.addPath(gfx::continuousRoundedRect(streak, 2));
    // The streaks overlap in pairs, the first two between y = 37 and 38. The default odd-even rule
    // would leave holes there.
    clouds.setFillRule(Qt::WindingFill);
    fill(painter, clouds, palette::vistaClouds);

    // The layers go from back to front, and each land shape reaches down to the bottom edge, so a
    // later one hides the lower part of those before it. Changing the order changes which ridges
    // are seen.
    fill(painter,
         range({{0, 93},
                {19, 78},
                {41, 82},
                {55, 87},
                {83, 75},
                {99, 69},
                {112, 78},
                {126, 73},
                {159, 91},
                {211, 70},
                {222, 74},
                {253, 52},
                {271, 67},
                {283, 63},
                {310, 76}}),
         palette::vistaFarRidge);
    fill(painter,
         range({{0, 63},
                {21, 70},
                {46, 89},
                {58, 90},
                {78, 101},
                {123, 106},
                {159, 94},
                {180, 100},
                {219, 85},
                {256, 79},
                {284, 69},
                {310, 55}}),
         palette::vistaRidge);

    // Built by hand instead of with range() because its left slope is a curve; the last two points
    // of the list are the bottom corners.
    QPainterPath valley;
    valley.moveTo(0, 76);
    valley.quadTo(32, 86, 48, 105);
    for (const QPointF& p :
         {QPointF(84, 110), QPointF(147, 126), QPointF(200, 110), QPointF(231, 96),
          QPointF(262, 95), QPointF(310, 76), QPointF(310, 145), QPointF(0, 145)})
        valley.lineTo(p);
    valley.closeSubpath();
    fill(painter, valley, palette::vistaValley);

    fill(painter,
         range({{0, 95},
                {36, 103},
                {81, 120},
                {131, 124},
                {180, 125},
                {222, 118},
                {254, 103},
                {281, 104},
                {310, 92}}),
         palette::vistaNearRidge);

    QPainterPath birds;
    // Two curves meeting at to1 make the two wings. The path stays open and is stroked, not
    // filled.
    const auto bird = [&birds](QPointF from, QPointF c1, QPointF to1, QPointF c2, QPointF to2) {
        birds.moveTo(from);
        birds.quadTo(c1, to1);
        birds.quadTo(c2, to2);
    };
    bird({93, 23}, {97, 22}, {99, 26}, {100, 21}, {105, 20});
    bird({106, 30}, {109, 29}, {111, 32}, {112, 29}, {115, 28});
    bird({23, 55}, {27, 55}, {28, 58}, {30, 54}, {33, 54});
    QPen wing(palette::vistaBirds, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    wing.setMiterLimit(10);
    painter.strokePath(birds, wing);

    QPainterPath foreground;
    // Firs overlap one another and the ground, and all these outlines run the same way round, so
    // under the winding rule their overlaps stay filled. An added shape should keep that
    // direction, since opposite windings cancel out.
    foreground.setFillRule(Qt::WindingFill);
    static constexpr QPointF fir[] = {{0, 131},  {4, 119},  {1, 119},  {6, 107},  {4, 107}, {9, 91},
                                      {14, 107}, {12, 107}, {18, 119}, {15, 119}, {20, 131}};
    // The offsets keep every fir's base below the curved ground line, so the flat bottoms
    // disappear into the ground.
    for (const QPointF& offset : {QPointF(0, 0), QPointF(11, -6), QPointF(20, 1), QPointF(36, -4),
                                  QPointF(270, -8), QPointF(282, 2), QPointF(295, -13)}) {
        foreground.moveTo(fir[0] + offset);
        for (const QPointF& p : fir) foreground.lineTo(p + offset);
        foreground.closeSubpath();
    }
    foreground.moveTo(0, 116);
    foreground.quadTo(74, 134, 154, 130);
    foreground.quadTo(234, 126, 310, 114);
    foreground.lineTo(310, 145);
    foreground.lineTo(0, 145);
    foreground.closeSubpath();
    fill(painter, foreground, palette::vistaForeground);
    painter.restore();
}

void drawLinen(QPainter& painter, QSizeF size) {
    const double w = size.width(), h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, w, h), palette::linenCloth);
    painter.strokePath(art::warpThreads(size), QPen(withAlpha(palette::linenWarp, 0.32), 1));
    painter.strokePath(art::weftThreads(size), QPen(withAlpha(palette::linenWeft, 0.10), 1));
    // Clear inside 0.4 H, the vignette's colour from there out to 0.62 W and beyond.
    const double outer = 0.62 * w;
    // Guards the division below as well as the gradient's radius.
    if (outer > 0) {
        QRadialGradient vignette(QPointF(0.5 * w, 0.45 * h), outer);
        // Gradient stops are fractions of the outer radius: a 220 × 100 canvas gives 40 / 136.4 =
        // 0.29. On a narrow one, such as 100 × 200, 80 / 62 is clamped to 1; the last stop then
        // replaces the clear one there, and the vignette grows from the centre.
        const double inner = std::clamp(0.4 * h / outer, 0.0, 1.0);
        vignette.setColorAt(0, withAlpha(palette::linenVignette, 0));
        vignette.setColorAt(inner, withAlpha(palette::linenVignette, 0));
        vignette.setColorAt(1, withAlpha(palette::linenVignette, 0.16));
        vignette.setSpread(QGradient::PadSpread);
        painter.fillRect(QRectF(0, 0, w, h), vignette);
    }
    painter.restore();
}

void drawDesk(QPainter& painter, QSizeF size) {
    const double w = size.width(), h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wood(0, 0, 0, h);
    wood.setColorAt(0, palette::deskWoodLight);
    wood.setColorAt(1, palette::deskWoodDark);
    painter.fillRect(QRectF(0, 0, w, h), wood);
    painter.strokePath(art::grainLines(size), QPen(withAlpha(palette::deskGrain, 0.22), 1));
    // Comes after the grain so that the band tints the lines too; it is 8 points deep on a height
    // of 100.
    painter.fillRect(QRectF(0, 0, w, 0.08 * h), withAlpha(palette::deskSheen, 0.16));
    painter.restore();
}

QImage photoWash(const QImage& image, QSizeF size, double pixelRatio) {
    // Rounded up so that a fractional last pixel is still covered: 220.5 points at a ratio of 1.5
    // are 330.75, hence 331 pixels.
    const int pw = int(std::ceil(size.width() * pixelRatio));
    const int ph = int(std::ceil(size.height() * pixelRatio));
    // A canvas without area or with a side over 16384 pixels yields a null image, on which
    // drawBackdrop leaves the wash out.
    if (pw <= 0 || ph <= 0 || pw > 16384 || ph > 16384) return {};
    QImage layer(pw, ph, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage's pixels are uninitialised, and an empty photo leaves this fill as the whole
    // result.
    layer.fill(Qt::transparent);
    if (!image.isNull() && image.width() > 0 && image.height() > 0) {
        // Lives only in this block, so painting on the layer has ended before its pixels are read
        // below.
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Filling the canvas, then magnified 1.8 times about its centre.
        const double fillScale = std::max(pw / double(image.width()), ph / double(image.height()));
        // A 400 × 200 photo on a 440 × 200 layer has a fill scale of 1.1, so s = 1.98: it is drawn
        // 792 × 396 from (−176, −98), and what overhangs is cut off by the layer.
        const double s = 1.8 * fillScale;
        const QSizeF drawn(image.width() * s, image.height() * s);
        painter.drawImage(
            QRectF(QPointF((pw - drawn.width()) / 2, (ph - drawn.height()) / 2), drawn), image);
    }
    const auto pixels = gfx::Image::fromQImage(layer);
    if (!pixels) return layer;
    // Blur radii follow the shadows' rule: sigma is half the radius.
    const double sigma = 0.14 * size.height() * pixelRatio / 2;
    // The sigma is in device pixels: a height of 100 at a ratio of 2 gives 14. The copy owns its
    // pixels, independent of the temporary image that ends with this statement.
    QImage wash = gfx::saturated(gfx::gaussianBlurred(*pixels, sigma), 1.2).qimage().copy();
    wash.setDevicePixelRatio(pixelRatio);
    return wash;
}

const QImage& PhotoWashCache::wash(const QImage& image, QSizeF size, double pixelRatio) {
    // QImage's cache key is shared by unmodified copies and changes when the pixels do, so
    // contents need no comparing. There is a single entry: alternating between two sizes makes the
    // wash each time, and a null result is tried again on every call. The returned reference shows
    // the new wash after a later call with other arguments.
    if (wash_.isNull() || key_ != image.cacheKey() || size_ != size || ratio_ != pixelRatio) {
        wash_ = photoWash(image, size, pixelRatio);
        key_ = image.cacheKey();
        size_ = size;
        ratio_ = pixelRatio;
    }
    return wash_;
}

QRectF PostcardFront::fitted(const QRectF& offered) {
    // Whichever side is short decides: 300 × 100 gives 220 × 100, while 110 × 100 gives 110 × 50.
    const double w = std::min(offered.width(), offered.height() * aspect);
    const double h = w / aspect;
    return {offered.center().x() - w / 2, offered.center().y() - h / 2, w, h};
}

QString PostcardFront::accessibleLabel(CardTheme theme) {
    const char* phrase = "";
    switch (theme) {
        case CardTheme::travel:
            phrase = "in front of a mountain sunset";
            break;
        case CardTheme::linen:
            phrase = "on plain linen";
            break;
        case CardTheme::desk:
            phrase = "on a wooden desk";
            break;
        case CardTheme::photo:
            phrase = "in front of a wash of its own colors";
            break;
    }
    return QStringLiteral("Postcard picture: the miniature ") + look::qstring(phrase);
}

void PostcardFront::drawBackdrop(QPainter& painter, const QRectF& rect,
                                 PhotoWashCache* cache) const {
    painter.save();
    // Set before the translation, while rect is still in the painter's coordinates, and
    // intersected so that a clip of the caller's keeps its effect.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    const QSizeF size = rect.size();
    switch (theme) {
        case CardTheme::travel:
            drawVista(painter, size);
            break;
        case CardTheme::linen:
            drawLinen(painter, size);
            break;
        case CardTheme::desk:
            drawDesk(painter, size);
            break;
        case CardTheme::photo: {
            // The paper must come first: the wash over it is translucent, and may be missing
            // altogether.
            painter.fillRect(QRectF(QPointF(0, 0), size), palette::washPaper);
            const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
            // The device's pixels under the painter's scale, so the wash stays sharp enough.
            const double scale =
                std::max(1.0, std::hypot(painter.transform().m11(), painter.transform().m12()));
            // Declared outside the call so that, without a caller's cache, the reference to the
            // wash stays valid until it has been drawn.
            PhotoWashCache local;
            // The combined ratio is part of the cache's key, so drawing at another zoom above 1
            // makes a new wash.
            const QImage& wash = (cache ? *cache : local).wash(image, size, ratio * scale);
            if (!wash.isNull()) {
                // Multiplied into the current opacity so a fading caller still fades the wash,
                // then divided out again so the light gradient below isn't weakened.
                painter.setOpacity(painter.opacity() * 0.85);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(QPointF(0, 0), size), wash);
                painter.setOpacity(painter.opacity() / 0.85);
            }
            QLinearGradient light(0, 0, 0, size.height());
            light.setColorAt(0, withAlpha(palette::washLight, 0.35));
            light.setColorAt(1, withAlpha(palette::washShade, 0.12));
            painter.fillRect(QRectF(QPointF(0, 0), size), light);
            break;
        }
    }
    painter.restore();
}

void PostcardFront::draw(QPainter& painter, const QRectF& offered, PhotoWashCache* cache) const {
    const QRectF card = fitted(offered);
    if (card.isEmpty()) return;
    drawBackdrop(painter, card, cache);
    if (!showsFigure) return;
    const double h = card.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // On a card 100 high this is an ellipse 78 × 12 whose lower edge is 2.5 above the card's
    // bottom.
    const QRectF contact(card.center().x() - 0.39 * h, card.bottom() - 0.025 * h - 0.12 * h,
                         0.78 * h, 0.12 * h);
    // The gradient is round with a radius of 0.4 h against the ellipse's half width of 0.39 h, so
    // the shadow has all but faded at its left and right tips.
    QRadialGradient shade(contact.center(), 0.4 * h);
    shade.setColorAt(0, withAlpha(palette::shadow, 0.42));
    shade.setColorAt(1, withAlpha(palette::shadow, 0));
    painter.setBrush(shade);
    painter.drawEllipse(contact);
    if (!image.isNull() && image.height() > 0) {
        // On a card 100 high the figure is 93 high, from 1 below the top to 6 above the bottom.
        // Its foot at 94 thus falls within the contact shadow, which spans 85.5 to 97.5. The width
        // follows the image's proportion and isn't limited to the card.
        const double fh = 0.93 * h;
        const double fw = fh * image.width() / image.height();
        const QRectF figure(card.center().x() - fw / 2, card.bottom() - 0.06 * h - fh, fw, fh);
        gfx::drawWithShadow(painter, figure.adjusted(-1, -1, 1, 1),
                            shadowIn(painter, 0.19, {1, 3}, 1.5),
                            [&](QPainter& p) { p.drawImage(figure, image); });
    }
    painter.restore();
}

void PostcardPaper::draw(QPainter& painter, const QRectF& paper) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto sheet = [&](QPainter& p) {
        p.fillRect(paper, palette::postcardPaper);
        p.setPen(QPen(palette::postcardEdge, 1));
        p.setBrush(Qt::NoBrush);
        // Half a point inwards, so the one-point stroke lies wholly within the paper.
        p.drawRect(paper.adjusted(0.5, 0.5, -0.5, -0.5));
    };
    // The near shadow is cast by the paper; the far one by the paper and its near shadow.
    gfx::drawWithShadow(painter, paper.adjusted(-2, -2, 2, 4), shadowIn(painter, 0.10, {0, 6}, 7.5),
                        [&](QPainter& p) {
                            // The scale is taken from p, the painter handed to this callback,
                            // whose transform need not equal the outer one's.
                            gfx::drawWithShadow(p, paper, shadowIn(p, 0.19, {0, 2}, 2), sheet);
                        });
    painter.restore();
}

void Postmark::draw(QPainter& painter, const QRectF& frame) {
    // The postmark isn't centred: a 132 × 99 frame gives a scale of 1.5 and a mark 99 across, with
    // the spare 33 left on the right.
    const double s = std::min(frame.width(), frame.height()) / design;
    if (!(s > 0)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Translated before scaling, so the frame's position itself isn't scaled.
    painter.translate(frame.topLeft());
    painter.scale(s, s);
    const QColor ink = Postmark::ink();
    QPen round(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    round.setMiterLimit(10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(round);
    painter.drawEllipse(QRectF(3, 3, 60, 60));
    // Qt counts dashes in pen widths: 1 on, 2 off at a width of 1.6.
    QPen dashed(ink, 1.6, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern({1 / 1.6, 2 / 1.6});
    dashed.setMiterLimit(10);
    painter.setPen(dashed);
    painter.drawEllipse(QRectF(7, 7, 52, 52));

    // All the marks are stroked as one path. The ink is translucent, so crossing lines drawn
    // separately, like the small cross at (33, 50), would come out darker where they overlap.
    QPainterPath marks;
    polyline(marks, {{8, 32}, {58, 32}});
    polyline(marks, {{10, 44}, {56, 44}});
    polyline(marks, {{19, 26}, {31, 13}, {37, 21}, {41, 17}, {48, 26}});
    polyline(marks, {{25, 20}, {30, 21}, {34, 18}});
    polyline(marks, {{30, 50}, {36, 50}});
    polyline(marks, {{33, 47}, {33, 53}});
    painter.strokePath(marks, round);

    // 8.6 points, drawn at ten times that size and scaled down, since pixel sizes are whole.
    QFont font = look::serifFont(86, look::Face::bold);
    // Text coordinates below are ten times the design's: 330 and 380 stand for (33, 38).
    painter.scale(0.1, 0.1);
    painter.setFont(font);
    painter.setPen(ink);
    const QString text = QStringLiteral("QUORVEL");
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    // Centres the text on x = 33, and the span from ascent to descent on y = 38, midway between
    // the long lines at 32 and 44.
    painter.drawText(QPointF(330 - width / 2, 380 + (metrics.ascent() - metrics.descent()) / 2),
                     text);
    painter.restore();
}

}  // namespace qv

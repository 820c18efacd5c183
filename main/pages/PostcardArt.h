#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include "main/collection/Postcard.h"
#include "main/look/Palette.h"

// The picture side of a postcard and its two ornaments, drawn with a QPainter in y-down logical
// units (points). Nothing here keeps state but the photo wash's cache.
namespace qv {

// sRGB from components out of 255.
inline QColor srgb(int r, int g, int b, double alpha = 1) {
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(alpha));
}

// The theme a postcard shows: its own, else travel for a built-in keepsake and photo for any
// other item.
CardTheme effectiveTheme(const Postcard& card);
// The same for an item and the theme picked for it, if any (the compose page's drafts).
CardTheme effectiveTheme(const GiftItem& item, std::optional<CardTheme> theme);

// The painted backgrounds of the travel, linen and desk themes on a canvas of `size` at the
// painter's origin. The vista covers the canvas and is centred, its overflow left to the caller's
// clip.
void drawVista(QPainter& painter, QSizeF size);
void drawLinen(QPainter& painter, QSizeF size);
void drawDesk(QPainter& painter, QSizeF size);

// The pieces of those backgrounds that depend on the canvas size.
namespace art {
// The vista's 310 × 145 design mapped onto the canvas: scaled to cover it, centred.
QTransform vistaMapping(QSizeF size);
// The linen's vertical and horizontal threads, every 3 points from 0 up to the far edge.
QPainterPath warpThreads(QSizeF size);
QPainterPath weftThreads(QSizeF size);
// The desk's grain lines, one every max(4, height / 11) points from half a step down.
QPainterPath grainLines(QSizeF size);
}  // namespace art

// The photo theme's colour wash of `image` for a canvas of `size` points at `pixelRatio` device
// pixels a point: the image filling the canvas, magnified 1.8 times about its centre, blurred
// with radius 0.14 · height and 1.2 times as saturated. Transparent for an empty image.
QImage photoWash(const QImage& image, QSizeF size, double pixelRatio);

// The wash above for the last size and image it was asked for, made again only when either
// changes.
class PhotoWashCache {
public:
    const QImage& wash(const QImage& image, QSizeF size, double pixelRatio);

private:
    qint64 key_ = 0;
    QSizeF size_;
    double ratio_ = 0;
    QImage wash_;
};

// The front of a postcard: the theme's backdrop and, when `showsFigure`, the miniature standing
// on it with its contact shadow.
struct PostcardFront {
    QImage image;
    CardTheme theme = CardTheme::travel;
    bool showsFigure = false;

    // The proportion of the front, width over height.
    static constexpr double aspect = 2.2;
    // The largest 2.2 : 1 rectangle inside `offered`, centred.
    static QRectF fitted(const QRectF& offered);
    // What a screen reader says of the front.
    static QString accessibleLabel(CardTheme theme);

    // Draws the front fitted into `offered`; `cache` keeps the photo wash between draws.
    void draw(QPainter& painter, const QRectF& offered, PhotoWashCache* cache = nullptr) const;
    // The backdrop alone on `rect`, clipped to it.
    void drawBackdrop(QPainter& painter, const QRectF& rect, PhotoWashCache* cache = nullptr) const;
};

// The look of a paper card around some content: 6 points of padding on cream paper with a
// hairline edge and two soft shadows.
struct PostcardPaper {
    static constexpr double padding = 6;
    // How far the shadows reach beyond the paper: leave this much room around it.
    static constexpr double shadowReach = 14;

    // The paper's rectangle around a content rectangle, and back.
    static QRectF around(const QRectF& content) {
        return content.adjusted(-padding, -padding, padding, padding);
    }
    static QRectF inside(const QRectF& paper) {
        return paper.adjusted(padding, padding, -padding, -padding);
    }
    // The shadows, paper and edge of a card occupying `paper`; the content goes on top.
    static void draw(QPainter& painter, const QRectF& paper);
};

// A round ink postmark, drawn in a 66 × 66 design scaled by min(width, height) / 66 from the
// frame's top-left corner.
struct Postmark {
    static constexpr double design = 66;
    static QColor ink() { return withAlpha(palette::postmarkInk, 0.92); }
    static void draw(QPainter& painter, const QRectF& frame);
};

}  // namespace qv

#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextDocument>
#include <optional>

#include "main/collection/Postcard.h"

// What a postcard carries, drawn for the gift viewer: the message side and the panel that shows
// the sender the exact pixels of a cut-out gift. Y-down points.
namespace qv {

// The viewer's two colours: the text and the accent.
QColor giftInk();
QColor giftRed();

struct MessageSide {
    // The paper and the whole card with its airmail band.
    static constexpr QSizeF paper{398, 221};
    static constexpr QSizeF outer{410, 233};
    static constexpr double band = 6;

    // "Dear <to>,\n<note>\n<sign-off or Love>, <from>".
    static QString message(const Postcard& card);
    // The message set in `document`: its font, line spacing and wrapping, no margin.
    static void setMessage(QTextDocument& document, const Postcard& card);
    // The message side with its top-left corner at `origin`; without the message when a text
    // view shows it over the card.
    static void draw(QPainter& painter, QPointF origin, const Postcard& card,
                     bool withMessage = true);
    // The airmail border's 35 stripes on a canvas `size` at the painter's origin.
    static void drawAirmail(QPainter& painter, QSizeF size);
    // The area the message is set in, relative to the card's top-left corner.
    static QRectF messageArea();
};

// A white canvas with grey 8-point squares where row + column is even.
struct Checkerboard {
    static void draw(QPainter& painter, const QRectF& rect);
};

// The panel of a cut-out gift's pixels: made only for a preview whose item is a cut-out that
// passes its shape test.
struct ExportedCutout {
    QImage image;  // the file's pixels, one point each before fitting
    std::int64_t width = 0, height = 0;

    static std::optional<ExportedCutout> of(const Postcard& card, bool preview);
    // "16 × 24 px".
    QString sizeText() const;
    QString accessibleLabel() const;
    // The picture frame and where the pixels land inside it, for a panel at `origin`.
    static constexpr double frame = 112;
    QRectF pictureRect(QPointF origin) const;
    // The panel's size: the picture, "IN THE FILE" and the size line.
    static QSizeF size();
    void draw(QPainter& painter, QPointF origin) const;
};

}  // namespace qv

/*
 * Paints the written side of a postcard and the panel that shows a cut-out gift's pixels.
 * MessageSide works from the outside in: striped band, paper, header with its stamp, then the
 * text, which setMessage() lays out in a QTextDocument, either for the painter here or for a
 * caller's own text view. Both draw() and messageArea() work out the header row, so a change to
 * one belongs in the other. ExportedCutout comes from of(), which may yield nothing, and then
 * sizes and paints itself over a Checkerboard. The structs' painting methods leave the painter's
 * state as they found it.
 */
#include "main/pages/PostcardBack.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "main/core/SubjectPixels.h"
#include "main/look/Fonts.h"
#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "main/pages/PostcardArt.h"
#include "platform/graphics/ContinuousCorners.h"
#include "platform/symbols/Symbols.h"

namespace qv {

namespace {

constexpr double stackGap = 6;
// Left, top, right and bottom: the 398 by 221 paper keeps 352 by 193 for the header and the
// message.
constexpr QMarginsF inset{23, 14, 23, 14};

// drawText() at a point takes the baseline, so the ascent is added to let callers give the line's
// top-left corner.
void drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& colour,
              QPointF topLeft) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
}

}  // namespace

QColor giftInk() {
    return palette::giftInk;
}

QColor giftRed() {
    return palette::giftRed;
}

// value_or() covers only a missing sign-off; one that is present but empty is kept, and the last
// line then starts with the comma.
QString MessageSide::message(const Postcard& card) {
    const std::string signOff = card.signOff.value_or("Love");
    return look::qstring("Dear " + card.to + ",\n" + card.note + "\n" + signOff + ", " + card.from);
}

void MessageSide::drawAirmail(QPainter& painter, QSizeF size) {
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stripes start 22 apart and lean 205 to the right on the way down. Beginning at -12 covers
    // the lower left corner: that line runs from x = -264 at the top to -59 at the bottom. The
    // lines overrun the canvas and are not clipped here, so the caller has to clip, as draw()
    // does.
    for (int i = -12; i <= 22; ++i) {
        painter.setPen(QPen(i % 2 == 0 ? giftRed() : palette::airmailBlue, 9));
        painter.drawLine(QPointF(22.0 * i, 0), QPointF(22.0 * i + 205, size.height()));
    }
    painter.restore();
}

QRectF MessageSide::messageArea() {
    const QFont header = look::tracked(look::serifFont(14, look::Face::bold), 2);
    // The header row is as tall as its stamp: the pictogram, the wordmark, the padding.
    const double stampHeight = 6 + 14 + 1 + QFontMetricsF(look::systemFont(11)).height() + 6;
    const double row = std::max(QFontMetricsF(header).height(), stampHeight);
    const QRectF paperRect(QPointF(band, band), paper);
    const QRectF content = paperRect.marginsRemoved(inset);
    // The content begins at (29, 20), the band plus the inset. With a row 40 high, for instance,
    // the message starts at 20 + 40 + 6 = 66 and has 193 - 46 = 147 of height left.
    return content.adjusted(0, row + stackGap, 0, 0);
}

void MessageSide::setMessage(QTextDocument& document, const Postcard& card) {
    // Plain text however it reads, in the italic serif with 4 points between lines.
    document.setDocumentMargin(0);
    document.setDefaultFont(look::serifFont(19, look::Face::italic));
    document.setPlainText(message(card));
    QTextOption option(Qt::AlignLeft);
    // Breaks between words where it can, and inside a word that is too long for a line, so that
    // nothing runs past the right edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    // Line spacing belongs to the block, and setPlainText() makes a new block at each line break,
    // so it is set block by block and only after the text is in.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
        cursor.setBlockFormat(format);
    }
}

void MessageSide::draw(QPainter& painter, QPointF origin, const Postcard& card, bool withMessage) {
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    {
        // The band shows only between the paper and the card's edge; the clip is not smoothed.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(QRectF(QPointF(0, 0), outer));
        drawAirmail(painter, outer);
        painter.restore();
    }
    const QRectF paperRect(QPointF(band, band), paper);
    painter.fillRect(paperRect, palette::messagePaper);
    const QRectF content = paperRect.marginsRemoved(inset);

    // The header: "POST CARD" and the stamp turned 9° clockwise.
    const QFont header = look::tracked(look::serifFont(14, look::Face::bold), 2);
    const QFont stampFont = look::systemFont(11, QFont::Bold);
    const QFontMetricsF stampMetrics(stampFont);
    // Wide enough for the wider of the word and the 14-point pictogram, with 6 on either side. The
    // height adds 6 above, the pictogram, a gap of 1, the word and 6 below.
    const QSizeF stamp(std::max(stampMetrics.horizontalAdvance("QUORVEL"), 14.0) + 12,
                       6 + 14 + 1 + stampMetrics.height() + 6);
    const double row = std::max(QFontMetricsF(header).height(), stamp.height());
    drawLine(painter, QStringLiteral("POST CARD"), header, giftRed(),
             {content.left(), content.top() + (row - QFontMetricsF(header).height()) / 2});
    const QRectF stampRect(content.right() - stamp.width(),
                           content.top() + (row - stamp.height()) / 2, stamp.width(),
                           stamp.height());
    painter.save();
    // Moves the stamp's centre to the origin for the rotation and back again; otherwise the stamp
    // would swing about the card's corner.
    painter.translate(stampRect.center());
    painter.rotate(9);
    painter.translate(-stampRect.center());
    painter.setPen(QPen(giftRed(), 1.4));
    painter.setBrush(Qt::NoBrush);
    // The outline is inset by 0.7, half the pen's width, so the stroke stays inside stampRect.
    painter.drawPath(
        gfx::continuousRoundedRect(stampRect.adjusted(0.7, 0.7, -0.7, -0.7), stamp.height() / 2));
    symbolIcon("mountain.2", 14, QFont::Medium, giftRed())
        .paint(&painter, QRectF(stampRect.center().x() - 7, stampRect.top() + 6, 14, 14).toRect());
    painter.setFont(stampFont);
    painter.drawText(QRectF(stampRect.left(), stampRect.top() + 6 + 14 + 1, stampRect.width(),
                            stampMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("QUORVEL"));
    painter.restore();

    // This early exit has to undo the outer save() itself.
    if (!withMessage) {
        painter.restore();
        return;
    }
    const QRectF area = content.adjusted(0, row + stackGap, 0, 0);
    QTextDocument document;
    setMessage(document, card);
    // Without a width the document has nothing to wrap against, so this comes before drawing.
    document.setTextWidth(area.width());
    painter.save();
    painter.translate(area.topLeft());
    // A message taller than the area is cut off here and does not run over the band; a scrolling
    // text view can show the rest.
    painter.setClipRect(QRectF(QPointF(0, 0), area.size()));
    QAbstractTextDocumentLayout::PaintContext context;
    // The layout takes its text colour from the context's palette, not from the painter's pen.
    context.palette.setColor(QPalette::Text, giftInk());
    document.documentLayout()->draw(&painter, context);
    painter.restore();
    painter.restore();
}

void Checkerboard::draw(QPainter& painter, const QRectF& rect) {
    painter.save();
    // Intersecting keeps a clip that the caller has already set.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, Qt::white);
    const QColor grey = palette::checkerGrey;
    // Rounded up so that a cut square fills the remainder: a height of 100 gives 12.5, so 13 rows,
    // and the clip trims the last to 4. The panel's 112 gives exactly 14.
    const int rows = int(std::ceil(rect.height() / 8));
    const int columns = int(std::ceil(rect.width() / 8));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if ((r + c) % 2 == 0)
                painter.fillRect(QRectF(rect.left() + 8 * c, rect.top() + 8 * r, 8, 8), grey);
    painter.restore();
}

// Any step that fails yields no panel, and the page then paints none. The shape test comes before
// rgbaImage(), which is handed the stored width and height.
std::optional<ExportedCutout> ExportedCutout::of(const Postcard& card, bool preview) {
    if (!preview) return std::nullopt;
    const auto* pixels = card.item.get<SubjectPixels>();
    if (!pixels || !pixels->validShape()) return std::nullopt;
    const auto image = rgbaImage(pixels->rgba, pixels->width, pixels->height);
    if (!image) return std::nullopt;
    return ExportedCutout{image->qimage(), pixels->width, pixels->height};
}

QString ExportedCutout::sizeText() const {
    return QStringLiteral("%1 × %2 px").arg(width).arg(height);
}

QString ExportedCutout::accessibleLabel() const {
    return QStringLiteral(
               "Cutout in the gift file, %1 by %2 pixels. The recipient sees any faces, labels or "
               "text in it.")
        .arg(width)
        .arg(height);
}

// Takes the smaller of the two ratios, so the whole picture fits the inner square of 100 in its
// own proportions; small pictures are enlarged. For 16 × 24 pixels the ratios are 6.25 and about
// 4.17, so it lands centred at about 66.7 by 100.
QRectF ExportedCutout::pictureRect(QPointF origin) const {
    const QRectF inner(origin.x() + 6, origin.y() + 6, frame - 12, frame - 12);
    // Guards the divisions below; an empty picture gets the whole inner square.
    if (width <= 0 || height <= 0) return inner;
    const double s = std::min(inner.width() / double(width), inner.height() / double(height));
    const QSizeF fitted(width * s, height * s);
    return {inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
            fitted.width(), fitted.height()};
}

// Adds up the rows that draw() steps down through, with the same gaps of 5.
QSizeF ExportedCutout::size() {
    const double caption = QFontMetricsF(look::systemFont(11, QFont::DemiBold)).height();
    const double line = QFontMetricsF(look::systemFont(11)).height();
    return {frame, frame + 5 + caption + 5 + line};
}

void ExportedCutout::draw(QPainter& painter, QPointF origin) const {
    painter.save();
    const QRectF box(origin, QSizeF(frame, frame));
    Checkerboard::draw(painter, box);
    // The pixels stay square and sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(pictureRect(origin), image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt counts dashes in pen widths: 5 on, 3 off at a width of 2.
    QPen dashed(giftRed(), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern({2.5, 1.5});
    dashed.setMiterLimit(10);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // Inset by 1, half the pen's width, to keep the dashes inside the frame.
    painter.drawPath(gfx::continuousRoundedRect(box.adjusted(1, 1, -1, -1), 4));

    const QFont caption = look::tracked(look::systemFont(11, QFont::DemiBold), 1.4);
    const QFont digits = look::systemFont(11);
    double y = box.bottom() + 5;
    painter.setFont(caption);
    painter.setPen(giftRed());
    // The strip reaches 20 past the picture on both sides, so a caption of up to 152 still has
    // room and stays centred beneath it.
    painter.drawText(QRectF(box.left() - 20, y, box.width() + 40, QFontMetricsF(caption).height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("IN THE FILE"));
    y += QFontMetricsF(caption).height() + 5;
    painter.setFont(digits);
    painter.setPen(giftInk());
    painter.drawText(QRectF(box.left() - 20, y, box.width() + 40, QFontMetricsF(digits).height()),
                     Qt::AlignHCenter | Qt::AlignTop, sizeText());
    painter.restore();
}

}  // namespace qv

/*
 * Paints the album card back to front at fixed positions in its 756 x 400 space. The header goes
 * first because its paper fills the whole card and would cover anything painted earlier; the name
 * pill, the empty state or prints, the divider and the footer follow. The pill and both buttons
 * take their rectangles from HitRegions, so what is painted matches what a press reaches, while
 * their text is centred by separate numbers that must move with those rectangles.
 */
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <string>

#include "main/look/Painting.h"
#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "main/pages/DisplayName.h"
#include "main/shell/stage/AlbumCard.h"
#include "main/shell/stage/HitRegions.h"

namespace qv {

namespace {

using paint::qrect;

// The application's name in a second script, one glyph a line down the left band.
constexpr const char* wordmark[] = {"ク", "オ", "ル"};

void drawHeader(QPainter& painter, const AlbumCard& card) {
    const QRectF bounds(0, 0, 756, 400);
    const QPainterPath outline = paint::roundedRect(bounds, 22);
    painter.fillPath(outline, palette::cardPaper);

    painter.save();
    // The band is a plain rectangle, so the clip gives its left corners the card's rounding. It is
    // dropped again before the glyphs are drawn.
    painter.setClipPath(outline);
    painter.fillRect(QRectF(0, 0, 111, 400),
                     paint::angledGradient(QRectF(0, 0, 111, 400), 62,
                                           {palette::cardBandTop, palette::cardBandBottom}));
    painter.restore();

    const QFont glyphs = look::cjkFont(34, QFont::Medium);
    const double tops[] = {108, 154, 200};
    for (int i = 0; i < 3; ++i)
        paint::drawCentredText(painter, look::qstring(wordmark[i]), glyphs, ink(), 55, tops[i]);

    paint::fillRoundedRect(painter, QRectF(40, 265, 30, 30), 8, palette::cardSeal);
    paint::drawCentredText(painter, card.isDemo ? QStringLiteral("旅") : QStringLiteral("写"),
                           look::cjkFont(18, QFont::DemiBold), Qt::white, 55, 268);

    paint::drawText(painter, QStringLiteral("Quorvel"), look::systemFont(24, QFont::Bold), ink(),
                    143, 21);
    paint::drawText(painter,
                    QStringLiteral("Turn personal photos into keepsakes for your desktop."),
                    look::systemFont(14, QFont::Normal), palette::cardMuted, 144, 53);
}

void drawPill(QPainter& painter, const AlbumCard& card) {
    paint::fillRoundedRect(painter, qrect(HitRegions::cardNamePill), 10, palette::cardNamePill);
    const QFont font = look::systemFont(15, QFont::DemiBold);
    // Room for the chevron to the right of the name, which isn't drawn during playback. The name
    // may thus be 193 - 24 - 18 = 151 points wide normally and 169 while playing.
    const double reserve = card.playing ? 0 : 18;
    const QString name = paint::fitWidth(paint::cut(look::qstring(card.albumName), 15, 14), font,
                                         193 - 24 - reserve);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(name);
    // Centres the name and its chevron as one group on the pill's middle, 535 + 193 / 2 = 631.5. A
    // name 80 wide starts at 631.5 - 98 / 2 = 582.5, and its chevron is centred at 675.5.
    const double x = 631.5 - (reserve + width) / 2;
    // Capitals are centred on the pill's middle, y = 24 + 36 / 2 = 42: the baseline lies half a
    // capital's height below it, and taking off the ascent gives the top of the text.
    paint::drawText(painter, name, font, ink(), x,
                    42 + metrics.capHeight() / 2 - std::ceil(metrics.ascent()));
    if (card.playing) return;

    const double cx = x + width + 13;
    painter.save();
    QPen pen(ink(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Nine points wide and 4.5 high, centred on the same y of 42 as the name.
    const QPointF chevron[] = {{cx - 4.5, 39.75}, {cx, 44.25}, {cx + 4.5, 39.75}};
    painter.drawPolyline(chevron, 3);
    painter.restore();
}

// A badge over the tile's bottom-right corner. Both discs share the centre (x + 2, y + 2), and
// their radii of 14 and 12 leave a white ring 2 points wide around the coloured one.
void drawCheckMark(QPainter& painter, const geo::Rect& tile) {
    const double x = tile.maxX(), y = tile.maxY();
    paint::fillRoundedRect(painter, QRectF(x - 12, y - 12, 28, 28), 14, Qt::white);
    paint::fillRoundedRect(painter, QRectF(x - 10, y - 10, 24, 24), 12, sea());
    paint::drawCentredText(painter, QStringLiteral("✓"), look::systemFont(16, QFont::Bold),
                           Qt::white, x + 2, y - 9);
}

void drawPrints(QPainter& painter, const AlbumCard& card) {
    const QFont labelFont = look::systemFont(14, QFont::Medium);
    for (const Photo& photo : card.photos) {
        // The lift is matched by the photo's index, so only that print bends and blurs; the others
        // are drawn flat with zeros.
        const bool lifted = card.lift && card.lift->photo.index == photo.index;
        photo.printEffect.draw(painter, photo.tile, lifted ? card.lift->bend() : 0,
                               lifted ? card.lift->blur() : 0);
        paint::drawCentredText(painter, paint::cut(look::qstring(displayName(photo)), 16, 15),
                               labelFont, ink(), photo.tile.midX(), 291);
        // Compares the photo's own index, not its place in the loop: with completed at 2, indexes
        // 0 and 1 are ticked. Drawn after the print so that the badge lies on top.
        if (photo.index < card.completed) drawCheckMark(painter, photo.tile);
    }
}

void drawFooter(QPainter& painter, const AlbumCard& card) {
    if (card.playing) {
        const QString progress = QStringLiteral("%1 of %2 on the shelf")
                                     .arg(card.completed)
                                     .arg(qsizetype(card.photos.size()));
        paint::drawCentredText(painter, progress, look::systemFont(14, QFont::Medium),
                               palette::cardProgress, 434, 346);
        // During playback the progress line replaces the link, the description and both buttons.
        return;
    }
    paint::drawText(painter, QStringLiteral("Use my photos…"),
                    look::systemFont(14, QFont::DemiBold), palette::cardLink, 144, 333);
    paint::drawText(painter, look::qstring(card.descriptionText()),
                    look::systemFont(13, QFont::Normal), palette::cardMuted, 144, 354);
    if (card.showsBook) {
        paint::fillRoundedRect(painter, qrect(HitRegions::cardBookButton), 22,
                               palette::cardBookButton);
        paint::drawCentredText(painter, QStringLiteral("Collection book"),
                               look::systemFont(14, QFont::DemiBold), palette::cardBookButtonText,
                               483, 342);
    }
    paint::fillRoundedRect(painter, qrect(HitRegions::cardMainButton), 22,
                           card.hovered ? palette::cardPlayHovered : palette::cardPlay);
    // Waiting to play wins even when there are no photos yet. The other preparations leave the
    // title to depend on the photos alone.
    const QString title = card.preparation == AlbumCard::Preparation::playWhenReady()
                              ? QStringLiteral("Starting soon…")
                          : !card.photos.empty() ? QStringLiteral("▶   Play album")
                                                 : QStringLiteral("Review photos");
    paint::drawCentredText(painter, title, look::systemFont(15, QFont::DemiBold), Qt::white, 643.5,
                           341);
}

}  // namespace

// The outer save and restore keep the render hints set here from reaching the caller's later
// drawing.
void AlbumCard::draw(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawHeader(painter, *this);
    drawPill(painter, *this);
    // An empty page counts as a result only once preparation is over; until then the middle of the
    // card stays blank. drawPrints paints nothing for an empty list, so this text and the prints
    // never overlap.
    if (photos.empty() && preparation == Preparation::ready()) {
        paint::drawCentredText(painter, QStringLiteral("No miniatures found"),
                               look::systemFont(21, QFont::DemiBold), ink(), 429, 161);
        paint::drawCentredText(
            painter,
            QStringLiteral("Select an object in a skipped photo or turn on Include Photo Frames."),
            look::systemFont(14, QFont::Normal), palette::cardMuted, 429, 197);
    }
    drawPrints(painter, *this);
    painter.fillRect(QRectF(111, 320, 645, 1), palette::cardDivider);
    drawFooter(painter, *this);
    painter.restore();
}

}  // namespace qv

/*
 * Paints the shelf layer from its state alone, back to front: the board with its plaque, the
 * contact shadows, the gift badges and the pills. One Board value, worked out from the reveal,
 * moves the board and scales the shadows, which keeps both in step with the figures placed by
 * Reveal. The board is drawn in its own coordinates around its centre, the rest in design points.
 */
#include <QRadialGradient>
#include <cmath>

#include "main/look/Painting.h"
#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "main/shell/stage/HitRegions.h"
#include "main/shell/stage/StageDrawing.h"

namespace qv {

namespace {

constexpr double slot = Reveal::slot;
constexpr double landed = Lift::landed;

// The board's travel for one reveal state.
struct Board {
    // Members are initialised in this order, and scale is computed from settle, so settle has to
    // stay in front of it.
    double appearance, settle, scale, floor;

    explicit Board(const Reveal& reveal)
        : appearance(smoothstep((reveal.time - 0.7) / 0.65)),
          settle(reveal.settle()),
          scale(0.64 + 0.36 * settle),
          floor(reveal.floor()) {}
};

const gfx::DropShadow boardShadow{withAlpha(palette::stageShadow, 0.54), {0, 14}, 22};
const gfx::DropShadow plaqueShadow{withAlpha(palette::stageShadow, 0.44), {0, 2}, 4};
const gfx::DropShadow badgeShadow{withAlpha(palette::stageShadow, 0.25), {0, 1}, 3};

void drawGrain(QPainter& painter, const QPainterPath& top) {
    painter.save();
    // Intersecting keeps a clip the painter already has; the grain lines overshoot the board and
    // rely on this clip.
    painter.setClipPath(top, Qt::IntersectClip);
    const QColor dark = withAlpha(palette::boardGrainDark, 0.14),
                 light = withAlpha(palette::boardGrainLight, 0.14);
    for (int i = 0; i < 64; ++i) {
        // The lines run from y = -35 to 37.45, just past the front edge of the top at 35, so the
        // grain covers it fully.
        const double y = 1.15 * i - 35;
        QPainterPath stroke(QPointF(-315, y));
        stroke.cubicTo(QPointF(-92, y + 4 * std::cos(y / 9)),
                       QPointF(119, y + 3 * std::sin(0.3 * y)), QPointF(315, y + 2 * std::sin(y)));
        painter.strokePath(stroke, QPen(i % 3 == 0 ? dark : light, 0.65));
    }
    painter.restore();
}

void drawBoard(QPainter& painter, const Shelf& shelf, const Board& board) {
    if (!(board.appearance > 0)) return;
    painter.save();
    // The same centre as the middle of the row in Reveal::x, so board and figures slide together.
    // The board also rises its last 60 points as it appears.
    painter.translate(1013 - 173 * board.settle, board.floor + 60 * (1 - board.appearance));
    painter.scale(board.scale, board.scale);
    // Multiplied in, so an opacity already set on the painter still counts.
    painter.setOpacity(painter.opacity() * board.appearance);

    const QRectF front(-313, 1, 626, 52);
    const QPainterPath face = paint::roundedRect(front, 8);
    paint::fillWithShadow(painter, face, palette::boardFace, boardShadow);
    painter.fillPath(face, paint::angledGradient(front, 90,
                                                 {palette::boardFrontTop, palette::boardFrontMiddle,
                                                  palette::boardFrontBottom}));

    QPainterPath top;
    top.moveTo(-313, 35);
    top.lineTo(-275, -35);
    top.lineTo(275, -35);
    top.lineTo(313, 35);
    top.closeSubpath();
    painter.fillPath(top, paint::angledGradient(top.boundingRect(), 90,
                                                {palette::boardTopBack, palette::boardTopMiddle,
                                                 palette::boardTopFront}));
    drawGrain(painter, top);
    // A thin light strip over the seam where the top meets the front face.
    paint::fillRoundedRect(painter, QRectF(-311, 34, 622, 2), 1, palette::boardEdgeLight);

    // The base reaches one point beyond the plate on each side and shows as its rim.
    paint::fillWithShadow(painter, paint::roundedRect(QRectF(-73, 33, 146, 27), 4),
                          palette::plaqueBase, plaqueShadow);
    const QRectF plate(-72, 34, 144, 25);
    paint::fillRoundedRect(
        painter, plate, 3,
        paint::angledGradient(plate, 10,
                              {palette::plaqueLeft, palette::plaqueMiddle, palette::plaqueRight}));
    // A hovered caption that is set but empty still replaces the plaque text, leaving the plaque
    // blank.
    const std::string& text = shelf.hoveredCaption ? *shelf.hoveredCaption : shelf.plaqueText;
    paint::drawCentredText(painter, paint::cut(look::qstring(text), 13, 12),
                           look::monospacedFont(13, QFont::Bold), palette::plaqueText, 0, 38);
    painter.restore();
}

// The keepsake's width at full size, for its contact shadow.
double fullWidth(const Shelf& shelf, const Photo& photo) {
    if (const auto gift = shelf.giftSlots.find(photo.index); gift != shelf.giftSlots.end())
        return gift->second.width;
    if (photo.kind) switch (*photo.kind) {
            case Keepsake::lantern:
                return 119;
            case Keepsake::pagoda:
                return 168;
            case Keepsake::gundam:
                return 156;
        }
    const double m = photo.modelAspect();
    // The width is at most 164 and the height at most 226. An aspect of 1 gives 164; at 0.5 the
    // height would be 328, so it is held at 226 and the width becomes 113.
    return m * std::min(164 / m, 226.0);
}

void fillSoftEllipse(QPainter& painter, const QPointF& centre, double width, double height,
                     double alpha) {
    // The gradient is defined on a unit circle and stretched by the brush transform, so it fades
    // out exactly at the ellipse's edge whatever its proportions.
    QRadialGradient gradient(QPointF(0, 0), 1);
    gradient.setColorAt(0, withAlpha(palette::landingShadowCore, alpha));
    gradient.setColorAt(1, withAlpha(palette::landingShadowEdge, 0));
    QBrush brush(gradient);
    brush.setTransform(
        QTransform::fromTranslate(centre.x(), centre.y()).scale(width / 2, height / 2));
    QPainterPath ellipse;
    ellipse.addEllipse(centre, width / 2, height / 2);
    painter.fillPath(ellipse, brush);
}

void drawContactShadows(QPainter& painter, const Shelf& shelf, const Board& board) {
    const double k = board.scale;
    for (const Photo& photo : shelf.photos) {
        const double age = shelf.reveal.time - slot * double(photo.index);
        const double sa = smoothstep((age - landed) / 0.16);
        const double sb = smoothstep((age - 2.26) / 0.42);
        // The shadow fades in during the descent (2.26 to 2.68 seconds), stands at 0.38 at the
        // landing and reaches full strength at 2.84.
        const double q = (0.38 + 0.62 * sa) * sb;
        if (!(q > 0)) continue;
        const double w = fullWidth(shelf, photo);
        const bool standing = photo.kind == Keepsake::gundam;
        const QPointF centre(shelf.reveal.x(photo), board.floor + (standing ? -3 : 3) * k);
        // The shadow starts 1.35 times as wide and 1.75 times as deep as at rest, and draws
        // together once the figure has landed.
        const double f = 1.35 - 0.35 * sa, g = 1.75 - 0.75 * sa;
        // A wide faint ellipse under a narrower, darker one makes the shadow denser towards the
        // figure.
        fillSoftEllipse(painter, centre, 1.52 * f * w * k, 1.52 * 26 * k * g, 0.36 * q);
        fillSoftEllipse(painter, centre, 1.03 * f * w * k, 1.03 * 26 * k * g, 0.54 * q);
    }
}

void drawBadges(QPainter& painter, const Shelf& shelf) {
    const QFont font = look::systemFont(12, QFont::DemiBold);
    for (const auto& [place, gift] : shelf.giftSlots) {
        const QRectF badge = paint::qrect(gift.badge);
        paint::fillWithShadow(painter, paint::roundedRect(badge, 6), palette::badgePaper,
                              badgeShadow);
        // The text may fill the badge less 16 points, which leaves 8 on either side.
        const QString text = paint::fitWidth(QStringLiteral("From ") + look::qstring(gift.sender),
                                             font, badge.width() - 16);
        paint::drawCentredText(painter, text, font, palette::badgeText, badge.center().x(),
                               badge.top() + 3);
    }
}

void drawControl(QPainter& painter, const QRectF& rect, const QString& title) {
    paint::fillRoundedRect(painter, rect, 13, withAlpha(palette::capsule, 0.96));
    // The height of the title is fixed rather than taken from `rect`, so moving a pill vertically
    // needs a change here as well.
    paint::drawCentredText(painter, title, look::systemFont(13, QFont::DemiBold), Qt::white,
                           rect.center().x(), 459);
}

}  // namespace

void drawShelf(QPainter& painter, const Shelf& shelf) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Board board(shelf.reveal);
    drawBoard(painter, shelf, board);
    // Drawn after the board so that the shadows lie on its top.
    drawContactShadows(painter, shelf, board);
    drawBadges(painter, shelf);
    if (shelf.showReplay) {
        // The collection pill depends on both flags: without showReplay neither pill is drawn.
        if (shelf.showsBook)
            drawControl(painter, paint::qrect(HitRegions::shelfCollectionPill),
                        QStringLiteral("Collection"));
        drawControl(painter, paint::qrect(HitRegions::shelfReplayButton), QStringLiteral("↻ Play"));
    }
    painter.restore();
}

}  // namespace qv

#include <QImage>
#include <cmath>

#include "main/look/Painting.h"
#include "main/look/Palette.h"
#include "main/shell/stage/StageDrawing.h"

namespace qv {

namespace {

using paint::qrect;

// The print of a drop, lying in its slot until the figure has grown out of it.
void drawDroppedPrint(QPainter& painter, const Lift& lift) {
    const geo::Rect& tile = lift.photo.tile;
    const geo::Rect print{
        {lift.landing.x - tile.width() / 2, lift.landing.y - 145 - tile.height() / 2}, tile.size};
    const double alpha = 1 - smoothstep((lift.age - 0.38) / 0.35);
    if (!(alpha > 0)) return;
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    lift.photo.printEffect.draw(painter, print, lift.bend(), lift.blur());
    painter.restore();
}

// Rounded white dots 13 points apart behind the subject, fading in as it slides off the card
// and out as it lands.
void drawTrail(QPainter& painter, const Lift& lift) {
    const double j = smoothstep((lift.age - 0.6) / 0.52);
    const double k = smoothstep((lift.age - Lift::landed) / 0.16);
    if (!(j > 0) || !(k < 1)) return;
    const QPainterPath trail = lift.path();
    QPen pen(withAlpha(palette::liftTrail, 0.94 * j * (1 - k)), 4, Qt::CustomDashLine, Qt::RoundCap,
             Qt::RoundJoin);
    // Qt counts dashes in pen widths.
    pen.setDashPattern({0.1 / 4, 13.0 / 4});
    gfx::drawWithShadow(painter, trail.boundingRect().adjusted(-4, -4, 4, 4),
                        {withAlpha(palette::stageShadow, 0.8), {0, 1}, 3},
                        [&](QPainter& layer) { layer.strokePath(trail, pen); });
}

// An ARGB layer over `area` (device pixels of `painter`) that keeps the painter's transform.
QImage layerFor(const QPainter& painter, const QRect& area) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

// The thumbnail clipped to the cut-out with antialiased edges: drawn whole into a layer whose
// outside the outline then erases.
void drawClippedThumbnail(QPainter& painter, const Photo& photo, const QRect& area) {
    QImage layer = layerFor(painter, area);
    {
        QPainter inner(&layer);
        inner.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        inner.setWorldTransform(painter.worldTransform() *
                                QTransform::fromTranslate(-area.x(), -area.y()));
        inner.drawImage(qrect(photo.tile), photo.thumbnail.qimage());
        inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        inner.fillPath(photo.cutout, Qt::white);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

// The cut-out piece, drawn where and as large as the figure is, fading out as it fades in.
void drawPiece(QPainter& painter, const Lift& lift, const Pose& pose) {
    const Photo& photo = lift.photo;
    const QRectF cb = photo.cutout.boundingRect();
    const double k = pose.height / cb.height();
    // A cut-out without height has no scale to be drawn at; the figure still fades in.
    if (!(cb.height() > 0) || !std::isfinite(k) || !(k > 0)) return;
    const auto* cutout =
        photo.sculpture ? photo.sculpture->origin.get<Sculpture::Origin::Cutout>() : nullptr;
    if (photo.sculpture && !cutout) return;  // a scene charm or fitted model has no paper piece

    QTransform transform = painter.worldTransform();
    transform.translate(pose.x, pose.y);
    transform.scale(k, k);
    transform.translate(-cb.center().x(), -cb.center().y());

    const double w = smoothstep(lift.age / 0.18);
    const double stroke = (photo.kind ? 1.6 : 6) / k;
    const double reach = 10 * w / k;
    const double blur = reach + 3;
    // What the piece, its border and its shadow cover (the shadow's blur reaches three sigma),
    // within the painter's window.
    const double margin = 1.5 * blur + 2;
    const QRect area = transform.mapRect(cb.adjusted(-stroke, -stroke, stroke, stroke))
                           .adjusted(-margin, -margin, margin + reach, margin + reach)
                           .toAlignedRect()
                           .intersected(painter.window().adjusted(-64, -64, 64, 64));
    if (area.isEmpty()) return;

    QImage layer = layerFor(painter, area);
    {
        QPainter inner(&layer);
        inner.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        inner.setWorldTransform(transform * QTransform::fromTranslate(-area.x(), -area.y()));
        gfx::drawWithShadow(inner, cb,
                            {withAlpha(palette::liftShadow, 0.56 * w), {reach, reach}, blur},
                            [&](QPainter& body) {
                                if (cutout)
                                    body.drawImage(cb, cutout->texture.qimage());
                                else
                                    body.fillPath(photo.cutout, Qt::white);
                            });
        if (!cutout) {
            inner.strokePath(photo.cutout, QPen(withAlpha(palette::liftOutline, w), stroke,
                                                Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            drawClippedThumbnail(inner, photo, QRect(QPoint(0, 0), area.size()));
        }
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * (1 - pose.opacity));
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

}  // namespace

void drawPhotoLift(QPainter& painter, const std::optional<Lift>& maybe) {
    if (!maybe) return;
    const Lift& lift = *maybe;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (lift.onShelf)
        drawDroppedPrint(painter, lift);
    else
        drawTrail(painter, lift);
    if (const Pose pose = lift.pose(); pose.opacity < 1) drawPiece(painter, lift, pose);
    painter.restore();
}

}  // namespace qv

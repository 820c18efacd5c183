/*
 * Content is painted once into a transparent offscreen layer, its alpha is turned into a blurred,
 * tinted copy, and both images are then drawn through the caller's painter, shadow first so that
 * the content covers it. Positions and sizes are worked out in device-independent pixels, while
 * the two images hold device pixels, so the device pixel ratio links the two.
 */
#include "platform/graphics/DropShadow.h"

#include <QImage>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace qv::gfx {

namespace {

// The shadow of a premultiplied ARGB layer: its blurred alpha in the colour.
QImage shadowOf(const QImage& layer, const QColor& color, double sigma) {
    cv::Mat alpha(layer.height(), layer.width(), CV_8UC1);
    for (int y = 0; y < layer.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* out = alpha.ptr<uint8_t>(y);
        for (int x = 0; x < layer.width(); ++x) out[x] = uint8_t(qAlpha(in[x]));
    }
    // The zero size lets OpenCV derive the kernel from sigma. The constant border counts
    // everything beyond the layer as transparent, so the shadow fades out at the edges.
    if (sigma > 0)
        cv::GaussianBlur(alpha, alpha, cv::Size(0, 0), sigma, sigma, cv::BORDER_CONSTANT);

    QImage shadow(layer.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(layer.devicePixelRatio());
    const QColor rgb = color.toRgb();
    const double a = std::clamp(double(rgb.alphaF()), 0.0, 1.0);
    for (int y = 0; y < shadow.height(); ++y) {
        const auto* in = alpha.ptr<uint8_t>(y);
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < shadow.width(); ++x) {
            // With a colour alpha of 0.5 and a blurred cover of 200, k is about 0.392: the pixel's
            // alpha becomes 100 and a full red channel also 100, which keeps the result
            // premultiplied.
            const double k = a * in[x] / 255.0;
            out[x] = qRgba(int(std::lround(rgb.redF() * k * 255)),
                           int(std::lround(rgb.greenF() * k * 255)),
                           int(std::lround(rgb.blueF() * k * 255)), int(std::lround(k * 255)));
        }
    }
    return shadow;
}

}  // namespace

void drawWithShadow(QPainter& painter, const QRectF& bounds, const DropShadow& shadow,
                    const std::function<void(QPainter&)>& content) {
    const QTransform world = painter.worldTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double radius = std::isfinite(shadow.blurRadius) ? std::max(0.0, shadow.blurRadius) : 0;
    const double sigma = radius / 2;
    // The layer holds the content and the blur's reach around it, but never much more than the
    // painter's window: content far outside it can't be seen, nor can its shadow.
    const int margin = int(std::ceil(3 * sigma)) + 1;
    const double reach = margin + std::abs(shadow.offset.x()) + std::abs(shadow.offset.y());
    const QRectF window = QRectF(painter.window()).adjusted(-reach, -reach, reach, reach);
    // The margin is added after the cut to the window, so the blur has room on every side. A blur
    // radius of 8 gives sigma 4 and a margin of 13.
    const QRect area = world.mapRect(bounds).intersected(window).toAlignedRect().adjusted(
        -margin, -margin, margin, margin);
    if (area.isEmpty()) return;

    QImage layer(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHints(painter.renderHints());
        // The shift comes after the world transform, so it moves the area's corner to the layer's
        // origin in untransformed pixels.
        inner.setWorldTransform(world * QTransform::fromTranslate(-area.x(), -area.y()));
        content(inner);
    }

    painter.save();
    // The layer already contains the world transform; leaving it set would apply it twice.
    painter.setWorldTransform(QTransform());
    if (shadow.color.alpha() > 0)
        painter.drawImage(QPointF(area.topLeft()) + shadow.offset,
                          shadowOf(layer, shadow.color, sigma * ratio));
    painter.drawImage(QPointF(area.topLeft()), layer);
    painter.restore();
}

}  // namespace qv::gfx

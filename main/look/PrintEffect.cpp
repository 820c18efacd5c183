/*
 * Renders a photo as a paper print, either flat or curled. Construction prepares the sharp and
 * softened bitmaps, and drawing only reads them. A flat print is one sheet of paper with the
 * picture on top. A curled one sends the same paper and picture drawing through vertical strips,
 * each sheared to follow the curve, inside a single shadow call.
 */
#include "main/look/PrintEffect.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "main/look/Palette.h"
#include "platform/geometry/Numeric.h"
#include "platform/graphics/DropShadow.h"
#include "platform/graphics/Filters.h"

namespace qv {

namespace {

constexpr int kStrips = 16;

QColor shadowColor(double alpha) {
    return withAlpha(palette::stageShadow, alpha);
}

// A target side: the smaller of the bitmap's and ceil(points x per point); 0 when that is not a
// positive number.
int64_t side(int64_t pixels, double points, double perPoint) {
    const double want = std::ceil(points * perPoint);
    if (!(want > 0)) return 0;
    // Compared as doubles before the cast, so a huge or infinite `want` is never converted: 100
    // points at 2.5 want 250 pixels, and a 200-pixel side stays 200.
    return want < double(pixels) ? int64_t(want) : pixels;
}

gfx::Image makeSharp(const gfx::Image& bitmap, geo::Size points) {
    const int64_t width = side(bitmap.width(), points.width, 2.5);
    const int64_t height = side(bitmap.height(), points.height, 2.5);
    // One shrinking side is enough to rescale. If scaling fails, the full bitmap is used, so there
    // is always a picture to draw.
    if (width > 0 && height > 0 && (width < bitmap.width() || height < bitmap.height()))
        if (auto reduced = gfx::lanczosScaled(bitmap, width, height)) return *reduced;
    return bitmap;
}

std::optional<gfx::Image> makeSoftened(const gfx::Image& bitmap, geo::Size points) {
    if (!(points.width > 0) || !std::isfinite(points.width)) return std::nullopt;
    // The width alone sets the scale, for both sides, which keeps the bitmap's proportions: 600 x
    // 400 at 150 points wide gives 0.25, so 150 x 100. The cap at 1 prevents enlarging.
    const double s = std::min(points.width / double(bitmap.width()), 1.0);
    const int64_t width = std::max<int64_t>(int64_t(std::floor(double(bitmap.width()) * s)), 1);
    const int64_t height = std::max<int64_t>(int64_t(std::floor(double(bitmap.height()) * s)), 1);
    const auto scaled = gfx::lanczosScaled(bitmap, width, height);
    if (!scaled) return std::nullopt;
    // Converts 3.5 points into the reduced copy's pixels: 75 pixels across 150 points gives 1.75.
    return gfx::gaussianBlurred(*scaled, 3.5 * double(width) / points.width);
}

// Fills the rounded rectangle with the image stretched over `rect`: an antialiased edge where a
// clip would be aliased.
void fillWithImage(QPainter& painter, const gfx::Image& image, const QRectF& rect) {
    QBrush brush(image.qimage());
    // The scale must come first, or it would also scale the offset to the rectangle's corner.
    brush.setTransform(QTransform::fromScale(rect.width() / double(image.width()),
                                             rect.height() / double(image.height())) *
                       QTransform::fromTranslate(rect.x(), rect.y()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, 2, 2);
}

void fillPaper(QPainter& painter, const QRectF& paper) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(paper, 5, 5);
}

// The paper's displacement at relative position t across it.
QPointF curl(double bend, double t) {
    // The square keeps the left edge flat and bends more towards the right: at full bend, t = 0.5
    // moves by (0.75, -1.5).
    return QPointF(3 * bend * t * t, -6 * bend * t * t);
}

}  // namespace

// The last two members are built from the first two, so the declaration order in the class must
// stay as it is.
PrintEffect::PrintEffect(gfx::Image thumbnail, geo::Size pointSize)
    : thumbnail_(std::move(thumbnail)),
      pointSize_(pointSize),
      sharp_(makeSharp(thumbnail_, pointSize_)),
      softened_(makeSoftened(thumbnail_, pointSize_)) {}

void PrintEffect::drawPicture(QPainter& painter, const QRectF& rect, double blur) const {
    // At full blur the softened copy replaces the sharp one. In between, the sharp picture stays
    // fully drawn underneath, so the paper doesn't show through during the fade.
    if (!(softened_ && blur == 1)) fillWithImage(painter, sharp_, rect);
    if (blur > 0 && softened_) {
        const double opacity = painter.opacity();
        painter.setOpacity(opacity * blur);
        fillWithImage(painter, *softened_, rect);
        painter.setOpacity(opacity);
    }
}

void PrintEffect::draw(QPainter& painter, const geo::Rect& rect, double bend, double blur) const {
    bend = geo::clampSafe(bend, 0.0, 1.0);
    blur = geo::clampSafe(blur, 0.0, 1.0);
    const QRectF picture(rect.minX(), rect.minY(), rect.width(), rect.height());
    const QRectF paper = picture.adjusted(-4, -4, 4, 4);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Clamping turns negative input into exactly 0, so this comparison catches it too.
    if (bend == 0) {
        gfx::drawWithShadow(painter, paper, {shadowColor(0.34), QPointF(0, 2), 6},
                            [&](QPainter& p) { fillPaper(p, paper); });
        drawPicture(painter, picture, blur);
        painter.restore();
        return;
    }

    const QPointF centre = picture.center();
    painter.translate(centre);
    painter.rotate(-4 * bend);
    painter.translate(-centre);

    // The curled paper reaches past its rectangle by the curl and the strips' clips.
    const QRectF reach = paper.adjusted(-2, -2 - 6 * bend, 2 + 3 * bend, 2);
    const double w = paper.width() / kStrips;
    const auto eachStrip = [&](QPainter& p, bool overlap, const std::function<void()>& pass) {
        for (int i = 0; i < kStrips; ++i) {
            const double xi = paper.left() + i * w;
            const QPointF d0 = curl(bend, double(i) / kStrips);
            // Displacement change per point across the strip, chosen so that its right edge lands
            // where the next strip begins.
            const QPointF slope = (curl(bend, double(i + 1) / kStrips) - d0) / w;
            // The outer strips reach 2 points further to keep the paper's antialiased edge; with
            // `overlap`, inner strips run 1 point into their neighbour to hide the joins.
            const double left = i == 0 ? 2 : 0;
            const double right = i == kStrips - 1 ? 2 : (overlap ? 1 : 0);
            p.save();
            // Maps x = xi to a shift of d0 and x = xi + w to the next strip's d0. Passing true
            // combines this with the rotation already set; the clip that follows is sheared along
            // with the strip.
            p.setTransform(QTransform(1 + slope.x(), slope.y(), 0, 1, d0.x() - xi * slope.x(),
                                      d0.y() - xi * slope.y()),
                           true);
            p.setClipRect(QRectF(xi - left, paper.top() - 2, w + left + right, paper.height() + 4));
            pass();
            p.restore();
        }
    };
    // As the bend nears 0, offset and blur approach the flat print's 2 and 6, so the shadow
    // doesn't jump between the two paths.
    gfx::drawWithShadow(painter, reach, {shadowColor(0.34), QPointF(0, 5 * bend + 2), 9 * bend + 6},
                        [&](QPainter& p) {
                            eachStrip(p, true, [&] { fillPaper(p, paper); });
                            eachStrip(p, true, [&] { drawPicture(p, picture, blur); });
                            QLinearGradient shading(paper.left(), 0, paper.right(), 0);
                            shading.setColorAt(0, shadowColor(0));
                            shading.setColorAt(0.4, shadowColor(0));
                            shading.setColorAt(1, shadowColor(0.12 * bend));
                            // No overlap here: the shading is translucent, and columns painted
                            // twice would show as darker lines.
                            eachStrip(p, false, [&] {
                                p.setPen(Qt::NoPen);
                                p.setBrush(shading);
                                p.drawRoundedRect(paper, 5, 5);
                            });
                        });
    painter.restore();
}

}  // namespace qv

#include "main/look/Painting.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>

#include "platform/text/Text.h"

namespace qv::paint {

namespace {

QFont::Weight qtWeight(Weight weight) {
    switch (weight) {
        case Weight::regular:
            return QFont::Normal;
        case Weight::medium:
            return QFont::Medium;
        case Weight::semibold:
            return QFont::DemiBold;
        case Weight::bold:
            return QFont::Bold;
    }
    return QFont::Normal;
}

QFont font(const QString& family, int size, Weight weight) {
    QFont f(family);
    f.setPixelSize(size);
    f.setWeight(qtWeight(weight));
    // Unhinted outlines measure the same at every scale the stage is shown at.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QString family(const QStringList& wanted, QFontDatabase::SystemFont fallback) {
    const QString found = firstFamily(wanted, QFontDatabase::families());
    return found.isEmpty() ? QFontDatabase::systemFont(fallback).family() : found;
}

}  // namespace

QString firstFamily(const QStringList& wanted, const QStringList& available) {
    for (const QString& name : wanted)
        if (available.contains(name, Qt::CaseInsensitive)) return name;
    return {};
}

QFont systemFont(int size, Weight weight) {
    static const QString name = family({"DejaVu Sans"}, QFontDatabase::GeneralFont);
    return font(name, size, weight);
}

QFont monospacedFont(int size, Weight weight) {
    static const QString name = family({"DejaVu Sans Mono"}, QFontDatabase::FixedFont);
    return font(name, size, weight);
}

QFont cjkFont(int size, Weight weight) {
    static const QString name = family({"WenQuanYi Micro Hei", "Noto Sans CJK JP",
                                        "Noto Sans CJK SC", "Droid Sans Fallback", "DejaVu Sans"},
                                       QFontDatabase::GeneralFont);
    return font(name, size, weight);
}

double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
              double x, double top) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(x, top + std::ceil(QFontMetricsF(font).ascent())), text);
    painter.restore();
}

void drawCentredText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                     double centreX, double top) {
    drawText(painter, text, font, color, centreX - textWidth(text, font) / 2, top);
}

qsizetype graphemeCount(const QString& text) {
    return qsizetype(text::graphemeCount(text.toStdString()));
}

QString graphemePrefix(const QString& text, qsizetype count) {
    if (count <= 0) return {};
    return QString::fromStdString(text::graphemePrefix(text.toStdString(), std::size_t(count)));
}

QString cut(const QString& text, qsizetype limit, qsizetype keep) {
    return graphemeCount(text) > limit ? graphemePrefix(text, keep) + QStringLiteral("…") : text;
}

QString fitWidth(QString text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    for (qsizetype count = graphemeCount(text);
         metrics.horizontalAdvance(text) > width && count >= 2; --count)
        text = graphemePrefix(text, count - 2) + QStringLiteral("…");
    return text;
}

QColor rgb(int r, int g, int b, double alpha) {
    QColor colour(r, g, b);
    colour.setAlphaF(float(alpha));
    return colour;
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush) {
    painter.fillPath(roundedRect(rect, radius), brush);
}

QLinearGradient angledGradient(const QRectF& box, double degrees,
                               std::initializer_list<QColor> colours) {
    const double theta = degrees * M_PI / 180;
    const double dx = std::cos(theta), dy = std::sin(theta);
    const double half = (std::abs(box.width() * dx) + std::abs(box.height() * dy)) / 2;
    const QPointF centre = box.center();
    QLinearGradient gradient(centre - QPointF(dx, dy) * half, centre + QPointF(dx, dy) * half);
    const qsizetype n = qsizetype(colours.size());
    qsizetype i = 0;
    for (const QColor& colour : colours)
        gradient.setColorAt(n > 1 ? double(i++) / double(n - 1) : 0, colour);
    return gradient;
}

void fillWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& brush,
                    const gfx::DropShadow& shadow) {
    gfx::drawWithShadow(painter, path.boundingRect(), shadow,
                        [&](QPainter& layer) { layer.fillPath(path, brush); });
}

QRectF qrect(const geo::Rect& rect) {
    return {rect.minX(), rect.minY(), rect.width(), rect.height()};
}

QString qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace qv::paint

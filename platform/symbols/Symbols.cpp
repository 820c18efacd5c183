#include "platform/symbols/Symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace qv {
namespace {

// A pictogram's outline in a unit box (y down), stroked.
using Outline = std::function<QPainterPath()>;

const std::map<std::string_view, Outline>& outlines() {
    static const std::map<std::string_view, Outline> table{
        {"chevron.left",
         [] {
             QPainterPath path;
             path.moveTo(0.62, 0.14);
             path.lineTo(0.30, 0.50);
             path.lineTo(0.62, 0.86);
             return path;
         }},
    };
    return table;
}

// The stroke width in units of the height, from hairline-thin to black.
double strokeFor(QFont::Weight weight) {
    return 0.06 + 0.08 * (double(weight) - 100) / 800;
}

class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(Outline outline, double points, QFont::Weight weight, QColor colour)
        : outline_(std::move(outline)), points_(points), weight_(weight), colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const double side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2);
        painter->scale(side, side);
        QColor c = colour_;
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4);
        QPen pen(c, strokeFor(weight_), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline_());
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap picture(size * scale);
        picture.fill(Qt::transparent);
        picture.setDevicePixelRatio(scale);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = int(std::lround(points_));
        return size.boundedTo(QSize(side, side));
    }

    QIconEngine* clone() const override { return new SymbolEngine(*this); }

private:
    Outline outline_;
    double points_;
    QFont::Weight weight_;
    QColor colour_;
};

}  // namespace

QIcon symbolIcon(std::string_view name, double points, QFont::Weight weight, const QColor& colour) {
    const auto found = outlines().find(name);
    if (found == outlines().end()) return {};
    return QIcon(new SymbolEngine(found->second, points, weight, colour));
}

bool hasSymbol(std::string_view name) {
    return outlines().contains(name);
}

}  // namespace qv

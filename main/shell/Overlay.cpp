/*
 * Paints one rounded outline from a stored rectangle; setRing schedules the repaint and paintEvent
 * later reads whatever is stored by then.
 */
#include "main/shell/Overlay.h"

#include <QPainter>

namespace qv {

Overlay::Overlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Shelf"));
}

void Overlay::setRing(std::optional<QRectF> ring) {
    // An equal ring, or clearing when none is set, schedules no repaint.
    if (ring == ring_) return;
    ring_ = ring;
    update();
}

void Overlay::paintEvent(QPaintEvent*) {
    if (!ring_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The style's keyboard focus colour.
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(*ring_, 12, 12);
}

}  // namespace qv

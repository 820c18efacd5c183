/*
 * Hands the widget's size in device pixels and its visible rectangle to the compositor on each
 * paint, and asks for a repaint only when that rectangle changes.
 */
#include "main/shell/stage/StageView.h"

#include <QPainter>
#include <cmath>

namespace qv {

StageView::StageView(StageCompositor& compositor, QWidget* parent)
    : QWidget(parent), compositor_(compositor) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void StageView::setShown(const QRectF& rect) {
    if (rect == shown_) return;
    shown_ = rect;
    update();
}

void StageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    compositor_.paint(painter,
                      QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio))),
                      shown_);
}

}  // namespace qv

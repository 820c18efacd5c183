/*
 * Runs one pass per clock tick: advance the animations, take a snapshot of the numbers that
 * matter, and compare it with the one last shown. If they are equal and no animation runs or has
 * just ended, the pass stops there; otherwise the view is resized, told its visible rectangle and
 * repainted.
 */
#include "main/shell/stage/StageDisplay.h"

namespace qv {

StageDisplay::StageDisplay(Stage& stage, StageView& view, tasks::FrameClock& frames)
    : stage_(stage), view_(&view) {
    link_ = frames.link([this] { tick(); });
}

// Inverts the stage's placement: a frame at x -100 and twice the stage's width has scale 2, so an
// 800-wide parent shows design x 50 to 450. A frame without width counts as scale 1, which avoids
// dividing by zero.
QRectF StageDisplay::shownRect(const geo::Rect& frame, QSizeF size) {
    const double scale = frame.width() > 0 ? frame.width() / Stage::width : 1;
    return {-frame.minX() / scale, -frame.minY() / scale, size.width() / scale,
            size.height() / scale};
}

std::vector<double> StageDisplay::state() const {
    const auto layer = [](const LayerView& l) {
        return std::vector<double>{double(l.redraws), l.alpha,        l.hidden ? 1.0 : 0.0,
                                   l.frame.minX(),    l.frame.minY(), l.frame.width(),
                                   l.frame.height()};
    };
    std::vector<double> s{stage_.frame.minX(), stage_.frame.minY(), stage_.frame.width(),
                          stage_.frame.height()};
    for (const LayerView* l : {static_cast<const LayerView*>(&stage_.album),
                               static_cast<const LayerView*>(&stage_.shelf),
                               static_cast<const LayerView*>(&stage_.photoLift),
                               static_cast<const LayerView*>(&stage_.models)}) {
        const auto values = layer(*l);
        s.insert(s.end(), values.begin(), values.end());
    }
    if (view_) {
        const QWidget* parent = view_->parentWidget();
        const QSize size = parent ? parent->size() : view_->size();
        s.push_back(size.width());
        s.push_back(size.height());
    }
    return s;
}

void StageDisplay::tick() {
    // The view may be destroyed first; the QPointer is then null.
    if (!view_) return;
    stage_.models.animator.advance();
    const bool running = stage_.models.animator.running();
    std::vector<double> now = state();
    // The last running frame is shown once more, so the view ends where the animations did.
    if (!running && !wasRunning_ && now == shownState_) return;
    wasRunning_ = running;
    shownState_ = std::move(now);
    if (QWidget* parent = view_->parentWidget()) {
        // The resize comes first, since the visible rectangle is computed from the view's size.
        if (view_->geometry() != parent->rect()) view_->setGeometry(parent->rect());
    }
    view_->setShown(shownRect(stage_.frame, view_->size()));
    view_->update();
}

}  // namespace qv

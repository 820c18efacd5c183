#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "main/shell/stage/Stage.h"
#include "main/shell/stage/StageView.h"
#include "platform/tasks/FrameClock.h"

namespace qv {

// Keeps the stage's view in step with the stage once per frame: the scene's animations are
// brought up to time, the view covers its parent and shows the part of the design space that
// the stage's frame puts there, and it is repainted only when a layer asked to redraw, the frame
// changed or something is still animated.
class StageDisplay {
public:
    StageDisplay(Stage& stage, StageView& view, tasks::FrameClock& frames);

    // One frame's work; the frame clock calls it.
    void tick();

    // The design rectangle (y down) a parent of `size` shows of a stage at `frame`.
    static QRectF shownRect(const geo::Rect& frame, QSizeF size);

private:
    std::vector<double> state() const;

    Stage& stage_;
    QPointer<StageView> view_;
    std::vector<double> shownState_;
    bool wasRunning_ = false;
    std::unique_ptr<tasks::FrameLink> link_;
};

}  // namespace qv

#pragma once

#include <QRectF>
#include <QWidget>

#include "main/shell/stage/StageCompositor.h"

namespace qv {

// The widget that shows the stage: each paint composites one stage picture for the part of the
// design space it shows, at the window's device pixels, and draws nothing else. Pointer events
// pass through to the view below (the surface routes them by location).
class StageView : public QWidget {
public:
    explicit StageView(StageCompositor& compositor, QWidget* parent = nullptr);

    // The design rectangle the view shows (y down), the whole stage at first.
    const QRectF& shown() const { return shown_; }
    void setShown(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StageCompositor& compositor_;
    QRectF shown_ = StageCompositor::wholeStage();
};

}  // namespace qv

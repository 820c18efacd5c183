#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "main/shell/stage/Stage.h"
#include "platform/graphics/Image.h"
#include "platform/render/SampleBudget.h"

namespace qv::render {
class Renderer;
}

namespace qv {

// Paints a stage as one picture per frame, back to front: the album card from its backing store
// with its alpha and layer shadow, the shelf, the photo-lift layer and the 3D figures rendered
// offscreen at the scene view's alpha. Only the part of the design space the window shows is
// drawn, at device pixels. The card is redrawn into its backing store only when it was asked to
// redraw (or the scale changed), the 3D picture only when something moved; a render that fails
// leaves the last good picture in place. While animations run, the figures get the
// multisampling their frames can afford (SampleBudget); the picture they end on, and every
// picture made while nothing runs, gets the stage's count. Main thread only:
// the renderer belongs to the thread that made it.
class StageCompositor {
public:
    // `renderer` draws the figures; without one (no OpenGL) the 2D layers are still painted.
    StageCompositor(const Stage& stage, std::unique_ptr<render::Renderer> renderer);
    ~StageCompositor();
    StageCompositor(const StageCompositor&) = delete;
    StageCompositor& operator=(const StageCompositor&) = delete;

    // The renderer that comes after the first frames: the next paint draws the figures with it.
    void setRenderer(std::unique_ptr<render::Renderer> renderer);
    bool hasRenderer() const { return renderer_ != nullptr; }

    // Paints the design rectangle `visible` (y down) onto `painter`'s device, whose `deviceSize`
    // pixels it fills; the painter's own transform is replaced. The window's picture.
    void paint(QPainter& painter, QSize deviceSize, const QRectF& visible = wholeStage());
    // A fresh premultiplied picture of `visible` at `deviceSize`.
    QImage frame(QSize deviceSize, const QRectF& visible = wholeStage());

    // The figures alone, as `paint` draws them: the scene seen through a copy of the stage's
    // camera moved to the centre of `visible` with scale half its height, at `deviceSize`.
    std::optional<gfx::Image> renderModels(QSize deviceSize, const QRectF& visible);

    static QRectF wholeStage() { return {0, 0, Stage::width, Stage::height}; }

    // How often the card's backing store and the 3D picture were made, for tests.
    std::int64_t cardDraws() const { return cardDraws_; }
    std::int64_t modelRenders() const { return modelRenders_; }
    // The multisampling of the last 3D picture, and the budget that chose it, for tests.
    int lastSamples() const { return lastSamples_; }
    render::SampleBudget& sampleBudget() { return budget_; }

private:
    void updateCard(double scale, qreal ratio, QPointF phase);
    const gfx::Image* models(QSize deviceSize, const QRectF& visible);
    std::vector<double> sceneState(QSize deviceSize, const QRectF& visible) const;
    std::optional<gfx::Image> renderModels(QSize deviceSize, const QRectF& visible, int samples);

    const Stage& stage_;
    std::unique_ptr<render::Renderer> renderer_;

    // The card with its shadow at device scale, `cardMargin` screen points around it, drawn
    // `cardPhase_` (under a device pixel) off the image's grid.
    QImage card_;
    QPointF cardPhase_;
    std::int64_t cardRedraws_ = -1;
    double cardScale_ = 0;
    std::int64_t cardDraws_ = 0;

    std::optional<gfx::Image> models_;
    std::vector<double> modelState_;
    bool renderedRunning_ = false;
    // The last render failed (logged once until one succeeds).
    bool failing_ = false;
    std::int64_t modelRenders_ = 0;
    render::SampleBudget budget_;
    int lastSamples_ = -1;
};

}  // namespace qv

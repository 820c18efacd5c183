/*
 * Turns a stage into pixels in two ways: the card comes from a cached image, the shelf and photo
 * lift are drawn directly, and the figures come from a cached offscreen picture. A paint works out
 * one scale from the width of the visible rectangle, then runs the layers in a fixed order that
 * decides which covers which. Each cache is checked during the paint itself, so a caller has
 * nothing to invalidate. The two overloads that render the figures leave the cache alone; it is
 * filled only on the paint path.
 */
#include "main/shell/stage/StageCompositor.h"

#include <bit>
#include <chrono>
#include <cmath>

#include "main/look/Painting.h"
#include "main/look/Palette.h"
#include "main/shell/stage/Log.h"
#include "main/shell/stage/StageDrawing.h"
#include "platform/graphics/DropShadow.h"
#include "platform/render/Renderer.h"

namespace qv {

namespace {

// The card layer's shadow, in screen points: blur 22, 12 points down, opacity 0.32.
const gfx::DropShadow cardShadow{withAlpha(palette::cardShadow, 0.32), {0, 12}, 22};
// Room around the card for that shadow, in screen points.
constexpr double cardMargin = 1.5 * 22 + 12 + 2;

// A layer that fails this test costs nothing: its cache is not refreshed and its drawing code is
// not called.
bool shows(const LayerView& layer) {
    return !layer.hidden && layer.alpha > 0 && !layer.frame.isEmpty();
}

QPointF origin(const LayerView& layer) {
    return {layer.frame.minX(), layer.frame.minY()};
}

}  // namespace

// The stage is held by reference and must outlive the compositor.
StageCompositor::StageCompositor(const Stage& stage, std::unique_ptr<render::Renderer> renderer)
    : stage_(stage), renderer_(std::move(renderer)) {}

// The cached picture came from the previous renderer, so it goes with its state, and a failure of
// the new renderer is logged afresh. With null, the figures disappear from the next paint.
void StageCompositor::setRenderer(std::unique_ptr<render::Renderer> renderer) {
    renderer_ = std::move(renderer);
    models_.reset();
    modelState_.clear();
    failing_ = false;
}

// Defined here because the header only forward-declares the renderer, and the unique_ptr needs the
// complete type to delete it.
StageCompositor::~StageCompositor() = default;

// Redraws the card's image when the redraw count, the scale, the pixel ratio or the sub-pixel
// offset differs from the last drawing. Moving the card by whole device pixels leaves the offset
// alone and reuses the image.
void StageCompositor::updateCard(double scale, qreal ratio, QPointF phase) {
    if (stage_.album.redraws == cardRedraws_ && scale == cardScale_ && phase == cardPhase_ &&
        !card_.isNull() && card_.devicePixelRatio() == ratio)
        return;
    // The frame grows with the scale but the margin does not: a card 400 points wide at scale 2
    // gives 800 + 2 * 47 = 894 logical pixels, or 1788 device pixels at ratio 2.
    const QSizeF size(stage_.album.frame.width() * scale + 2 * cardMargin,
                      stage_.album.frame.height() * scale + 2 * cardMargin);
    card_ = QImage(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                   QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the drawing below works in logical pixels.
    card_.setDevicePixelRatio(ratio);
    card_.fill(Qt::transparent);
    {
        QPainter painter(&card_);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The offset comes before the scaling, since it is measured in logical pixels and not in
        // design points.
        painter.translate(QPointF(cardMargin, cardMargin) + phase);
        painter.scale(scale, scale);
        gfx::drawWithShadow(painter,
                            QRectF(0, 0, stage_.album.frame.width(), stage_.album.frame.height()),
                            cardShadow, [&](QPainter& card) { stage_.album.draw(card); });
    }
    cardRedraws_ = stage_.album.redraws;
    cardScale_ = scale;
    cardPhase_ = phase;
    ++cardDraws_;
}

void StageCompositor::paint(QPainter& painter, QSize deviceSize, const QRectF& visible) {
    // Written as negated comparisons so that a NaN size is turned away as well; the division by
    // the width below needs a positive value.
    if (deviceSize.isEmpty() || !(visible.width() > 0) || !(visible.height() > 0)) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Design points to the device's logical pixels.
    const double scale = deviceSize.width() / ratio / visible.width();
    // Qt applies the translation first, then the scale: with scale 2 and a visible x of 10, design
    // x 15 lands at 10.
    const QTransform design =
        QTransform::fromScale(scale, scale).translate(-visible.x(), -visible.y());

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (shows(stage_.album)) {
        // The backing store lands on whole device pixels; the card's fraction of a pixel is drawn
        // into it.
        const QPointF at = design.map(origin(stage_.album)) * ratio;
        // At ratio 2, a corner at device x 100.75 gives whole 100 and a phase of 0.375 logical
        // pixels; the image is then placed at 50 - 47 = 3.
        const QPointF whole(std::floor(at.x()), std::floor(at.y()));
        updateCard(scale, ratio, (at - whole) / ratio);
        painter.setWorldTransform(QTransform());
        painter.setOpacity(stage_.album.alpha);
        painter.drawImage(whole / ratio - QPointF(cardMargin, cardMargin), card_);
    }
    const auto layer = [&](const LayerView& view, const auto& draw) {
        if (!shows(view)) return;
        // The layer's own offset is applied before the design transform, so each drawing starts at
        // its frame's corner in design points.
        painter.setWorldTransform(QTransform::fromTranslate(view.frame.minX(), view.frame.minY()) *
                                  design);
        painter.setOpacity(view.alpha);
        draw();
    };
    layer(stage_.shelf, [&] { drawShelf(painter, stage_.shelf); });
    layer(stage_.photoLift, [&] { drawPhotoLift(painter, stage_.photoLift.lift()); });
    if (shows(stage_.models)) {
        if (const gfx::Image* figures = models(deviceSize, visible)) {
            // The picture already holds the visible part at device size, so it is laid over the
            // whole device with no design transform.
            painter.setWorldTransform(QTransform());
            painter.setOpacity(stage_.models.alpha);
            painter.drawImage(QRectF(0, 0, deviceSize.width() / ratio, deviceSize.height() / ratio),
                              figures->qimage());
        }
    }
    painter.restore();
}

QImage StageCompositor::frame(QSize deviceSize, const QRectF& visible) {
    QImage image(deviceSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, deviceSize, visible);
    return image;
}

std::optional<gfx::Image> StageCompositor::renderModels(QSize deviceSize, const QRectF& visible) {
    return renderModels(deviceSize, visible, stage_.models.samples);
}

std::optional<gfx::Image> StageCompositor::renderModels(QSize deviceSize, const QRectF& visible,
                                                        int samples) {
    // Without a renderer or a camera there is no picture, which the caching caller treats as a
    // failed render.
    const auto& pointOfView = stage_.models.pointOfView;
    if (!renderer_ || !pointOfView || !pointOfView->camera()) return std::nullopt;
    // The stage camera shows the whole design space; a copy moved over `visible` with the
    // scale of its half height shows just that part, with the same pixels.
    auto camera = scene::Node::make();
    // The lens is copied because its scale is changed here and the stage's own camera must keep
    // its value.
    auto lens = pointOfView->camera()->copy();
    lens->orthographicScale = visible.height() / 2;
    camera->setCamera(std::move(lens));
    const geo::Vec3d eye = pointOfView->position();
    // Design y runs down and scene y runs up, hence the subtraction; the depth stays that of the
    // stage's camera.
    camera->setPosition({visible.center().x(), Stage::height - visible.center().y(), eye.z});
    camera->setEulerAngles(pointOfView->eulerAngles());
    return renderer_->render(*stage_.models.root, *camera, deviceSize.width(), deviceSize.height(),
                             samples, &stage_.models.animator);
}

// Flattens what the picture depends on into numbers: the size, the visible rectangle, and for
// every node its address, geometry address, visibility, opacity and transform. A swapped node or
// geometry thus counts as a change even where its transform is equal.
std::vector<double> StageCompositor::sceneState(QSize deviceSize, const QRectF& visible) const {
    std::vector<double> state{double(deviceSize.width()),
                              double(deviceSize.height()),
                              visible.x(),
                              visible.y(),
                              visible.width(),
                              visible.height()};
    const auto add = [&](const scene::Node& node) {
        state.push_back(double(std::bit_cast<std::uintptr_t>(&node)));
        state.push_back(double(std::bit_cast<std::uintptr_t>(node.geometry().get())));
        state.push_back(node.isHidden());
        state.push_back(node.opacity());
        for (const double v : node.transform().m) state.push_back(v);
    };
    std::vector<const scene::Node*> stack{stage_.models.root.get()};
    while (!stack.empty()) {
        const scene::Node* node = stack.back();
        stack.pop_back();
        if (!node) continue;
        add(*node);
        for (const auto& child : node->childNodes()) stack.push_back(child.get());
    }
    if (stage_.models.pointOfView) add(*stage_.models.pointOfView);
    return state;
}

// Returns the cached picture or makes a new one. The pointer refers to the member, so it holds
// only until the next render or renderer change.
const gfx::Image* StageCompositor::models(QSize deviceSize, const QRectF& visible) {
    if (!renderer_) return nullptr;
    std::vector<double> state = sceneState(deviceSize, visible);
    // Compared bit for bit: NaN never equals itself.
    const auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
                   return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
               });
    };
    // While animations run the presented values move on their own; the picture made during the
    // last running frame is redone once more to show where they ended.
    const bool running = stage_.models.animator.running();
    if (models_ && !running && !renderedRunning_ && same(state, modelState_)) return &*models_;
    ++modelRenders_;
    // Only frames made during an animation ask the budget and report their time to it; a still
    // picture gets the full count and does not affect later choices.
    const int samples = running ? budget_.samples(stage_.models.samples) : stage_.models.samples;
    const auto start = std::chrono::steady_clock::now();
    std::optional<gfx::Image> rendered = renderModels(deviceSize, visible, samples);
    if (running && rendered)
        budget_.record(samples, std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
    if (!rendered) {
        // A failed frame shows the last good picture, and the next paint tries again.
        if (!failing_)
            qCWarning(qvStage, "the keepsakes could not be rendered; the last picture stays");
        failing_ = true;
        // A state is never empty, so the cleared one matches nothing and the next call has to
        // render.
        modelState_.clear();
        return models_ ? &*models_ : nullptr;
    }
    failing_ = false;
    models_ = std::move(rendered);
    lastSamples_ = samples;
    modelState_ = std::move(state);
    renderedRunning_ = running;
    return &*models_;
}

}  // namespace qv

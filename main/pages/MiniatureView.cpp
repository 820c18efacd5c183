/*
 * Keeps a small scene and redraws it into a cached image only once something has made that image
 * stale. Painting and picture() share the cache; sceneChanged, a drag and a wheel turn each drop
 * it and ask for a repaint. Whoever puts a figure under the holder has to call sceneChanged
 * afterwards, since nothing here watches the nodes.
 */
#include "main/pages/MiniatureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/scene/Camera.h"

namespace qv {

MiniatureView::MiniatureView(QWidget* parent)
    : QWidget(parent),
      root_(scene::Node::make()),
      camera_(scene::Node::make()),
      holder_(scene::Node::make()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Miniature preview"));
    auto camera = scene::Camera::make();
    camera->usesOrthographicProjection = true;
    camera_->setCamera(std::move(camera));
    camera_->setPosition({0, 0, 3});
    root_->addChild(camera_);
    root_->addChild(holder_);
}

MiniatureView::~MiniatureView() = default;

void MiniatureView::cloneLights(const scene::Node& root) {
    for (const auto& child : root.childNodes())
        if (child->light()) root_->addChild(child->clone());
}

void MiniatureView::sceneChanged() {
    yaw_ = 0;
    pitch_ = 0;
    orbit(*camera_, 0, 0);
    picture_.reset();
    update();
}

void MiniatureView::orbit(scene::Node& camera, double yaw, double pitch) {
    pitch = std::clamp(pitch, -1.4, 1.4);
    camera.setEulerAngles({-pitch, yaw, 0});
    camera.setPosition({3 * std::cos(pitch) * std::sin(yaw), 3 * std::sin(pitch),
                        3 * std::cos(pitch) * std::cos(yaw)});
}

std::optional<QImage> MiniatureView::picture() {
    if (picture_) return picture_;
    // One attempt for the life of the view: a failed create leaves renderer_ null and is not
    // repeated at each paint.
    if (!rendererTried_) {
        rendererTried_ = true;
        renderer_ = render::Renderer::create();
    }
    if (!renderer_) return std::nullopt;
    const double ratio = devicePixelRatioF();
    // Rendered in device pixels: 116 units at a ratio of 1.5 give 174, and the ratio set on the
    // image makes it cover 116 units again.
    const int w = int(std::lround(width() * ratio)), h = int(std::lround(height() * ratio));
    if (const auto drawn = renderer_->render(*root_, *camera_, w, h, 4)) {
        QImage image = drawn->qimage();
        image.setDevicePixelRatio(ratio);
        picture_ = std::move(image);
    }
    return picture_;
}

void MiniatureView::paintEvent(QPaintEvent*) {
    if (holder_->childNodes().empty()) return;
    if (const auto image = picture()) QPainter(this).drawImage(QPointF(0, 0), *image);
}

void MiniatureView::mousePressEvent(QMouseEvent* event) {
    grab_ = geo::Point{event->position().x(), event->position().y()};
}

void MiniatureView::mouseMoveEvent(QMouseEvent* event) {
    if (!grab_ || !(event->buttons() & Qt::LeftButton)) return;
    const geo::Point at{event->position().x(), event->position().y()};
    // A drag across the whole view turns the figure about half a turn.
    yaw_ -= (at.x - grab_->x) * 0.027;
    // Clamped here as well as in orbit, so a drag past the limit stores no excess and dragging
    // back turns the camera at once.
    pitch_ = std::clamp(pitch_ + (at.y - grab_->y) * 0.027, -1.4, 1.4);
    grab_ = at;
    orbit(*camera_, yaw_, pitch_);
    picture_.reset();
    update();
}

void MiniatureView::wheelEvent(QWheelEvent* event) {
    // A notch of 120 gives one step, so a scale of 1 becomes 0.9 and the figure looks larger.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    auto& camera = *camera_->camera();
    camera.orthographicScale =
        std::clamp(camera.orthographicScale * std::pow(0.9, steps), 0.05, 20.0);
    picture_.reset();
    update();
}

}  // namespace qv

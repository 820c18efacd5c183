#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/geometry/Point.h"
#include "platform/scene/Node.h"

namespace qv {

namespace render {
class Renderer;
}

// A small 3D view of one figure: its own scene (lights cloned from another scene, an
// orthographic camera at (0, 0, 3) looking along −z, the holder of the figure), drawn offscreen
// on demand. Dragging turns the camera about the figure; the wheel zooms.
class MiniatureView : public QWidget {
public:
    explicit MiniatureView(QWidget* parent = nullptr);
    ~MiniatureView() override;

    // Adds a clone of every child of `root` that carries a light.
    void cloneLights(const scene::Node& root);

    std::shared_ptr<scene::Node> root() const { return root_; }
    std::shared_ptr<scene::Node> camera() const { return camera_; }
    std::shared_ptr<scene::Node> figureHolder() const { return holder_; }

    // The scene changed: the next paint draws it again, from the camera's starting place.
    void sceneChanged();
    // The picture as the view shows it (device pixels), drawn now if it is stale; nothing without
    // a renderer.
    std::optional<QImage> picture();

    // The camera's place for an orbit of `yaw` and `pitch` radians about the origin at distance
    // 3; pitch is kept within ±1.4 so the camera never turns over.
    static void orbit(scene::Node& camera, double yaw, double pitch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::shared_ptr<scene::Node> root_;
    std::shared_ptr<scene::Node> camera_;
    std::shared_ptr<scene::Node> holder_;
    std::unique_ptr<render::Renderer> renderer_;
    bool rendererTried_ = false;
    std::optional<QImage> picture_;
    double yaw_ = 0;
    double pitch_ = 0;
    std::optional<geo::Point> grab_;
};

}  // namespace qv

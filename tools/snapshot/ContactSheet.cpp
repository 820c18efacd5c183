#include "tools/snapshot/ContactSheet.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/Camera.h"
#include "platform/scene/Light.h"

namespace qv::snapshot {
namespace {

struct View {
    double yaw;    // turn of the model about its vertical axis
    double pitch;  // tilt of its top towards the viewer
};

constexpr double quarter = std::numbers::pi / 4;
constexpr View views[4] = {
    {0, 0},                            // front
    {quarter, 0.26},                   // three-quarter left: its left side turned towards us
    {-quarter, 0.26},                  // three-quarter right
    {0, std::numbers::pi / 2 - 1e-6},  // from above, its front at the bottom of the picture
};

void addLight(scene::Node& root, scene::LightType type, int r, int g, int b, double intensity,
              geo::Vec3d position) {
    auto light = scene::Light::make(type);
    light->color = scene::Color::sRGB(r / 255.0, g / 255.0, b / 255.0);
    light->intensity = intensity;
    auto node = scene::Node::make();
    node->setLight(light);
    node->setPosition(position);
    node->look({0, 0, 0});
    root.addChild(node);
}

}  // namespace

std::optional<QImage> contactSheet(const std::shared_ptr<scene::Node>& model,
                                   render::Renderer& renderer, int tileSize) {
    QImage sheet(2 * tileSize, 2 * tileSize, QImage::Format_RGBA8888_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);

    auto root = scene::Node::make();
    addLight(*root, scene::LightType::ambient, 229, 237, 255, 410, {0, 1, 1});
    addLight(*root, scene::LightType::directional, 255, 237, 207, 960, {-4, 7, 5});
    addLight(*root, scene::LightType::directional, 211, 228, 255, 340, {5, 1, 4});
    addLight(*root, scene::LightType::directional, 255, 241, 224, 720, {3, 4, -5});
    // stage · tilt · spin · model: the model turns about its own vertical first, then tilts;
    // the stage (untransformed) is what the views are framed on, tilt included.
    auto stage = scene::Node::make();
    auto tilt = scene::Node::make();
    auto spin = scene::Node::make();
    root->addChild(stage);
    stage->addChild(tilt);
    tilt->addChild(spin);
    spin->addChild(model);

    for (int i = 0; i < 4; ++i) {
        spin->setEulerAngles({0, views[i].yaw, 0});
        tilt->setEulerAngles({views[i].pitch, 0, 0});
        auto box =
            stage->boundsIfAny().value_or(scene::Bounds{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}});
        geo::Vec3d centre = box.center(), half = box.size() * 0.5;
        auto camera = scene::Camera::make();
        camera->usesOrthographicProjection = true;
        camera->orthographicScale = std::max({half.x, half.y, 0.05}) * 1.12;
        camera->zNear = 1;
        camera->zFar = 2 * half.z + 20;
        auto eye = scene::Node::make();
        eye->setCamera(camera);
        eye->setPosition({centre.x, centre.y, box.max.z + 10});

        auto frame = renderer.render(*root, *eye, tileSize, tileSize, 4);
        if (!frame) return std::nullopt;
        painter.drawImage(QPoint((i % 2) * tileSize, (i / 2) * tileSize), frame->qimage());
    }
    painter.end();
    model->removeFromParent();
    return sheet;
}

}  // namespace qv::snapshot

/*
 * Renders a painted gate's model to a bitmap, then runs the gate search on that picture and
 * compares the result with the record it started from. Model building and measuring are thus
 * checked against each other, within tolerances. The application object has to exist before the
 * renderer is created, and the picture's size must match the one given to the search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Light.h"

namespace qv {
namespace {

std::shared_ptr<scene::Node> light(scene::LightType type, double intensity, geo::Vec3d position) {
    auto node = scene::Node::make();
    auto l = scene::Light::make(type);
    l->intensity = intensity;
    node->setLight(l);
    node->setPosition(position);
    // The position is set first because the direction towards the origin depends on it.
    node->look({0, 0, 0});
    return node;
}

// The model seen from the front through an orthographic camera framed on it, lit from the
// front and a little above, laid on an opaque light grey ground: a cleared background would
// read as hidden pixels.
std::optional<gfx::BitmapContext> photograph(const std::shared_ptr<scene::Node>& model, int width,
                                             int height) {
    auto renderer = render::Renderer::create();
    if (!renderer) return std::nullopt;
    auto root = scene::Node::make();
    root->addChild(light(scene::LightType::ambient, 450, {0, 0, 1}));
    root->addChild(light(scene::LightType::directional, 650, {0, 2, 5}));
    root->addChild(model);
    const scene::Bounds box = root->boundingBox();
    const geo::Vec3d centre = box.center(), half = box.size() * 0.5;
    auto eye = scene::Node::make();
    eye->setCamera(scene::Camera::make());
    eye->camera()->usesOrthographicProjection = true;
    // The scale is compared in half heights, so the half width is converted by the picture's
    // proportions and the larger need wins, plus a 15% margin. At 640 by 480, half sizes of 2
    // across and 1 up give max(1, 1.5) * 1.15 = 1.725.
    eye->camera()->orthographicScale = std::max(half.y, half.x * height / width) * 1.15;
    // The eye stands 10 in front of the box, whose back is then 2 * half.z + 10 away, so the far
    // plane leaves 10 to spare.
    eye->camera()->zFar = 2 * half.z + 20;
    eye->setPosition({centre.x, centre.y, box.max.z + 10});
    const auto image = renderer->render(*root, *eye, width, height);
    if (!image) return std::nullopt;

    auto bitmap = gfx::BitmapContext::create(width, height);
    if (!bitmap) return std::nullopt;
    auto bytes = bitmap->bytes();
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = bytes[i + 1] = bytes[i + 2] = 215;
        bytes[i + 3] = 255;
    }
    bitmap->draw(*image, 0, 0, width, height);
    return bitmap;
}

TEST(ToriiRoundTrip, RenderedPaintedGateIsMeasuredAgain) {
    ASSERT_NE(gfx::ensureGuiApplication(), nullptr);
    const GateFit record{{{0.2, 0.1}, {0.6, 0.8}}, 0.6, 0.07, 0.16, 0.05, 0.9, 0xD8401F};
    const auto picture = photograph(record.model(), 640, 480);
    ASSERT_TRUE(picture) << "no OpenGL 3.3 context (run under xvfb-run)";

    const GateFit::Bitmap bitmap{picture->bytes(), 640, 480};
    const auto red = GateFit::redPixels(bitmap, false);
    // Too few red pixels would mean the gate was barely drawn, and a third of the picture (102400)
    // or more that the ground was counted too.
    ASSERT_GE(red.points.size(), 480u);
    ASSERT_LT(red.points.size(), 640u * 480 / 3);
    const auto fit = GateFit::search(bitmap, red, false, false);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->spacing(), record.spacing(), 0.05);
    EXPECT_NEAR(fit->height(), record.height(), 0.1);
    EXPECT_EQ(fit->wood(), std::nullopt);
}

}  // namespace
}  // namespace qv

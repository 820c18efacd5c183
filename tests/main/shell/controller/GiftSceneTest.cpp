/*
 * Checks how GiftScene turns a gift item into a small scene of its own: a figure, a camera and
 * copies of the stage's lights. The figure comes from a template model for a built-in keepsake or
 * is built from pixels, and the kind of item decides its size, tilt and turn. The templates and
 * the stage scene are shared input and must come out unchanged. Items that cannot give a figure
 * make the constructor throw.
 */
#include <gtest/gtest.h>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "main/shell/stage/GiftScene.h"
#include "platform/files/FileError.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Light.h"

namespace qv {
namespace {

// Fills an opaque picture of one colour, four bytes to a pixel, so 20 by 40 takes 3200 bytes. Full
// alpha leaves no gaps, which gives the figure the proportions of the grid. Without a form the
// picture becomes an ordinary miniature.
SubjectPixels grid(std::int64_t width, std::int64_t height,
                   std::optional<SubjectPixels::Form> form = std::nullopt) {
    SubjectPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.assign(std::size_t(4 * width * height), 0);
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
        pixels.rgba[i] = 180;
        pixels.rgba[i + 1] = 90;
        pixels.rgba[i + 2] = 40;
        pixels.rgba[i + 3] = 255;
    }
    pixels.form = form;
    return pixels;
}

class GiftSceneTest : public ::testing::Test {
protected:
    // The pagoda's box has no height on purpose, for the test of figures that cannot be built. The
    // stage holds a lamp first and a plain box second: the lamp should be copied into a gift's
    // scene and the box left out.
    GiftSceneTest() {
        gfx::ensureGuiApplication();
        templates[Keepsake::lantern] = scene::Node::make(scene::Geometry::box(0.4, 1.2, 0.4, 0));
        templates[Keepsake::pagoda] = scene::Node::make(scene::Geometry::box(1, 0, 1, 0));
        auto lamp = scene::Node::make();
        lamp->setLight(scene::Light::make());
        stageRoot->addChild(lamp);
        stageRoot->addChild(scene::Node::make(scene::Geometry::box(1, 1, 1, 0)));
    }
    static double cameraScale(const GiftScene& s) { return s.camera->camera()->orthographicScale; }

    GiftScene::Templates templates;
    std::shared_ptr<scene::Node> stageRoot = scene::Node::make();
};

TEST_F(GiftSceneTest, ThePreparedLanternStandsAtItsShelfSizeTiltedAndTurned) {
    const GiftScene s(GiftItem(Keepsake::lantern), templates, stageRoot.get());
    EXPECT_DOUBLE_EQ(s.width, 119);
    EXPECT_DOUBLE_EQ(s.height, 177);
    EXPECT_DOUBLE_EQ(s.yaw, -0.44);
    EXPECT_DOUBLE_EQ(s.figure->eulerAngles().x, 0.14);
    EXPECT_DOUBLE_EQ(s.figure->eulerAngles().y, -0.44);
    EXPECT_DOUBLE_EQ(cameraScale(s), 0.59);
    EXPECT_TRUE(s.camera->camera()->usesOrthographicProjection);
    // The projection is orthographic, so the distance of 4 does not change how large the figure
    // looks; the camera's scale does.
    EXPECT_EQ(s.camera->position(), (geo::Vec3d{0, 0, 4}));
    // The figure, one clone of the stage's light, and the camera.
    ASSERT_EQ(s.root->childNodes().size(), 3u);
    EXPECT_TRUE(s.root->childNodes()[1]->light());
    EXPECT_NE(s.root->childNodes()[1], stageRoot->childNodes()[0]);
    // The template is 1.2 high and is scaled to a height of 1.
    EXPECT_NEAR(s.figure->boundingBox().size().y, 1, 1e-9);
}

TEST_F(GiftSceneTest, MadeMiniaturesAreCappedInHeightAndWidth) {
    // The height may reach 226 and the width 164. A 20 by 40 grid stands 226 high and so 113 wide.
    // A 40 by 20 grid would be 452 wide at that height, so it is held to 164 and its height
    // becomes 82.
    const struct {
        std::int64_t w, h;
        double width, height, camera;
    } cases[] = {{20, 40, 113, 226, 0.59}, {40, 20, 164, 82, 1.24}};
    for (const auto& c : cases) {
        const GiftScene s(GiftItem(grid(c.w, c.h)), templates, nullptr);
        EXPECT_DOUBLE_EQ(s.width, c.width) << c.w;
        EXPECT_DOUBLE_EQ(s.height, c.height) << c.w;
        EXPECT_DOUBLE_EQ(cameraScale(s), c.camera) << c.w;
        EXPECT_DOUBLE_EQ(s.yaw, -0.2);
        EXPECT_DOUBLE_EQ(s.figure->eulerAngles().x, 0.14);
        EXPECT_EQ(s.root->childNodes().size(), 2u);  // no stage scene: no lights
    }
}

TEST_F(GiftSceneTest, APicturePostcardStandsNearlyUprightAndFacingFront) {
    // The form alone changes the pose: the tilt is 0.08 instead of 0.14 and the turn -0.07 instead
    // of -0.2.
    const GiftScene s(GiftItem(grid(60, 40, SubjectPixels::Form::postcard)), templates, nullptr);
    EXPECT_DOUBLE_EQ(s.figure->eulerAngles().x, 0.08);
    EXPECT_DOUBLE_EQ(s.figure->eulerAngles().y, -0.07);
    EXPECT_DOUBLE_EQ(s.yaw, -0.07);
    // Sized by the built card's box, not by the grid.
    const auto box = s.figure->boundingBox().size();
    EXPECT_NEAR(s.width / s.height, box.x / box.y, 1e-9);
}

TEST_F(GiftSceneTest, ItemsThatMakeNoFigureThrow) {
    // Bounds partly outside the photo.
    const MeasuredObject invalid(TrailFit({{0.8, 0.2}, {0.5, 0.5}}, 0.1));
    // The left edge at 0.8 plus a width of 0.5 ends at 1.3, beyond the photo's edge at 1.
    ASSERT_FALSE(invalid.valid());
    // Three separate causes lead to the same error type. The flat template fails because a height
    // of 0 cannot be scaled to 1.
    for (const GiftItem& item : {GiftItem(invalid), GiftItem(Keepsake::gundam),  // no template
                                 GiftItem(Keepsake::pagoda)}) {                  // flat template
        EXPECT_THROW(GiftScene(item, templates, stageRoot.get()), files::FileError);
    }
}

TEST_F(GiftSceneTest, ScenesShareNothingThatChanges) {
    const GiftScene a(GiftItem(Keepsake::lantern), templates, stageRoot.get());
    const GiftScene b(GiftItem(Keepsake::lantern), templates, stageRoot.get());
    // Moving parts of the first scene must not show in the second, which holds because each has
    // its own figure and camera.
    a.figure->setEulerAngles({0, 0, 0});
    a.camera->setPosition({1, 1, 1});
    EXPECT_DOUBLE_EQ(b.figure->eulerAngles().y, -0.44);
    EXPECT_EQ(b.camera->position(), (geo::Vec3d{0, 0, 4}));
    // The template has no parent, so a copy was put in the scene and not the template itself. The
    // stage likewise keeps both its children, as its light was cloned and not moved.
    EXPECT_EQ(templates[Keepsake::lantern]->parent(), nullptr);
    EXPECT_EQ(stageRoot->childNodes().size(), 2u);
}

}  // namespace
}  // namespace qv

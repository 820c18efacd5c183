/*
 * Builds whole stages and checks how photos and models become figures, and what a moment of the
 * playback makes of the card, the shelf and the figures. Photos enter through prepare or install,
 * which put hidden figures, one unit high, under the scene's root; display then poses them for a
 * given time and passes the state on to the card and the shelf. Models come from templates,
 * sculptures or joined nodes, with a picture frame as the last resort. Failures arrive as
 * FileError, and the tests look at what the stage still holds after one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "main/recipes/Miniatures.h"
#include "main/shell/stage/Stage.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/files/FileError.h"
#include "platform/files/Resources.h"
#include "platform/scene/Geometry.h"
#include "tests/main/shell/DemoAlbum.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

using geo::Vec3d;

// A stage with the demo album installed on box templates.
class DemoStage : public ::testing::Test {
protected:
    DemoStage() { test::installDemo(stage); }
    static Reveal at(double t) { return {.time = t, .count = 3, .order = {0, 1, 2}}; }

    Stage stage;
};

TEST(StagePrepare, BuildsTheSceneTemplatesAndDemoAlbum) {
    Stage stage;
    stage.prepare(files::resourcesDirectory(), nullptr);
    ASSERT_TRUE(stage.models.pointOfView);
    const auto& camera = stage.models.pointOfView->camera();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->usesOrthographicProjection);
    EXPECT_EQ(camera->orthographicScale, 320);
    EXPECT_EQ(camera->zFar, 3200);
    EXPECT_EQ(stage.models.pointOfView->position(), (Vec3d{620, 320, 1400}));

    int lights = 0;
    for (const auto& child : stage.models.root->childNodes()) {
        // The root also holds nodes without a light, such as the figures.
        if (!child->light()) continue;
        ++lights;
        // Each looks at the origin: its −z points back along its position.
        const Vec3d p = child->position(),
                    axis = child->worldTransform().transformDirection({0, 0, -1});
        // axis has length 1, so dividing by the length of p gives the cosine of the angle; -1
        // means exactly opposite.
        EXPECT_NEAR(geo::dot(axis, p) / std::sqrt(geo::dot(p, p)), -1, 1e-9);
    }
    EXPECT_EQ(lights, 4);
    EXPECT_EQ(stage.templates.size(), 3u);
    ASSERT_EQ(stage.figures.size(), 3u);
    for (const auto& figure : stage.figures) {
        EXPECT_TRUE(figure->isHidden());
        EXPECT_EQ(figure->parent(), stage.models.root);
        const scene::Bounds box = figure->boundingBox();
        EXPECT_NEAR(box.max.y - box.min.y, 1, 1e-9);
    }
    EXPECT_EQ(stage.album.albumName, "Japan 2023");
    EXPECT_TRUE(stage.album.isDemo);
    EXPECT_EQ(stage.shelf.plaqueText, "JAPAN · 2023");
    EXPECT_EQ(stage.shelf.frame, stage.bounds);
    EXPECT_EQ(stage.album.frame, (geo::Rect{{56, 105}, {756, 400}}));
}

TEST(StagePrepare, TemplateBuilderFallsBackToTheMiniatures) {
    test::TempFolder empty;  // no "Vaveduze.glb", no photos
    Stage stage;
    int asked = 0;
    const auto pagoda = scene::Node::make(scene::Geometry::box(1, 3, 1));
    // A null answer, as for the lantern, makes the stage take its built-in model.
    const TemplateBuilder builder = [&](Keepsake kind) -> std::shared_ptr<scene::Node> {
        ++asked;
        return kind == Keepsake::pagoda ? pagoda : nullptr;
    };
    // The empty folder ends prepare with an error, yet the two templates made before it stay in
    // the stage.
    EXPECT_THROW(stage.prepare(empty.path(), builder), files::FileError);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(stage.templates.size(), 2u);
    EXPECT_EQ(stage.templates.at(Keepsake::pagoda), pagoda);
    const scene::Bounds mine = stage.templates.at(Keepsake::lantern)->boundingBox();
    const scene::Bounds builtIn = Miniatures::lantern()->boundingBox();
    EXPECT_EQ(mine.min, builtIn.min);
    EXPECT_EQ(mine.max, builtIn.max);
    EXPECT_FALSE(stage.templates.contains(Keepsake::gundam));
}

TEST(StageFigure, NormalisesToOneUnitAroundTheOrigin) {
    auto model = scene::Node::make(scene::Geometry::box(2, 0.5, 1));
    model->setPosition({3, 4, 5});
    const auto figure = Stage::figure(model);
    // The height 0.5 is scaled by 2 to become 1, which makes the box 4 by 1 by 2: x reaches -2 and
    // z reaches 1. The model's own position 3, 4, 5 is cancelled, since the bounds lie around the
    // origin.
    const scene::Bounds box = figure->boundingBox();
    EXPECT_NEAR(box.min.y, -0.5, 1e-12);
    EXPECT_NEAR(box.max.y, 0.5, 1e-12);
    EXPECT_NEAR(box.min.x, -2, 1e-12);
    EXPECT_NEAR(box.max.z, 1, 1e-12);

    // An empty node, a plane of height 0 and null: none has a height that could be scaled to 1.
    const std::shared_ptr<scene::Node> flat[] = {
        scene::Node::make(),
        scene::Node::make(scene::Geometry::plane(1, 0)),
        nullptr,
    };
    for (const auto& model : flat) {
        try {
            Stage::figure(model);
            ADD_FAILURE() << "a model without height became a figure";
        } catch (const files::FileError& error) {
            EXPECT_EQ(error.code(), files::FileError::Code::corruptFile);
        }
    }
}

TEST(StagePosition, HidesAtZeroOpacityAndKeepsTheTransform) {
    auto figure = scene::Node::make();
    Stage::position(*figure, {.x = 840,
                              .y = 421,
                              .height = 177,
                              .yaw = 0.3,
                              .pitch = 0.1,
                              .roll = -0.02,
                              .opacity = 0.5});
    EXPECT_FALSE(figure->isHidden());
    EXPECT_EQ(figure->opacity(), 0.5);
    // The y passed in is the figure's centre measured downwards, while the scene counts upwards:
    // 640 - 421 = 219. The scale is the height itself, since figures are one unit high.
    EXPECT_EQ(figure->position(), (Vec3d{840, 219, 0}));
    EXPECT_EQ(figure->scale(), (Vec3d{177, 177, 177}));
    EXPECT_EQ(figure->eulerAngles(), (Vec3d{0.1, 0.3, -0.02}));

    // At opacity 0 the figure is hidden and the rest of the pose is ignored; the old place and
    // opacity stay.
    Stage::position(*figure, {.x = 1, .y = 2, .height = 3, .opacity = 0});
    EXPECT_TRUE(figure->isHidden());
    EXPECT_EQ(figure->position(), (Vec3d{840, 219, 0}));
    EXPECT_EQ(figure->opacity(), 0.5);
}

TEST_F(DemoStage, AtRestNothingPlays) {
    // A negative time stands for no playback: no photo is completed and the card is fully opaque.
    stage.display({.time = -1, .count = 3, .order = {}});
    EXPECT_FALSE(stage.album.playing);
    EXPECT_FALSE(stage.album.lift);
    EXPECT_FALSE(stage.photoLift.lift());
    EXPECT_EQ(stage.album.completed, 0);
    EXPECT_EQ(stage.album.alpha, 1);
    for (const auto& figure : stage.figures) EXPECT_TRUE(figure->isHidden());
}

TEST_F(DemoStage, CardFadesAndFiguresStandAfterTheLastSlot) {
    // Three slots of 3.1 s end at 9.3, so this is 9.92: the card has already faded while the
    // figures are still settling.
    stage.display(at(3.1 * 3 + 0.62));
    EXPECT_EQ(stage.album.alpha, 0);
    EXPECT_EQ(stage.album.completed, 3);
    EXPECT_FALSE(stage.album.lift);
    // Taken from a reveal of the same time. A figure's position is its centre, so half its height
    // is added below to reach its feet.
    const double floor = at(3.1 * 3 + 0.62).floor();
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& figure = *stage.figures[i];
        // Standing on the floor line, without a bounce.
        EXPECT_NEAR(640 - figure.position().y + figure.scale().y / 2, floor, 1e-9);
    }
    // 1.32 s after the last slot the settling is over and the figures have their photos' full
    // heights.
    stage.display(at(3.1 * 3 + 1.32));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(stage.figures[i]->scale().y, test::demoPhotos()[i].height(), 1e-9);
    }
}

TEST_F(DemoStage, MorePhotosThanFiguresPosesTheFirst) {
    // There are now fewer figures than photos: posing has to stop at the last figure, while the
    // count of completed photos still runs to 3.
    stage.figures.resize(1);
    stage.display(at(11.7));
    EXPECT_FALSE(stage.figures[0]->isHidden());
    EXPECT_EQ(stage.album.completed, 3);
}

TEST_F(DemoStage, CardRedrawsOnlyWhenItsStateChanges) {
    struct Step {
        double t;
        bool redraw;
    };
    // The steps run in order on one stage and each is judged against the one before, so they can't
    // be reordered. At 0.2 s the lift looks as it did at 0; the bend begins at 0.36, which makes
    // 0.4 the next redraw.
    const Step steps[] = {
        {-1, false},                 // as installed
        {0, true},                   // playing, with the lantern's lift
        {0.2, false},                // same lift, neither bent nor blurred yet
        {0.4, true},                 // bending
        {0.4, false},  {2.7, true},  // completed 1
        {3.05, true},                // let go: bend and blur are 0 again
        {3.06, false}, {3.2, true},  // the pagoda's lift
        {11.7, true},                // no lift, all completed
        {12, false},
    };
    stage.album.redraws = 0;
    std::int64_t shelf = stage.shelf.redraws;
    for (const Step& s : steps) {
        const std::int64_t before = stage.album.redraws;
        stage.display(at(s.t));
        EXPECT_EQ(stage.album.redraws - before, s.redraw ? 1 : 0) << "at " << s.t;
        // The shelf, unlike the card, is redrawn once per display, even when the time is the same
        // as before.
        EXPECT_EQ(stage.shelf.redraws, ++shelf);
        EXPECT_EQ(stage.shelf.reveal.time, s.t);
    }
}

TEST_F(DemoStage, DisplayTakesTheGiftsOffTheShelf) {
    auto gift = scene::Node::make();
    stage.models.root->addChild(gift);
    stage.giftFigures[1] = gift;
    stage.shelf.giftSlots[1] = {.index = 1, .width = 80, .sender = "Ana", .badge = {}, .open = {}};
    // The node has to leave the scene as well as the maps, or it would stay among the figures with
    // nothing left to find it by.
    stage.display(at(11.7));
    EXPECT_FALSE(gift->parent());
    EXPECT_TRUE(stage.giftFigures.empty());
    EXPECT_TRUE(stage.shelf.giftSlots.empty());
}

// A keepsake's model that comes late (the recipes are built after the launch) takes the place of
// the one its figures were installed with: each figure ends as one installed with it, in the
// pose it had, with a handle put between the figure and its content (the desktop shelf's) kept.
TEST_F(DemoStage, ALateTemplateReplacesTheModelOfItsFiguresInPlace) {
    struct Case {
        const char* name;
        std::shared_ptr<scene::Node> model;
        bool replaces;
    };
    const Case cases[] = {
        {"taller box", scene::Node::make(scene::Geometry::box(3, 1, 2)), true},
        {"no height", scene::Node::make(scene::Geometry::plane(1, 0)), false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases) {
        test::installDemo(stage);
        const auto lantern = stage.figures[0], pagoda = stage.figures[1];
        Stage::position(*lantern, {.x = 300,
                                   .y = 200,
                                   .height = 80,
                                   .yaw = 0.7,
                                   .pitch = 0.1,
                                   .roll = 0,
                                   .opacity = 0.5});
        auto handle = scene::Node::make();
        // The loop runs over a copy, because addChild takes the child away from the lantern and so
        // changes the list being read.
        for (const auto& child : std::vector(lantern->childNodes())) handle->addChild(child);
        lantern->addChild(handle);
        const auto pagodaBox = pagoda->boundingBox();
        const auto before = stage.templates.at(Keepsake::lantern);
        const auto redraws = stage.models.redraws;

        stage.replaceTemplate(Keepsake::lantern, c.model);

        EXPECT_EQ(stage.figures[0], lantern) << c.name;
        EXPECT_EQ(lantern->childNodes(), std::vector{handle}) << c.name;
        EXPECT_EQ(lantern->position(), (Vec3d{300, 440, 0})) << c.name;
        EXPECT_EQ(lantern->opacity(), 0.5) << c.name;
        EXPECT_EQ(pagoda->boundingBox().max, pagodaBox.max) << c.name;
        // A model without height and a null one are turned down, and both the template and the
        // figure stay as they were.
        EXPECT_EQ(stage.templates.at(Keepsake::lantern), c.replaces ? c.model : before) << c.name;
        EXPECT_EQ(stage.models.redraws > redraws, c.replaces) << c.name;
        // Against a figure made afresh from the model the template now is.
        const auto fresh = Stage::figure(stage.templates.at(Keepsake::lantern)->clone());
        // For a refused model the template is still the old one, so the unchanged figure has to
        // pass the same comparison.
        const auto mine = handle->boundingBox(), theirs = fresh->boundingBox();
        EXPECT_EQ(mine.min, theirs.min) << c.name;
        EXPECT_EQ(mine.max, theirs.max) << c.name;
        const auto content = handle->childNodes().front();
        EXPECT_EQ(content->pivot().m, fresh->childNodes().front()->pivot().m) << c.name;
    }
}

TEST(PhotoLift, RedrawsUnlessItStaysEmpty) {
    PhotoLift layer;
    layer.setLift(std::nullopt);
    EXPECT_EQ(layer.redraws, 0);
    const Lift lift{.photo = test::demoPhotos()[0], .age = 0, .landing = {}};
    layer.setLift(lift);
    // The same lift again still counts as a redraw; empty after empty does not. Two lifts and one
    // clearing make 3.
    layer.setLift(lift);
    layer.setLift(std::nullopt);
    layer.setLift(std::nullopt);
    EXPECT_EQ(layer.redraws, 3);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Photos without keepsakes, made from small pictures of a given size.
class Install : public ::testing::Test {
protected:
    // The name must differ between the pictures of a test, or a later file replaces an earlier
    // one.
    Photo picture(const char* name, int width, int height, std::int64_t index) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(QString::fromStdString((temp / name).string()));
        return Photo(temp.url(name), index, 3);
    }
    static double aspect(const scene::Node& figure) {
        const scene::Bounds box = figure.boundingBox();
        return (box.max.x - box.min.x) / (box.max.y - box.min.y);
    }

    test::TempFolder temp;
    Stage stage;
};

TEST_F(Install, PhotosWithoutKeepsakesStandInAFrame) {
    const std::vector<Photo> photos{picture("wide.png", 120, 80, 0),
                                    picture("tall.png", 80, 120, 1)};
    stage.install(photos, "Harbour", false);
    ASSERT_EQ(stage.figures.size(), 2u);
    // The picture is scaled to height 1 and the frame adds 0.13 both ways: 120 / 80 + 0.13 = 1.63
    // wide and 1.13 high. The tall one is 0.667 + 0.13 = 0.797 wide.
    EXPECT_NEAR(aspect(*stage.figures[0]), 1.63 / 1.13, 1e-9);
    EXPECT_NEAR(aspect(*stage.figures[1]), (80.0 / 120 + 0.13) / 1.13, 1e-9);
    EXPECT_NEAR((80.0 / 120 + 0.13), 0.797, 0.001);
    for (const auto& figure : stage.figures) {
        EXPECT_TRUE(figure->isHidden());
        EXPECT_EQ(figure->parent(), stage.models.root);
    }
}

TEST_F(Install, EachPhotoTakesTheFirstModelThatApplies) {
    Photo joined = picture("joined.png", 60, 60, 1);
    Photo sculpted = picture("sculpted.png", 60, 60, 2);
    sculpted.sculpture = Sculpture{scene::Node::make(scene::Geometry::box(3, 1, 1)),
                                   Sculpture::Origin(SceneCharm{}),
                                   {{0, 0}, {1, 1}}};
    const auto pair = scene::Node::make(scene::Geometry::box(2, 1, 1));
    // No templates prepared: the lantern falls through to its frame.
    const std::vector<Photo> photos{test::demoPhotos()[0], joined, sculpted};
    stage.install(photos, "Trip", false, {{joined.url, pair}});
    EXPECT_NEAR(aspect(*stage.figures[1]), 2, 1e-9);
    EXPECT_EQ(stage.figures[1]->childNodes()[0]->childNodes()[0], pair);  // the node itself
    EXPECT_NEAR(aspect(*stage.figures[2]), 3, 1e-9);
    // Unlike the joined node, a sculpture's model is not put in itself, so the photo keeps its own
    // node.
    EXPECT_NE(stage.figures[2]->childNodes()[0]->childNodes()[0], sculpted.sculpture->model);

    stage.templates[Keepsake::lantern] = scene::Node::make(scene::Geometry::box(0.5, 1, 1));
    // Installing again, now with a template, gives the lantern its box, 0.5 wide and 1 high.
    stage.install(photos, "Trip", false, {{joined.url, pair}});
    EXPECT_NEAR(aspect(*stage.figures[0]), 0.5, 1e-9);
}

TEST_F(Install, PlaqueShowsTheTitleInCapitals) {
    struct Case {
        const char* title;
        bool demo;
        const char* plaque;
    };
    // The dot is for the demo album alone, and Kyoto, a title of one word, gets none. The capital
    // form of ß is SS, so the plaque can be longer than the title.
    const Case cases[] = {
        {"Japan 2023", true, "JAPAN · 2023"},
        {"Japan 2023", false, "JAPAN 2023"},
        {"Kyoto", true, "KYOTO"},
        {"Straße am Meer", false, "STRASSE AM MEER"},
    };
    for (const Case& c : cases) {
        stage.install({}, c.title, c.demo);
        EXPECT_EQ(stage.shelf.plaqueText, c.plaque) << c.title;
        EXPECT_EQ(stage.album.albumName, c.title);
        EXPECT_EQ(stage.album.isDemo, c.demo);
        EXPECT_TRUE(stage.figures.empty());
    }
}

TEST_F(Install, AFailureChangesNothing) {
    const std::vector<Photo> photos{picture("a.png", 40, 30, 0)};
    stage.install(photos, "Before", false);
    const auto before = stage.figures;
    // Its sculpture is an empty node without height, so the second photo fails after the first was
    // fine. Nothing on the stage may be replaced until every figure has been made.
    Photo flat = picture("b.png", 40, 30, 1);
    flat.sculpture =
        Sculpture{scene::Node::make(), Sculpture::Origin(SceneCharm{}), {{0, 0}, {1, 1}}};
    EXPECT_THROW(stage.install({photos[0], flat}, "After", false), files::FileError);
    EXPECT_EQ(stage.figures, before);
    EXPECT_EQ(stage.album.albumName, "Before");
    // The old figures have to stay in the scene, not just in the list.
    EXPECT_EQ(before[0]->parent(), stage.models.root);

    // Without a root there is nowhere to hang the figures; this is reported as unknown, not as a
    // corrupt file.
    stage.models.root = nullptr;
    try {
        stage.install(photos, "After", false);
        ADD_FAILURE() << "installed without a scene";
    } catch (const files::FileError& error) {
        EXPECT_EQ(error.code(), files::FileError::Code::unknown);
    }
}

}  // namespace
}  // namespace qv

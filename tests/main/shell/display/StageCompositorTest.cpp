#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "main/shell/stage/Stage.h"
#include "main/shell/stage/StageCompositor.h"
#include "platform/files/Resources.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Clock.h"
#include "platform/scene/Geometry.h"
#include "tests/platform/desktop/live/NeededPiece.h"

namespace qv {
namespace {

// The prepared demo stage (built-in models, no recipes) with its figures hidden, and a
// compositor with a renderer; skipped where no OpenGL context can be made.
class Compositing : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::ensureGuiApplication();
        stage.prepare(files::resourcePath("Vaveduze.glb").parent_path(),
                      [](Keepsake) { return nullptr; });
        for (const auto& figure : stage.figures) figure->setHidden(true);
        auto renderer = render::Renderer::create(1);
        QV_NEEDS_PIECE(renderer, "an OpenGL 3.3 context");
        compositor.emplace(stage, std::move(renderer));
    }
    // A unit box standing for a figure, posed as the stage poses figures.
    std::shared_ptr<scene::Node> box(const Pose& pose) {
        auto figure = Stage::figure(scene::Node::make(scene::Geometry::box(1, 1, 1, 0)));
        Stage::position(*figure, pose);
        stage.models.root->addChild(figure);
        return figure;
    }
    static int alpha(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

    std::shared_ptr<scene::ManualClock> clock = std::make_shared<scene::ManualClock>();
    Stage stage{{{0, 0}, {Stage::width, Stage::height}}, clock};
    std::optional<StageCompositor> compositor;
};

TEST_F(Compositing, PosedBoxCoversItsDesignRectangle) {
    box({.x = 840, .y = 421, .height = 100, .opacity = 1});
    const auto image = compositor->renderModels({1240, 640}, StageCompositor::wholeStage());
    ASSERT_TRUE(image);
    const QImage pixels = image->qimage();
    // 100 points wide and high around (840, 421): pixels 790 … 889 and 371 … 470.
    for (const auto& [x, y] : {std::pair{791, 372}, {888, 372}, {791, 469}, {888, 469}, {840, 421}})
        EXPECT_EQ(alpha(pixels, x, y), 255) << x << "," << y;
    for (const auto& [x, y] : {std::pair{788, 421}, {891, 421}, {840, 369}, {840, 472}, {5, 5}})
        EXPECT_EQ(alpha(pixels, x, y), 0) << x << "," << y;
}

TEST_F(Compositing, MovedCameraRendersTheSamePixelsAsTheWholeStage) {
    box({.x = 700, .y = 300, .height = 160, .yaw = 0.6, .pitch = 0.2, .opacity = 1});
    box({.x = 1000, .y = 420, .height = 90, .roll = 0.3, .opacity = 1});
    const auto whole = compositor->renderModels({1240, 640}, StageCompositor::wholeStage());
    const QRectF shelf(500, 80, 680, 450);
    const auto part = compositor->renderModels({680, 450}, shelf);
    ASSERT_TRUE(whole && part);
    const QImage expected = whole->qimage().copy(500, 80, 680, 450);
    const QImage actual = part->qimage();
    int worst = 0, covered = 0;
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 680; ++x) {
            const QRgb a = expected.pixel(x, y), b = actual.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            covered += qAlpha(b) > 0;
        }
    EXPECT_LE(worst, 2);
    EXPECT_GT(covered, 20000);
}

TEST_F(Compositing, CardShowsWithItsShadowAtRestAndIsGoneAfterTheLastSlot) {
    // A bare part of the card right of the prints, and a point under its bottom edge.
    const QPointF inside(56 + 740, 105 + 200), below(56 + 300, 105 + 400 + 12);
    const auto frameAt = [&](double t) {
        Reveal reveal;
        reveal.time = t;
        reveal.count = 3;
        reveal.order = {0, 1, 2};
        stage.display(reveal);
        return compositor->frame({1240, 640});
    };
    const QImage rest = frameAt(-1);
    EXPECT_EQ(rest.pixelColor(inside.toPoint()), QColor(254, 253, 251));
    const int shadow = alpha(rest, int(below.x()), int(below.y()));
    EXPECT_GT(shadow, 10);
    EXPECT_LT(shadow, 0.32 * 255);
    EXPECT_EQ(alpha(rest, 10, 300), 0);  // left of the card and its shadow

    const QImage gone = frameAt(3.1 * 3 + 0.62);
    EXPECT_EQ(alpha(gone, int(inside.x()), int(inside.y())), 0);
    EXPECT_EQ(alpha(gone, int(below.x()), int(below.y())), 0);
    EXPECT_EQ(alpha(gone, 80, 200), 0);
}

TEST_F(Compositing, KeepsTheLastPictureWhileNothingMoves) {
    auto figure = box({.x = 840, .y = 421, .height = 100, .opacity = 1});
    compositor->frame({1240, 640});
    compositor->frame({1240, 640});
    EXPECT_EQ(compositor->modelRenders(), 1);
    Stage::position(*figure, {.x = 841, .y = 421, .height = 100, .opacity = 1});
    compositor->frame({1240, 640});
    EXPECT_EQ(compositor->modelRenders(), 2);
    compositor->frame({620, 320});  // another size is another picture
    EXPECT_EQ(compositor->modelRenders(), 3);
    // The card's backing store is redrawn only when the card asks.
    const std::int64_t cards = compositor->cardDraws();
    compositor->frame({620, 320});
    EXPECT_EQ(compositor->cardDraws(), cards);
    stage.album.setNeedsDisplay();
    compositor->frame({620, 320});
    EXPECT_EQ(compositor->cardDraws(), cards + 1);
}

// A size beyond every driver's limit makes the render fail: the last good picture stays on the
// stage (stretched over the new size), and the next paint tries again.
TEST_F(Compositing, AFailedRenderKeepsTheLastGoodPicture) {
    stage.album.hidden = true;
    stage.shelf.hidden = true;
    box({.x = 620, .y = 320, .height = 200, .opacity = 1});
    const QImage good = compositor->frame({124, 64});
    ASSERT_EQ(alpha(good, 62, 32), 255);
    const QSize tooWide(1 << 16, 64);
    const QImage failed = compositor->frame(tooWide);
    EXPECT_EQ(compositor->modelRenders(), 2);
    EXPECT_EQ(alpha(failed, tooWide.width() / 2, 32), 255);
    EXPECT_EQ(alpha(failed, 10, 32), 0);
    compositor->frame(tooWide);
    EXPECT_EQ(compositor->modelRenders(), 3);
}

TEST_F(Compositing, DrawsPresentedValuesWhileAnAnimationRuns) {
    stage.album.hidden = true;
    auto figure = box({.x = 400, .y = 320, .height = 100, .opacity = 1});
    // Half-way through a one-second move of 200 points to the right.
    stage.models.animator.begin(1);
    stage.models.animator.setPosition(*figure, {600, 320, 0});
    stage.models.animator.commit();
    clock->advance(0.5);
    stage.models.animator.advance();
    const QImage moving = compositor->frame({1240, 640});
    EXPECT_EQ(alpha(moving, 500, 320), 255);
    EXPECT_EQ(alpha(moving, 600, 320), 0);
    // Once it ends, the picture made while it ran is redone at the model value.
    clock->advance(1);
    stage.models.animator.advance();
    ASSERT_FALSE(stage.models.animator.running());
    const QImage settled = compositor->frame({1240, 640});
    EXPECT_EQ(alpha(settled, 600, 320), 255);
    EXPECT_EQ(alpha(settled, 500, 320), 0);
    const std::int64_t renders = compositor->modelRenders();
    compositor->frame({1240, 640});
    EXPECT_EQ(compositor->modelRenders(), renders);
}

// Frames over the budget while an animation runs drop the multisampling; the picture the
// animation ends on, and any still one, has the stage's count again.
TEST_F(Compositing, OnlyMovingFramesGiveUpMultisampling) {
    stage.album.hidden = true;
    auto figure = box({.x = 400, .y = 320, .height = 100, .opacity = 1});
    compositor->sampleBudget().setBudget(0);
    compositor->frame({1240, 640});
    EXPECT_EQ(compositor->lastSamples(), stage.models.samples);
    stage.models.animator.begin(1);
    stage.models.animator.setPosition(*figure, {600, 320, 0});
    stage.models.animator.commit();
    for (int step = 0; step < 2; ++step) {
        clock->advance(0.25);
        stage.models.animator.advance();
        ASSERT_TRUE(stage.models.animator.running());
        compositor->frame({1240, 640});
        // The first running frame is timed at the full count, the next gets none.
        EXPECT_EQ(compositor->lastSamples(), step == 0 ? stage.models.samples : 0) << step;
    }
    clock->advance(1);
    stage.models.animator.advance();
    ASSERT_FALSE(stage.models.animator.running());
    compositor->frame({1240, 640});
    EXPECT_EQ(compositor->lastSamples(), stage.models.samples);
    figure->setPosition({700, 320, 0});
    compositor->frame({1240, 640});
    EXPECT_EQ(compositor->lastSamples(), stage.models.samples);
}

}  // namespace
}  // namespace qv

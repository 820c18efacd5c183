/*
 * Checks the postcard artwork in two ways: geometry helpers are called directly and their numbers
 * compared, and painting functions draw on a small canvas whose pixels are then read back. The
 * helpers at the top reduce a path to the starting x or y of its subpaths, enough to tell where
 * parallel threads and grain lines lie. Tests that paint call test::application() first and end
 * the painter before they look at the image.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <string>
#include <vector>

#include "main/pages/PostcardArt.h"
#include "tests/main/pages/PagesTesting.h"

namespace qv {
namespace {

// Where each subpath of a path starts.
std::vector<QPointF> starts(const QPainterPath& path) {
    std::vector<QPointF> found;
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isMoveTo()) found.emplace_back(path.elementAt(i));
    return found;
}

std::vector<double> xs(const QPainterPath& path) {
    std::vector<double> found;
    for (const QPointF& p : starts(path)) found.push_back(p.x());
    return found;
}

std::vector<double> ys(const QPainterPath& path) {
    std::vector<double> found;
    for (const QPointF& p : starts(path)) found.push_back(p.y());
    return found;
}

// A thread exactly on the edge is kept, so width 9 ends with 9. Width 10 gives the same four, as
// the next would fall at 12.
TEST(Linen, WarpThreadsEveryThreePointsUpToTheEdge) {
    EXPECT_EQ(xs(art::warpThreads({9, 20})), (std::vector<double>{0, 3, 6, 9}));
    EXPECT_EQ(xs(art::warpThreads({10, 20})), (std::vector<double>{0, 3, 6, 9}));
    EXPECT_EQ(ys(art::weftThreads({20, 7})), (std::vector<double>{0, 3, 6}));
}

TEST(Desk, GrainStepsAtLeastFourPoints) {
    struct Case {
        double height;
        std::vector<double> lines;
    };
    const Case cases[] = {
        {22, {2, 6, 10, 14, 18}},
        {110, {5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 105}},
        {2, {}},
        {0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ys(art::grainLines({50, c.height})), c.lines) << "height " << c.height;
}

TEST(Desk, AShallowCanvasIsStillPainted) {
    test::application();
    // At this height there are no grain lines, so the opaque pixels have to come from the ground
    // beneath them.
    QImage image = test::canvas(20, 2);
    QPainter painter(&image);
    drawDesk(painter, {20, 2});
    painter.end();
    for (int x = 0; x < 20; x += 5) EXPECT_EQ(qAlpha(image.pixel(x, 1)), 255);
}

// The vista covers the canvas without distortion: a wide canvas loses the design's top and
// bottom, a narrow one its sides.
TEST(Vista, CoversTheCanvasCentredAndUndistorted) {
    struct Case {
        QSizeF size;
        QRectF design;  // the 310 × 145 design on the canvas
    };
    // The larger of the two ratios is the scale. 620 × 145 needs 2 across and 1 down, so the
    // design becomes 620 × 290 and starts at (145 - 290) / 2 = -72.5.
    const Case cases[] = {
        {{620, 145}, {0, -72.5, 620, 290}},
        {{155, 145}, {-77.5, 0, 310, 145}},
        {{310, 145}, {0, 0, 310, 145}},
    };
    for (const Case& c : cases) {
        const QRectF mapped = art::vistaMapping(c.size).mapRect(QRectF(0, 0, 310, 145));
        EXPECT_NEAR(mapped.x(), c.design.x(), 1e-9);
        EXPECT_NEAR(mapped.y(), c.design.y(), 1e-9);
        EXPECT_NEAR(mapped.width(), c.design.width(), 1e-9);
        EXPECT_NEAR(mapped.height(), c.design.height(), 1e-9);
    }
}

TEST(PostcardFront, FitsTwoPointTwoToOneCentred) {
    struct Case {
        QRectF offered, front;
    };
    // The tighter side decides. 440 × 100 is limited by its height: the front is 220 wide and
    // starts at 10 + (440 - 220) / 2 = 120. 390 × 178 is only just limited by its width, as 390 /
    // 2.2 is about 177.3.
    const Case cases[] = {
        {{0, 0, 100, 200}, {0, 100 - 50 / 2.2, 100, 100 / 2.2}},
        {{10, 10, 440, 100}, {120, 10, 220, 100}},
        {{0, 0, 390, 178}, {0, (178 - 390 / 2.2) / 2, 390, 390 / 2.2}},
    };
    for (const Case& c : cases) {
        const QRectF f = PostcardFront::fitted(c.offered);
        EXPECT_NEAR(f.x(), c.front.x(), 1e-9);
        EXPECT_NEAR(f.y(), c.front.y(), 1e-9);
        EXPECT_NEAR(f.width(), c.front.width(), 1e-9);
        EXPECT_NEAR(f.height(), c.front.height(), 1e-9);
        EXPECT_NEAR(f.center().x(), c.offered.center().x(), 1e-9);
    }
}

TEST(PostcardFront, AccessibleLabelNamesTheTheme) {
    EXPECT_EQ(PostcardFront::accessibleLabel(CardTheme::desk).toStdString(),
              "Postcard picture: the miniature on a wooden desk");
    EXPECT_EQ(PostcardFront::accessibleLabel(CardTheme::photo).toStdString(),
              "Postcard picture: the miniature in front of a wash of its own colors");
}

TEST(PostcardFront, ThemeFallsBackByItem) {
    Postcard card{.item = GiftItem(Keepsake::pagoda),
                  .to = "A",
                  .from = "B",
                  .note = "C",
                  .title = std::nullopt,
                  .signOff = std::nullopt,
                  .theme = std::nullopt};
    // Without a theme of its own the card takes the one that goes with its item; a theme set on
    // the card wins over that.
    EXPECT_EQ(effectiveTheme(card), CardTheme::travel);
    card.theme = CardTheme::linen;
    EXPECT_EQ(effectiveTheme(card), CardTheme::linen);
}

// An empty image on the photo theme leaves the paper colour under the light gradient, opaque.
TEST(PostcardFront, PhotoThemeWithoutImageShowsPaper) {
    test::application();
    QImage image = test::canvas(220, 100);
    QPainter painter(&image);
    PostcardFront{.image = {}, .theme = CardTheme::photo}.draw(painter, QRectF(0, 0, 220, 100));
    painter.end();
    const QColor middle = image.pixelColor(110, 50);
    EXPECT_EQ(middle.alpha(), 255);
    // The tolerance leaves room for the gradient, which shifts the paper colour a little.
    EXPECT_NEAR(middle.red(), 241, 12);
    EXPECT_NEAR(middle.green(), 228, 12);
    EXPECT_NEAR(middle.blue(), 207, 12);
}

// The postmark scales by the frame's shorter side over 66 and sits at the frame's top left:
// its outer ring (radius 30 + 0.8 of stroke) spans 2.2 … 63.8 design points.
TEST(Postmark, ScalesByTheShorterSideFromTheTopLeft) {
    test::application();
    // The shorter side is 56 in all three, so the ink has to land in the same place whichever way
    // the frame is stretched.
    const QRectF frames[] = {{10, 20, 56, 56}, {10, 20, 100, 56}, {10, 20, 56, 100}};
    for (const QRectF& frame : frames) {
        QImage image = test::canvas(140, 140);
        QPainter painter(&image);
        Postmark::draw(painter, frame);
        painter.end();
        const QRect ink = test::inkBounds(image);
        const double s = 56.0 / 66;
        EXPECT_NEAR(ink.left(), 10 + 2.2 * s, 1.0);
        EXPECT_NEAR(ink.top(), 20 + 2.2 * s, 1.0);
        // QRect::right() is the last column inside the rectangle, so the edge itself is one
        // further.
        EXPECT_NEAR(ink.right() + 1, 10 + 63.8 * s, 1.0);
        EXPECT_NEAR(ink.bottom() + 1, 20 + 63.8 * s, 1.0);
    }
}

}  // namespace
}  // namespace qv

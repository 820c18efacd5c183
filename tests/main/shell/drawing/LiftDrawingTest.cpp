#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "main/shell/stage/StageDrawing.h"
#include "tests/main/shell/drawing/RecordingDevice.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

// The lift layer on a recording device: the trail and the piece each arrive as pictures (the
// trail with its shadow, the piece as its transparency layer), the drop's print as paths and
// pictures of its own.
class LiftDrawing : public ::testing::Test {
protected:
    LiftDrawing() {
        test::application();
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        image.save(QString::fromStdString((temp / "p.png").string()));
    }
    Lift lift(double age) const {
        Lift made{.photo = Photo(temp.url("p.png"), 0, 3),
                  .age = age,
                  .landing = {652, 421},
                  .targetHeight = 150,
                  .onShelf = false};
        return made;
    }
    static test::Recording record(const std::optional<Lift>& lift) {
        test::RecordingDevice device;
        QPainter painter(&device);
        drawPhotoLift(painter, lift);
        painter.end();
        return device.recording;
    }
    test::TempFolder temp;
};

TEST_F(LiftDrawing, TrailAndPieceFollowTheirWindows) {
    EXPECT_TRUE(record(std::nullopt).images.empty());
    EXPECT_TRUE(record(std::nullopt).shapes.empty());
    const struct {
        double age;
        std::size_t images;  // trail: its shadow and itself; piece: one layer
        const char* what;
    } cases[] = {
        {-0.5, 1, "before its turn: the piece lies over the print, no trail"},
        {0.3, 1, "J = 0: the piece only"},
        {0.64, 3, "trail growing, piece still fading"},
        {1.5, 2, "figure opaque: the trail only"},
        {2.9, 0, "K = 1: nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lift l = lift(c.age);
        ASSERT_EQ(l.pose().opacity < 1, c.age < 0.97);
        EXPECT_EQ(record(l).images.size(), c.images);
    }
}

TEST_F(LiftDrawing, PieceCoversTheFigure) {
    const Lift l = lift(0.3);
    const Pose pose = l.pose();
    const auto drawn = record(l);
    ASSERT_EQ(drawn.images.size(), 1u);
    // The layer holds the piece (figure-sized around the pose), its white border and its shadow.
    const QRectF layer = drawn.images[0];
    const double k = pose.height / l.photo.cutout.boundingRect().height();
    const double width = l.photo.cutout.boundingRect().width() * k;
    EXPECT_LE(layer.left(), pose.x - width / 2);
    EXPECT_GE(layer.right(), pose.x + width / 2);
    EXPECT_LE(layer.top(), pose.y - pose.height / 2);
    EXPECT_GE(layer.bottom(), pose.y + pose.height / 2);
    EXPECT_LT(layer.width(), width + 80);
}

TEST_F(LiftDrawing, CutoutWithoutHeightDrawsNoPiece) {
    // A cut-out mapped from degenerate bounds: a horizontal line, a lone point.
    for (const bool line : {true, false}) {
        SCOPED_TRACE(line);
        Lift l = lift(0.3);
        QPainterPath flat;
        flat.moveTo(10, 40);
        if (line) flat.lineTo(90, 40);
        l.photo.cutout = flat;
        EXPECT_TRUE(record(l).images.empty());
        l.age = 0.8;  // the trail still shows
        EXPECT_EQ(record(l).images.size(), 2u);
    }
}

TEST_F(LiftDrawing, DropFadesItsPrintOut) {
    Lift l = lift(0.1);
    l.onShelf = true;
    const auto early = record(l);
    ASSERT_FALSE(early.images.empty());
    // The print is centred 145 points above the landing.
    bool centred = false;
    for (const QRectF& r : early.images)
        centred |= std::abs(r.center().x() - 652) < 2 && std::abs(r.center().y() - (421 - 145)) < 2;
    EXPECT_TRUE(centred);
    l.age = 0.8;  // print gone, piece gone (the figure is opaque from 0.74)
    EXPECT_TRUE(record(l).images.empty());
}

}  // namespace
}  // namespace qv

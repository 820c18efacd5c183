/*
 * Plots the motion of the demo figures as a flat diagram, to check poses and trails without a
 * renderer. One reveal fixed at the settled time supplies the floor line, the playing order and
 * the resting poses, while further reveals with the same count and order are made for each sampled
 * frame and each landing. Drawing goes straight into a stage-sized image, so all coordinates are
 * stage coordinates.
 */
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <exception>
#include <string>

#include "main/shell/stage/Reveal.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "tools/common/Subcommands.h"

namespace qv::snapshot {
namespace {

const QColor kFigureColours[] = {QColor(0x1A, 0x8F, 0xD0), QColor(0xD0, 0x5A, 0x1A),
                                 QColor(0x2E, 0x9E, 0x4F)};

QRectF qRect(const geo::Rect& r) {
    return {r.minX(), r.minY(), r.width(), r.height()};
}

// `snapshot timeline OUT.png`: the demo album's playback in the design space, without OpenGL.
// The album card and the shelf rectangle outlined, each figure's centre traced from 0 to the
// settled time, each trail as it stands at the landing (age 2.68) dotted, and the figures'
// settled boxes on the floor line. Prints each figure's settled pose.
int timeline(const tools::Arguments& arguments) {
    const std::vector<Photo> photos = Stage::demoPhotos(files::resourcesDirectory());
    const auto count = std::int64_t(photos.size());
    const Reveal settled{
        .time = Reveal::slot * double(count) + 2.4, .count = count, .order = {0, 1, 2}};

    QImage image(int(Stage::width), int(Stage::height), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(QColor(0x21, 0x28, 0x38), 1.5));
    painter.drawRect(QRectF(56, 105, 756, 400));
    painter.setPen(QPen(QColor(0x21, 0x28, 0x38), 1.5, Qt::DashLine));
    painter.drawRect(QRectF(500, 80, 680, 450));
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawLine(QLineF(500, settled.floor(), 1180, settled.floor()));

    for (const Photo& photo : photos) {
        const QColor colour = kFigureColours[photo.index % 3];
        QPainterPath route;
        // Samples the pose 60 times per second of playback. The cast drops any part frame, so the
        // path ends at the last whole sixtieth not after the settled time.
        for (int frame = 0; frame <= int(settled.time * 60); ++frame) {
            const Pose pose =
                Reveal{.time = frame / 60.0, .count = count, .order = settled.order}.pose(photo);
            if (frame == 0)
                route.moveTo(pose.x, pose.y);
            else
                route.lineTo(pose.x, pose.y);
        }
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(route);

        // Turns start one slot apart, so index 2 lands at two slots plus the landing age. Using
        // the index as the turn number relies on the order being 0, 1, 2.
        const Reveal landing{.time = Reveal::slot * double(photo.index) + Lift::landed,
                             .count = count,
                             .order = settled.order};
        QPen dots(colour, 4, Qt::CustomDashLine, Qt::RoundCap);
        // Dash lengths are multiples of the pen width: at width 4 the dash is 0.1 and the gap 13.
        // The round caps swell each tiny dash into a dot about 4 across.
        dots.setDashPattern({0.025, 3.25});
        painter.setPen(dots);
        painter.drawPath(landing.lift(photo).path());

        const Pose rest = settled.pose(photo);
        // A pose carries only a height, so the width comes from the model's aspect ratio. The box
        // is centred on the pose in both directions.
        const double width = rest.height * photo.modelAspect();
        painter.setPen(QPen(colour, 2));
        painter.drawRect(QRectF(rest.x - width / 2, rest.y - rest.height / 2, width, rest.height));
        painter.setPen(QPen(colour, 1));
        // Tiles are measured from the album card's corner, so they are shifted by the card's
        // position on the stage.
        painter.drawRect(qRect(photo.tile.offsetBy(56, 105)));
        std::printf("figure %lld x %.3f y %.3f height %.3f yaw %.3f\n",
                    static_cast<long long>(photo.index), rest.x, rest.y, rest.height, rest.yaw);
    }
    painter.end();
    if (!image.save(QString::fromStdString(arguments.positional[0]))) {
        return tools::fail("can't write " + arguments.positional[0]);
    }
    return 0;
}

const tools::Registration registration{{
    .name = "timeline",
    .usage = "OUT.png",
    .positional = 1,
    .run =
        [](const tools::Arguments& arguments) {
            // Exceptions from loading the photos or working out poses become an ordinary failure
            // message here.
            try {
                return timeline(arguments);
            } catch (const std::exception& error) {
                return tools::fail(error.what());
            }
        },
}};

}  // namespace
}  // namespace qv::snapshot

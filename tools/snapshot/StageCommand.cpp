/*
 * Turns a list of times into one contact sheet, left to right and then down. One stage and the
 * compositor built on it serve every frame: each pass puts a new reveal on the stage, then takes
 * the picture. A malformed time list, a demo stage that can't be prepared or a missing renderer
 * ends the command before anything is drawn.
 */
#include <QImage>
#include <QPainter>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "main/shell/stage/Stage.h"
#include "main/shell/stage/StageCompositor.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot stage TIME[,TIME…] OUT.png`: the demo album (the resources' recipes, photos and
// GLB) on the whole 1240 × 640 stage at each playback time, composited offscreen, in a grid.
int stage(const tools::Arguments& arguments) {
    const auto moments = numberList(arguments.positional[0]);
    if (!moments)
        return tools::fail("times must be numbers separated by commas: " + arguments.positional[0]);
    gfx::ensureGuiApplication();
    Stage stage;
    if (const auto problem = prepareDemoStage(stage)) return tools::fail(*problem);
    auto renderer = render::Renderer::create(0);
    if (!renderer) return tools::fail("no OpenGL 3.3 context (is there a display?)");
    StageCompositor compositor(stage, std::move(renderer));

    const int count = int(moments->size());
    // The grid is as near to square as the count allows, with rows rounded up: 5 times give 3
    // columns and (5 + 2) / 3 = 2 rows, leaving the last cell as background.
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    const QSize size{int(Stage::width), int(Stage::height)};
    QImage grid(columns * size.width(), rows * size.height(), QImage::Format_ARGB32_Premultiplied);
    grid.fill(QColor(222, 226, 232));
    QPainter painter(&grid);
    for (int i = 0; i < count; ++i) {
        Reveal reveal;
        reveal.time = (*moments)[i];
        reveal.count = std::int64_t(stage.album.photos.size());
        for (const Photo& photo : stage.album.photos) reveal.order.push_back(photo.index);
        // The reveal must be on the stage before the frame is taken, since the compositor is
        // handed only a size. With 3 columns, i = 4 lands in column 1, row 1.
        stage.display(reveal);
        painter.drawImage(QPoint((i % columns) * size.width(), (i / columns) * size.height()),
                          compositor.frame(size));
    }
    painter.end();
    return writePNG(grid, arguments.positional[1]) ? 0 : 1;
}

const tools::Registration registration{{
    .name = "stage",
    .usage = "TIME[,TIME...] OUT.png",
    .positional = 2,
    .run = stage,
}};

}  // namespace
}  // namespace qv::snapshot

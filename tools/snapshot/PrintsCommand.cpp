#include <QImage>
#include <QPainter>
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "main/collection/FolderPage.h"
#include "platform/files/FileError.h"
#include "platform/files/Resources.h"
#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// The album card's size in design points.
constexpr int kCardWidth = 756, kCardHeight = 400;

std::string shortest(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string_view kindName(const std::optional<Keepsake>& kind) {
    if (!kind) return "-";
    switch (*kind) {
        case Keepsake::lantern:
            return "lantern";
        case Keepsake::pagoda:
            return "pagoda";
        case Keepsake::gundam:
            return "gundam";
    }
    return "-";
}

// One card of prints; a built-in keepsake's outline is stroked over its print.
void drawCard(QPainter& painter, const FolderPage& page, double bend, double blur) {
    painter.fillRect(QRectF(0, 0, kCardWidth, kCardHeight), QColor(0xEC, 0xE6, 0xDC));
    for (const Photo& photo : page.photos) {
        photo.printEffect.draw(painter, photo.tile, bend, blur);
        if (!photo.kind) continue;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x1A, 0x8F, 0xD0), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(photo.cutout);
        painter.restore();
    }
}

// `snapshot prints FOLDER AFTER OUT.png`: the page of FOLDER that begins after the photo named
// AFTER ("-" for the start) drawn as the album card twice, one above the other: the flat prints,
// then the prints bent and half blurred as they are while lifted. Each photo of the page goes to
// standard output as its file name, its built-in keepsake or "-", and its tile (x y w h).
int prints(const tools::Arguments& arguments) {
    const auto folder = files::FileURL::fromPath(arguments.positional[0]);
    const std::string& after = arguments.positional[1];
    const std::string& out = arguments.positional[2];
    const auto references =
        files::FileURL::fromPath(files::resourcePath("20230330_090428.jpg").parent_path().string());
    std::optional<FolderPage> page;
    try {
        page.emplace(folder, FolderPage::files(folder),
                     after == "-" ? std::nullopt : std::optional(folder.appending(after)),
                     references, RotationOptions{}, FolderPage::Today::system());
    } catch (const files::FileError& e) {
        // The page build reports "nothing usable" as a corrupt file without a name.
        if (e.code() == files::FileError::Code::corruptFile && e.path().empty())
            return tools::fail(folder.path() + ": no photo of the folder can be shown");
        return tools::fail(folder.path() + ": " + e.localizedDescription());
    }

    QImage image(kCardWidth, 2 * kCardHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawCard(painter, *page, 0, 0);
        painter.translate(0, kCardHeight);
        drawCard(painter, *page, 1, 0.5);
    }
    for (const Photo& photo : page->photos) {
        const geo::Rect& t = photo.tile;
        std::printf("%s %s %s %s %s %s\n", std::string(photo.url.lastComponent()).c_str(),
                    kindName(photo.kind).data(), shortest(t.minX()).c_str(),
                    shortest(t.minY()).c_str(), shortest(t.width()).c_str(),
                    shortest(t.height()).c_str());
    }
    return writePNG(image, out) ? 0 : 1;
}

const tools::Registration printsCommand{
    {.name = "prints", .usage = "FOLDER AFTER OUT.png", .positional = 3, .run = prints}};

}  // namespace
}  // namespace qv::snapshot

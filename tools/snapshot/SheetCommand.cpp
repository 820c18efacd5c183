#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <cstdio>
#include <set>
#include <string>

#include "main/collection/FolderPage.h"
#include "main/shell/panel/SelectionSheet.h"
#include "platform/files/FileError.h"
#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot sheet FOLDER OUT.png`: the photo selection sheet for the folder's photos, all
// checked, grabbed once the thumbnails it shows are made. Standard output has a line per
// section, its heading ("-" for none), ":" and its file names, then the count line.
int sheet(const tools::Arguments& arguments) {
    // Widgets: this command needs the widget application, not the GUI one.
    if (!ensureWidgetApplication()) return tools::fail("no widget application could be started");

    const auto folder = files::FileURL::fromPath(arguments.positional[0]);
    std::vector<files::FileURL> photos;
    try {
        photos = FolderPage::files(folder);
    } catch (const files::FileError& e) {
        return tools::fail(folder.path() + ": " + e.localizedDescription());
    }

    SelectionSheet sheet(photos, {photos.begin(), photos.end()});
    sheet.show();
    QElapsedTimer waited;
    waited.start();
    // The first loads start at the turn after showing; then wait until none is in flight.
    do {
        QThreadPool::globalInstance()->waitForDone(50);
        QCoreApplication::processEvents();
    } while ((sheet.loadingCount() > 0 || waited.elapsed() < 100) && waited.elapsed() < 20000);

    for (const SelectionModel::Section& section : sheet.model().sections()) {
        std::string line = section.title.value_or("-") + ":";
        for (const files::FileURL& url : section.files)
            line += " " + std::string(url.lastComponent());
        std::printf("%s\n", line.c_str());
    }
    std::printf("%s\n", sheet.model().countText().c_str());
    return writePNG(sheet.grab().toImage(), arguments.positional[1]) ? 0 : 1;
}

const tools::Registration registration{{
    .name = "sheet",
    .usage = "FOLDER OUT.png",
    .positional = 2,
    .run = sheet,
}};

}  // namespace
}  // namespace qv::snapshot

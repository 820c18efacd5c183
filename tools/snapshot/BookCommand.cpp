/*
 * Builds a controller on a headless shell with a real stage behind it, loads an album, opens the
 * book page and saves a picture of it as a PNG. Events are pumped by hand, first until the
 * preparation ends and then for a short while so that late pictures arrive. A failure along the
 * way is kept as the exit status, so pages are closed and the temporary collection is removed on
 * those paths too. Titles and skipped photos are printed beside the picture.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <filesystem>

#include "main/pages/BookSpread.h"
#include "main/shell/controller/SculptorActor.h"
#include "main/shell/panel/StageHost.h"
#include "main/shell/stage/Stage.h"
#include "testing/shell/HeadlessShell.h"
#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot book [--demo | FOLDER] OUT.png`: the collection book page as it opens over the
// demo album, or over a folder's photos decided by the analysis on the vision models, drawn
// offscreen at 820 × 508 with its keepsake pictures, in a throwaway collection.
int book(const tools::Arguments& arguments) {
    // Widgets: this command needs the widget application, not the GUI one.
    if (!ensureWidgetApplication()) return tools::fail("no widget application could be started");
    const bool demo = arguments.has("--demo");
    // With --demo the single positional is OUT.png; without it there must be two. Giving both
    // --demo and a folder, or neither, makes the two sides differ and is refused.
    if (demo != (arguments.positional.size() == 1))
        return tools::fail("give either --demo or a FOLDER, and OUT.png");

    const auto resources = resourcesFolder();
    Stage stage;
    if (const auto problem = prepareDemoStage(stage)) return tools::fail(*problem);
    // The stage and its host are declared outside the block below, so they outlive the controller
    // that uses them.
    StageHost host(stage);
    std::error_code ignored;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("quorvel-book-" + crypto::Uuid::random().text());
    HeadlessShell shell;
    int status = 0;
    {
        Quorvel::Services services =
            shell.services(CollectionStore{files::FileURL::fromPath(root.string())},
                           files::FileURL::fromPath(resources.string()), host);
        services.sculptors = sculptorActors();
        Quorvel controller(std::move(services));
        try {
            if (demo)
                controller.commands().loadDemo();
            else
                controller.loader().useFolder(
                    files::FileURL::fromPath(
                        std::filesystem::absolute(arguments.positional[0]).string()),
                    std::nullopt);
            while (controller.loader().preparation().isRunning())
                QCoreApplication::processEvents(
                    QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        } catch (const std::exception& error) {
            status = tools::fail(error.what());
        }
        for (const auto& shown : shell.dialogs.shown)
            std::printf("alert: %s\n", shown.alert.message.c_str());
        if (status == 0) {
            controller.showBook();
            if (!shell.pages.book) {
                status = tools::fail("the book did not open");
            } else {
                // The spread is local to this branch, so it is destroyed before closeAll() and the
                // controller's end.
                BookSpread spread(shell.pages.book);
                spread.show();
                QElapsedTimer waited;
                waited.start();
                // Skipped photos' thumbnails come from the thread pool.
                do {
                    // Runs for at least 300 ms even when the pool is idle: waiting lets workers
                    // finish, and processing events then delivers what they posted to this thread.
                    QThreadPool::globalInstance()->waitForDone(50);
                    QCoreApplication::processEvents();
                } while (waited.elapsed() < 300);
                for (const auto& entry : shell.pages.book->inputs().entries)
                    std::printf("%s\t%s%s\n", entry->title.c_str(), entry->item.title().c_str(),
                                entry->image().isNull() ? "\t(no picture)" : "");
                for (const auto& skipped : shell.pages.book->inputs().skipped)
                    std::printf("skipped %s\t%s\n",
                                std::string(skipped.url.lastComponent()).c_str(),
                                skipped.reason.c_str());
                // The output path is last in both forms of the command, hence back(). A failed
                // write becomes status 1.
                status = writePNG(spread.grab().toImage(), arguments.positional.back()) ? 0 : 1;
            }
        }
        shell.pages.closeAll();
    }
    std::filesystem::remove_all(root, ignored);
    return status;
}

// One required and one optional positional admit both forms; book() itself checks which one goes
// with --demo.
const tools::Registration registration{{
    .name = "book",
    .usage = "[--demo | FOLDER] OUT.png",
    .positional = 1,
    .options = {{"--demo"}},
    .optionalPositional = 1,
    .run = book,
}};

}  // namespace
}  // namespace qv::snapshot

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/pages/DisplayName.h"
#include "main/pages/PhotoInspector.h"
#include "testing/shell/HeadlessShell.h"
#include "main/shell/controller/SculptorActor.h"
#include "main/shell/stage/Stage.h"
#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

std::optional<geo::Rect> cropOf(const std::string& text) {
    const auto values = numberList(text);
    if (!values || values->size() != 4) return std::nullopt;
    return geo::Rect{{(*values)[0], (*values)[1]}, {(*values)[2], (*values)[3]}};
}

const char* originName(const std::optional<Sculpture>& preview) {
    if (!preview) return "none";
    switch (preview->origin.kind()) {
        case Sculpture::Origin::Case::cutout:
            return "cutout";
        case Sculpture::Origin::Case::charm:
            return "charm";
        case Sculpture::Origin::Case::fitted:
            return "fitted";
    }
    return "none";
}

void settle(const PhotoInspector& view) {
    QElapsedTimer clock;
    clock.start();
    while (view.isPreviewing() && clock.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// `snapshot inspector PHOTO OUT.png [--crop X,Y,W,H]`: the photo's inspector page as the
// application opens it for a photo that is not on the card (analysed at once with the vision
// models, lit by the demo stage's lights), then with the crop chosen (unit rect, origin top
// left), drawn offscreen once the analysis ends. Standard output: the status line, then the
// preview's origin (cutout, charm, fitted or none). Caption files go to a temporary folder.
int inspector(const tools::Arguments& arguments) {
    // The page is a widget: this command needs the widget application, not the GUI one.
    static int argc = 1;
    static char name[] = "snapshot";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return tools::fail("no widget application could be started");
    std::optional<geo::Rect> crop;
    if (const auto text = arguments.value("--crop")) {
        crop = cropOf(*text);
        if (!crop) return tools::fail("--crop takes X,Y,W,H in unit coordinates: " + *text);
    }

    const auto resources = resourcesFolder();
    Stage stage;
    if (const auto problem = prepareDemoStage(stage)) return tools::fail(*problem);
    QTemporaryDir collection;
    if (!collection.isValid()) return tools::fail("no temporary folder for the caption files");
    HeadlessShell shell;
    shell.stage.root = stage.models.root;
    shell.stage.templateModels = stage.templates;
    Quorvel::Services services =
        shell.services(CollectionStore{files::FileURL::fromPath(collection.path().toStdString())},
                       files::FileURL::fromPath(resources.string()));
    services.sculptors = sculptorActors();
    Quorvel app(std::move(services));

    const auto url = files::FileURL::fromPath(arguments.positional[0]);
    std::unique_ptr<DetailPage> page(app.photoPage(url, fileTitle(url), {}));
    if (!page) return tools::fail(url.path() + ": the photo can't be opened");
    auto& view = *static_cast<PhotoInspector*>(page->content());
    settle(view);
    if (crop) {
        view.select(SubjectChoice::crop(*crop), false);
        settle(view);
    }
    const QImage picture = page->grab().toImage();
    std::printf("%s\n%s\n", view.statusText().toStdString().c_str(), originName(view.preview()));
    return writePNG(picture, arguments.positional[1]) ? 0 : 1;
}

const tools::Registration registration{{
    .name = "inspector",
    .usage = "PHOTO OUT.png [--crop X,Y,W,H]",
    .positional = 2,
    .options = {{"--crop", true}},
    .run = inspector,
}};

}  // namespace
}  // namespace qv::snapshot

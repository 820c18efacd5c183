// The demo album on the desktop shelf of the headless controller, its keepsakes' accessibility
// overlay in a real window, until the process is ended.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "main/shell/panel/Overlay.h"
#include "testing/shell/HeadlessShell.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The temporary folder is declared first, so it outlives the shell and the app, which keep the
    // collection and their scratch files in it, and is deleted after them.
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    const auto url = [&](const char* name) {
        return qv::files::FileURL::fromPath((folder.path() + "/" + name).toStdString());
    };

    qv::HeadlessShell shell;
    qv::Quorvel::Services services =
        shell.services(qv::CollectionStore{url("Collection")},
                       qv::files::FileURL::fromPath(QUORVEL_SOURCE_DIR "/resources"));
    services.rehearsal = true;
    services.temporaryFolder = folder.path().toStdString();
    qv::Quorvel app(std::move(services));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(680, 450);
    // The window owns the overlay as its Qt parent. The callback asks the shell's stage for its
    // frame when it is called, so no copy is stored here.
    auto* overlay = new qv::Overlay(&window, [&] { return shell.stage.frame(); });
    app.shelf().handling().overlay = overlay;
    window.show();

    app.commands().loadDemo();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        // Loading goes on after loadDemo() returns, so the layout is polled for; stopping the
        // timer first keeps it from being repeated.
        if (app.loader().preparation().isRunning()) return;
        ready.stop();
        app.shelf().layout(qv::Quorvel::Mode::desktop, std::nullopt);
    });
    ready.start(10);
    return application.exec();
}

// quorvel [--demo] [--album FOLDER] [GIFT…]: the shelf of keepsakes on the desktop.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>

#include "main/app/Application.h"
#include "main/shell/controller/Quorvel.h"
#include "platform/desktop/InstanceChannel.h"
#include "platform/desktop/LiveDesktop.h"
#include "platform/desktop/RevealStores.h"
#include "platform/files/Locations.h"
#include "platform/files/Resources.h"

namespace {

// A termination signal becomes an ordinary quit, so the hidden windows come back and a demo's
// folder goes: the handler only writes a byte that the event loop reads.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void quitOnSignals(QCoreApplication& application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qv;
    // The command line is read before the application object exists: the usage and the version
    // need no display.
    LaunchArguments launch = LaunchArguments::read(std::vector<std::string>(argv, argv + argc));
    if (launch.answer) {
        std::fputs(launch.answer->output.c_str(), stdout);
        std::fputs(launch.answer->error.c_str(), stderr);
        return launch.answer->status;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnSignals(application);

    // One running instance: a second ordinary start hands its gifts (or a reopen) over and
    // ends. A demonstration run stands apart on its throwaway collection.
    std::unique_ptr<desktop::InstanceChannel> channel;
    if (!launch.demo) {
        channel = std::make_unique<desktop::InstanceChannel>();
        const desktop::InstanceRequest request{.kind = launch.gifts.empty()
                                                           ? desktop::InstanceRequest::Kind::reopen
                                                           : desktop::InstanceRequest::Kind::open,
                                               .paths = launch.gifts};
        if (channel->forward(request)) return 0;
    }

    auto settings =
        std::make_shared<settings::SettingsStore>(settings::SettingsStore::standardFile());
    Application app(Application::Options{
        .launch = std::move(launch),
        .resources = files::resourcePath(""),
        .collection = files::dataHome() / "Quorvel",
        .settings = settings,
        .system = desktop::liveSystem(std::make_shared<desktop::DefaultsStore>(settings)),
        .quit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); },
        .architecture = {},
    });
    if (channel)
        channel->listen([&app](const desktop::InstanceRequest& request) {
            if (request.kind == desktop::InstanceRequest::Kind::open && !request.paths.empty()) {
                std::vector<files::FileURL> files;
                for (const auto& path : request.paths)
                    files.push_back(files::FileURL::fromPath(path));
                app.controller().openFiles(files);
            }
            app.reopen();
        });

    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&app] { app.terminate(); });
    auto state = std::make_shared<Qt::ApplicationState>(QGuiApplication::applicationState());
    QObject::connect(&application, &QGuiApplication::applicationStateChanged,
                     [&app, state](Qt::ApplicationState now) {
                         // Only leaving this application counts, not a panel that never activated.
                         if (*state == Qt::ApplicationActive && now == Qt::ApplicationInactive)
                             app.resignActive();
                         *state = now;
                     });
    QTimer::singleShot(0, &app, [&app] { app.finishLaunching(); });
    return application.exec();
}

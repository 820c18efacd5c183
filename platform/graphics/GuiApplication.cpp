#include "platform/graphics/GuiApplication.h"

#include <QByteArray>
#include <QGuiApplication>

namespace qv::gfx {

QGuiApplication* ensureGuiApplication() {
    if (QCoreApplication* running = QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(running);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "quorvel";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    return app;
}

}  // namespace qv::gfx

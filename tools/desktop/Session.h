#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "platform/desktop/LiveDesktop.h"
#include "platform/desktop/RevealStores.h"
#include "platform/settings/SettingsStore.h"

namespace qv::tools {

// The toolkit on the display when there is one (offscreen otherwise), made once.
inline QGuiApplication& guiApplication() {
    static int argc = 1;
    static char name[] = "desktop";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

// The session's desktop system over the user's settings, as the application builds it.
inline desktop::DesktopSystem liveDesktop() {
    auto settings =
        std::make_shared<settings::SettingsStore>(settings::SettingsStore::standardFile());
    return desktop::liveSystem(std::make_shared<desktop::DefaultsStore>(settings));
}

}  // namespace qv::tools

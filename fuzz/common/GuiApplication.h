#pragma once

#include <QGuiApplication>
#include <cstdlib>

namespace qv::fuzz {

// Text outlines, fonts and image plugins need a Qt application; the offscreen
// platform needs no display. Qt's warnings about each damaged input would
// drown libFuzzer's report. Call once from LLVMFuzzerInitialize.
inline void startGuiApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

}  // namespace qv::fuzz

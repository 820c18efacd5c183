#pragma once

#include <QApplication>
#include <cstdlib>

namespace qv::bench {

// The benchmarks' widget application, offscreen unless a platform is chosen; made once.
inline QApplication& application() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    static int argc = 1;
    static char name[] = "pages_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* made = new QApplication(argc, argv);
    return *made;
}

}  // namespace qv::bench

#pragma once

class QGuiApplication;

namespace qv::gfx {

// Qt's fonts, text drawing and the renderer need a QGuiApplication on the main thread. Returns
// the running one, or creates one that lives until the process ends, for tests, tools and
// benchmarks that have none. When QT_QPA_PLATFORM is unset it picks the "offscreen" platform: no
// windows are ever shown, and OpenGL still works through GLX whenever an X display (Xvfb) is
// reachable. Call it from the main thread before any other Qt GUI use. Null only when a non-GUI
// QCoreApplication is already running, which cannot host a renderer.
QGuiApplication* ensureGuiApplication();

}  // namespace qv::gfx

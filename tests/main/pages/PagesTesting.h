#pragma once

#include <QApplication>
#include <QImage>
#include <QRect>

namespace qv::test {

// The process's QApplication (the pages are widgets), offscreen unless a platform is chosen.
inline QApplication& application() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pages_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// A transparent canvas to draw probes on.
inline QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The smallest rectangle holding every pixel with an alpha above `threshold`.
inline QRect inkBounds(const QImage& image, int threshold = 24) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > threshold) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

}  // namespace qv::test

// Opening the photo inspector on a 12-megapixel JPEG as the controller does it (the file read,
// the photo record and its 768-pixel thumbnail, the picture decoded at the page's size, the
// caption file, the page built and painted once), without the analysis: the controller has no
// actor, so the inspector's analysis answers at once. "ImageSourceImage" is
// `ImageSource::image` of the same file in the same run: one full decode.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "bench/pages/PagesBench.h"
#include "main/pages/PhotoInspector.h"
#include "testing/shell/HeadlessShell.h"
#include "platform/files/Resources.h"
#include "platform/imageio/ImageSource.h"

namespace {

using namespace qv;

// 4000 × 3000 at quality 90 with shading, texture and noise, made once into the build tree.
const std::string& photo() {
    static const std::string path = [] {
        const std::string made = QUORVEL_BENCH_DATA_DIR "/inspector-4000x3000-q90.jpg";
        if (QFile::exists(QString::fromStdString(made))) return made;
        QImage image(4000, 3000, QImage::Format_RGB32);
        std::mt19937 rng(44);
        std::normal_distribution<float> noise(0.0f, 4.0f);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const float shade = 90 + 60 * std::sin(x * 0.0021f) * std::cos(y * 0.0017f);
                const float texture = 25 * std::sin(x * 0.31f) * std::sin(y * 0.23f + x * 0.01f);
                const auto clamp = [](float v) { return int(std::clamp(v, 0.0f, 255.0f)); };
                const float n = noise(rng);
                row[x] = qRgb(clamp(shade + texture + n), clamp(shade + 0.6f * texture + n),
                              clamp(shade * 0.7f + n));
            }
        }
        image.save(QString::fromStdString(made), "jpeg", 90);
        return made;
    }();
    return path;
}

void InspectorOpen(benchmark::State& state) {
    bench::application();
    QTemporaryDir collection;
    HeadlessShell shell;
    Quorvel::Services services = shell.services(
        CollectionStore{files::FileURL::fromPath(collection.path().toStdString())},
        files::FileURL::fromPath(files::resourcePath("Vaveduze.glb").parent_path().string()));
    services.sculptors = {};
    Quorvel app(std::move(services));
    const auto url = files::FileURL::fromPath(photo());
    QSize size;
    for (auto _ : state) {
        std::unique_ptr<DetailPage> page(app.photoPage(url, "photo", {}));
        if (!page) {
            state.SkipWithError("no page");
            break;
        }
        const QImage painted = page->grab().toImage();
        size = painted.size();
        benchmark::DoNotOptimize(painted.constBits());
    }
    state.counters["page_w"] = size.width();
    state.counters["page_h"] = size.height();
}
BENCHMARK(InspectorOpen)->Unit(benchmark::kMillisecond);

void ImageSourceImage(benchmark::State& state) {
    const auto source = imageio::ImageSource::open(photo());
    for (auto _ : state) {
        auto image = source->image();
        if (!image) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(ImageSourceImage)->Unit(benchmark::kMillisecond);

}  // namespace

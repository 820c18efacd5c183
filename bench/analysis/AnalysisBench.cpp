// The photo's evidence as the analysis gets it: the 768-pixel thumbnail of a 12-megapixel JPEG,
// once for a cup of coffee (its food and tableware labels bring the three strip passes) and
// once for a photo without food, beside the plain decode of that thumbnail; and the exclusions
// of a portrait, one rectangle per run of person pixels.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "main/analysis/Sculptor.h"
#include "platform/files/Resources.h"
#include "platform/imageio/ImageSource.h"

namespace {

using namespace qv;

// The JPEG bytes of coffee.png brought to 4000 × 3000 pixels.
const QByteArray& coffee12MP() {
    static const QByteArray bytes = [] {
        const QImage small(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png");
        if (small.isNull()) throw std::runtime_error("missing test photo coffee.png");
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        small.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(&buffer, "JPEG", 90);
        return jpeg;
    }();
    return bytes;
}

// A demo photo as a camera wrote it: 4000 × 3000, a lantern in a garden.
const QByteArray& garden12MP() {
    static const QByteArray bytes = [] {
        QFile file(QString::fromStdString(files::resourcePath("20230330_090428.jpg")));
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing demo photo");
        return file.readAll();
    }();
    return bytes;
}

const QByteArray& photo(int which) {
    return which == 0 ? coffee12MP() : garden12MP();
}

gfx::Image thumbnail(const QByteArray& bytes) {
    auto source = imageio::ImageSource::open(bytes);
    if (!source) throw std::runtime_error("unreadable photo");
    auto image = source->thumbnail(768);
    if (!image) throw std::runtime_error("undecodable photo");
    return *image;
}

void decodeThumbnail(benchmark::State& state) {
    const QByteArray& bytes = photo(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(thumbnail(bytes));
}

// Counts the service's calls: 4 when the strips ran.
class Counting : public vision::Service {
public:
    vision::Results perform(const vision::Requests& requests, const gfx::Image& image) override {
        ++calls;
        return vision::modelService().perform(requests, image);
    }
    int calls = 0;
};

void evidence(benchmark::State& state) {
    const gfx::Image image = thumbnail(photo(int(state.range(0))));
    Counting vision;
    // The models load on their first call.
    if (!Sculptor::analyze(vision, image)) throw std::runtime_error("no evidence");
    vision.calls = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Sculptor::analyze(vision, image));
    state.counters["calls"] = double(vision.calls) / double(state.iterations());
    state.counters["width"] = double(image.width());
}

// 0: coffee (strips), 1: garden (none).
BENCHMARK(decodeThumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(evidence)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void exclusionsOfAPortrait(benchmark::State& state) {
    auto source =
        imageio::ImageSource::open(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/astronaut.png");
    if (!source) throw std::runtime_error("missing test photo astronaut.png");
    const auto found = Sculptor::analyze(vision::modelService(), *source->thumbnail(768));
    if (!found) throw std::runtime_error("no evidence");
    for (auto _ : state) benchmark::DoNotOptimize(found->exclusions());
    state.counters["rectangles"] = double(found->exclusions().size());
    state.counters["maskWidth"] = double(found->mask.width);
    state.counters["maskHeight"] = double(found->mask.height);
}
BENCHMARK(exclusionsOfAPortrait)->Unit(benchmark::kMicrosecond);

}  // namespace

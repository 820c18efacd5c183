// The cut-out road on a 12-megapixel JPEG: reading it upright, lifting the
// subject with an automatic choice, gridding it and reading its texture.
// The vision requests' share is reported as the "vision_ms" counter.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <chrono>

#include "main/cutout/SubjectLifter.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace {

using namespace qv;

// Times the real service's calls.
class TimedService : public vision::Service {
public:
    explicit TimedService(vision::Service& inner) : inner_(inner) {}
    vision::Results perform(const vision::Requests& requests, const gfx::Image& image) override {
        const auto start = std::chrono::steady_clock::now();
        auto results = inner_.perform(requests, image);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return results;
    }
    double seconds = 0;

private:
    vision::Service& inner_;
};

// A real photo (a cup on a saucer) enlarged to 4000 x 3000 and saved as JPEG.
const QByteArray& twelveMegapixelJpeg() {
    static const QByteArray bytes = [] {
        QImage photo(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png");
        photo = photo.convertToFormat(QImage::Format_RGB32)
                    .scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 90);
        return out;
    }();
    return bytes;
}

void BM_CutoutRoad(benchmark::State& state) {
    auto source = imageio::ImageSource::open(twelveMegapixelJpeg());
    if (!source) {
        state.SkipWithError("no photo");
        return;
    }
    TimedService vision(vision::modelService());
    SubjectLifter sculptor(vision);
    // Load the models outside the timing.
    if (auto warm = SubjectLifter::upright(*source, 2048)) (void)sculptor.select(*warm, {});
    vision.seconds = 0;

    for (auto _ : state) {
        auto photo = SubjectLifter::upright(*source, 2048);
        auto cut = sculptor.select(*photo, SubjectChoice::automatic());
        if (!cut) {
            state.SkipWithError("no subject");
            return;
        }
        auto grid = SubjectLifter::grid(cut->image);
        auto texture = SubjectLifter::texture(&*source, cut->image, cut->bounds);
        benchmark::DoNotOptimize(grid);
        benchmark::DoNotOptimize(texture);
    }
    state.counters["vision_ms"] =
        benchmark::Counter(vision.seconds * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CutoutRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

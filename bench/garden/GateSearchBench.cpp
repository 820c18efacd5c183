// The painted-gate search on a bitmap of the detector's largest landscape size (768 x 576),
// with a drawn gate and with red bands covering just under a third of it (the most red a
// search is run on), beside making the red mask and points it is given.
#include <benchmark/benchmark.h>

#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "tests/main/keepsakes/dioramas/garden/GatePainter.h"

namespace {

using qv::GateFit;
using qv::test::GatePicture;

constexpr std::int64_t width = 768, height = 576;

GatePicture drawnGate() {
    GatePicture picture(width, height);
    picture.drawGate(qv::test::GateLayout::large().moved(40));
    return picture;
}

// Bands four rows high every twelve rows: thick rows that pass the first tests of the search,
// one pixel fewer than W H / 3.
GatePicture redBands() {
    GatePicture picture(width, height);
    for (std::int64_t y = 0; y < height; y += 12)
        picture.fill({0, width}, {y, y + 4}, qv::test::shadedPaint);
    picture.set(0, 0, qv::test::ground);
    return picture;
}

void redPixels(benchmark::State& state, GatePicture (*draw)()) {
    const GatePicture picture = draw();
    for (auto _ : state) {
        auto red = GateFit::redPixels(picture.bitmap(), false);
        benchmark::DoNotOptimize(red);
    }
    state.counters["red"] = double(GateFit::redPixels(picture.bitmap(), false).points.size());
}

void search(benchmark::State& state, GatePicture (*draw)(), bool occluded) {
    const GatePicture picture = draw();
    const GateFit::Bitmap bitmap = picture.bitmap();
    const auto red = GateFit::redPixels(bitmap, false);
    for (auto _ : state) {
        auto fit = GateFit::search(bitmap, red, false, occluded);
        benchmark::DoNotOptimize(fit);
    }
    state.counters["found"] = GateFit::search(bitmap, red, false, occluded) ? 1 : 0;
}

BENCHMARK_CAPTURE(redPixels, gate, drawnGate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(redPixels, bands, redBands)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, gate, drawnGate, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, gateOccluded, drawnGate, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, bands, redBands, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, bandsOccluded, redBands, true)->Unit(benchmark::kMillisecond);

}  // namespace

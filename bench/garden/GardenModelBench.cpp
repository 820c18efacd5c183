// Building the garden keepsakes that take the most parts, which gift miniatures build on the
// main thread: a porcelain arrangement of twelve clusters, the blossom tower and the lamp, beside
// the pagoda miniature as a yardstick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "main/recipes/Miniatures.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/keepsakes/dioramas/garden/MementoFit.h"

namespace {

using qv::GardenFit;

GardenFit twelveClusters() {
    std::vector<GardenFit::Cluster> clusters;
    for (std::int64_t i = 0; i < 12; ++i)
        clusters.push_back({.x = 18 + 12 * (i % 6),
                            .y = 14 + 9 * (i / 6) + 4 * (i % 3),
                            .density = 63 - 5 * i,
                            .pink = (7 * i) % 40});
    clusters[2].tint = GardenFit::Cluster::Tint::gold;
    return GardenFit::Porcelain{.clusters = clusters, .spread = 1.3};
}

template <class Fit>
void model(benchmark::State& state, const Fit& fit) {
    if (!fit.valid()) {
        state.SkipWithError("the record is not valid");
        return;
    }
    for (auto _ : state) {
        auto root = fit.model();
        benchmark::DoNotOptimize(root);
    }
    state.counters["nodes"] = double(fit.model()->hierarchy().size());
}

BENCHMARK_CAPTURE(model, porcelainTwelveClusters, twelveClusters())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(model, blossomTower,
                  GardenFit(GardenFit::TowerBlossoms{.column = 52, .top = 30, .foot = 70}))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(model, lamp,
                  qv::MementoFit(qv::MementoFit::Kind::lamp, {{0.25, 0.2}, {0.5, 0.6}}, 1.8,
                                 0xE8A33C))
    ->Unit(benchmark::kMicrosecond);

void pagoda(benchmark::State& state) {
    for (auto _ : state) {
        auto root = qv::Miniatures::pagoda();
        benchmark::DoNotOptimize(root);
    }
    state.counters["nodes"] = double(qv::Miniatures::pagoda()->hierarchy().size());
}
BENCHMARK(pagoda)->Unit(benchmark::kMicrosecond);

}  // namespace

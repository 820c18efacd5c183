// Building the street dioramas of the snapshot tool's sample records, the crossing with its
// exhibit already loaded, beside the stone lantern as a yardstick of a plain keepsake.
#include <benchmark/benchmark.h>

#include "main/recipes/Miniatures.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tools/snapshot/StreetSamples.h"

namespace {

// Times `model()` alone: the record is looked up once, before the loop. `caseName` must be a name
// that `streetSample` knows, as its result is dereferenced at once.
void street(benchmark::State& state, const char* caseName) {
    const qv::StreetscapeFit fit = *qv::snapshot::streetSample(caseName);
    // Asking for the exhibit here loads it ahead of the timed loop. Samples without one skip the
    // call, so a failed load stops only the cases that need it.
    if (fit.hasExhibit() == true && !qv::StreetscapeFit::exhibit()) {
        state.SkipWithError("the exhibit could not be loaded");
        return;
    }
    for (auto _ : state) {
        // `root` ends with each iteration, so letting go of the model is timed along with building
        // it.
        auto root = fit.model();
        benchmark::DoNotOptimize(root);
    }
    // The nodes are counted on one more model, built after the timing has ended.
    state.counters["nodes"] = double(fit.model()->hierarchy().size());
}

// The second argument becomes part of the benchmark's reported name, the third is the `caseName`
// passed to `street`.
BENCHMARK_CAPTURE(street, bridge, "bridge")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, arch, "arch")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, terrace, "terrace")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, crossing, "crossing")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, telescope, "telescope")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, veranda, "veranda")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, lane, "lane")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, railSignal, "railSignal")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, river, "river")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, track, "track")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, stairs, "stairs")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, storefront, "storefront")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(street, sunsetSkyline, "sunsetSkyline")->Unit(benchmark::kMicrosecond);

void lantern(benchmark::State& state) {
    for (auto _ : state) {
        auto root = qv::Miniatures::lantern();
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(lantern)->Unit(benchmark::kMicrosecond);

}  // namespace

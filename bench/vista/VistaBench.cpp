// Building the prop and vista dioramas of the snapshot tool's sample records, which gift
// miniatures build on the main thread, beside the pagoda miniature as a yardstick.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "main/recipes/Miniatures.h"
#include "platform/graphics/GuiApplication.h"

namespace {

// Gives the decoded record for a name, or nullopt when its file can't be opened. It does not check
// that the record is valid, so callers test both the optional and valid().
std::optional<qv::MeasuredObject> sample(const char* name) {
    std::ifstream in(std::string(QUORVEL_SNAPSHOT_TESTDATA_DIR "/fits/") + name + ".json",
                     std::ios::binary);
    if (!in) return std::nullopt;
    // The empty braces make a default istreambuf_iterator, which marks the end of the stream, so
    // the whole file is read.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return qv::json::decode<qv::MeasuredObject>(text);
}

// Times model() alone: the record is read, decoded and checked once before the loop starts.
void fit(benchmark::State& state, const char* name) {
    // The shop sign's lettering needs the font database.
    qv::gfx::ensureGuiApplication();
    const auto object = sample(name);
    // The order matters, as valid() may only be called on an object that is there. SkipWithError
    // does not leave the function, so the return is needed.
    if (!object || !object->valid()) {
        state.SkipWithError("the sample record is missing or not valid");
        return;
    }
    for (auto _ : state) {
        // root goes out of scope in each round, so its release is timed along with the build.
        auto root = object->model();
        benchmark::DoNotOptimize(root);
    }
    // Builds once more after the loop, when the timer has stopped, so counting nodes adds nothing
    // to the result.
    state.counters["nodes"] = double(object->model()->hierarchy().size());
}

// The second argument becomes part of the benchmark's name and the third is passed to fit: this
// one is reported as "fit/lightInstallation" and reads "prop-spheres.json".
BENCHMARK_CAPTURE(fit, lightInstallation, "prop-spheres")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, festivalHat, "prop-cap")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, shopSign, "prop-board")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, cablewayTower, "prop-tower")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, timberVeranda, "prop-veranda")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, windowSeatTwoRows, "prop-bench-tall")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, harborDeck, "vista-deck")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, bambooWalkway, "vista-path")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, hilltopLookout, "vista-overlook")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, pondAndBoathouses, "vista-pond")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, lakesideHarborFourBoats, "vista-harbor-four")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, verandaSuncatcher, "vista-suncatcher")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit, forestReflectingPool, "vista-pool")->Unit(benchmark::kMicrosecond);

// Needs no record, so it has no skip path; the loop and the node counter match those of fit, which
// keeps the figures comparable.
void pagoda(benchmark::State& state) {
    for (auto _ : state) {
        auto root = qv::Miniatures::pagoda();
        benchmark::DoNotOptimize(root);
    }
    state.counters["nodes"] = double(qv::Miniatures::pagoda()->hierarchy().size());
}
BENCHMARK(pagoda)->Unit(benchmark::kMicrosecond);

}  // namespace

// Loading whole GLB files from disk: read, container, document, tree, textures and the
// studio look. Each result carries the file's size, and bytes per second follow from it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/glb/GLBLoader.h"

namespace {

void loadFile(benchmark::State& state, const char* path) {
    const auto size = std::filesystem::file_size(path);
    for (auto _ : state) {
        auto root = qv::glb::load(path);
        benchmark::DoNotOptimize(root);
    }
    state.counters["file_bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK_CAPTURE(loadFile, 2CylinderEngine,
                  QUORVEL_TEST_PHOTOS_DIR
                  "/assimp-testmodels/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFile, Vaveduze, QUORVEL_SOURCE_DIR "/resources/Vaveduze.glb")
    ->Unit(benchmark::kMillisecond);

}  // namespace

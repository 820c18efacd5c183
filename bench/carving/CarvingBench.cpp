// The carved relief of a disc-shaped cut-out: the grid's side (96 or 192) and the texture's
// width (the grid itself, or about 1024 pixels as the cut-out paints it). The texture bleed
// dominates with the large texture.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "main/keepsakes/objects/Carving.h"

namespace {

using namespace qv;

std::vector<uint8_t> discBytes(int size) {
    std::vector<uint8_t> rgba(4 * std::size_t(size) * size, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) >= size / 2.0 - 0.5)
                continue;
            uint8_t* p = &rgba[4 * (std::size_t(y) * size + x)];
            p[0] = uint8_t(x * 255 / size);
            p[1] = uint8_t(y * 255 / size);
            p[2] = 90;
            p[3] = 255;
        }
    }
    return rgba;
}

void carve(benchmark::State& state) {
    const int size = int(state.range(0)), textureSize = int(state.range(1));
    const auto grid = discBytes(size);
    const auto texture = *gfx::Image::fromRGBA(discBytes(textureSize), textureSize, textureSize);
    const auto form = state.range(2) ? std::optional(SubjectPixels::Form::figurine) : std::nullopt;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Carving::make(size, size, grid, texture, form));
    }
}

BENCHMARK(carve)
    ->ArgNames({"grid", "texture", "figurine"})
    ->Args({96, 96, 0})
    ->Args({192, 192, 0})
    ->Args({192, 192, 1})
    ->Args({96, 1024, 0})
    ->Args({192, 1024, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

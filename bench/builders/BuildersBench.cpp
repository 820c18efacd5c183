// The bottle and dish builders against the carved relief they replace, on the same 192-pixel
// grid and 1024-pixel texture. The bottles are the drawn two-bottle fixture (the fit, the
// alignment search and both label images); the dish is a drawn plate with food in its well.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/builders/Fixtures.h"
#include "main/keepsakes/objects/BottleModel.h"
#include "main/keepsakes/objects/DishModel.h"
#include "main/keepsakes/objects/Carving.h"

namespace {

using namespace qv;

using bench::carving;
using bench::Subject;
using bench::texture1024;

const Subject& bottles() {
    static const Subject subject = bench::fixture("bottles-pair.png", SubjectPixels::Form::bottles);
    return subject;
}

// A white plate filling a 192-pixel grid, a red and green meal in its middle.
const Subject& dish() {
    static const Subject subject = [] {
        constexpr int size = 192;
        std::vector<std::uint8_t> rgba(4 * size * size, 0);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
                const double r = std::hypot(dx, dy);
                if (r >= 0.5) continue;
                std::uint8_t* p = &rgba[4 * (y * size + x)];
                const bool food = r < 0.3,
                           green = food && std::sin(x * 0.3) * std::cos(y * 0.2) > 0.4;
                p[0] = green ? 60 : food ? 190 : 236;
                p[1] = green ? 150 : food ? 60 : 234;
                p[2] = green ? 50 : food ? 40 : 228;
                p[3] = 255;
            }
        }
        SubjectPixels pixels{size, size, rgba, SubjectPixels::Form::roundDish, std::nullopt};
        const auto image = *rgbaImage(rgba, size, size);
        return Subject{pixels, texture1024(image)};
    }();
    return subject;
}

void bottleModel(benchmark::State& state) {
    const Subject& s = bottles();
    for (auto _ : state) {
        auto model = BottleModel::make(s.pixels, s.texture);
        if (!model) state.SkipWithError("the bottles did not fit");
        benchmark::DoNotOptimize(model);
    }
}

void dishModel(benchmark::State& state) {
    const Subject& s = dish();
    for (auto _ : state) benchmark::DoNotOptimize(DishModel::make(s.pixels, s.texture));
}

BENCHMARK(bottleModel)->Name("bottles/BottleModel::make")->Unit(benchmark::kMillisecond);
BENCHMARK(carving<bottles>)->Name("bottles/Carving::make")->Unit(benchmark::kMillisecond);
BENCHMARK(dishModel)->Name("dish/DishModel::make")->Unit(benchmark::kMillisecond);
BENCHMARK(carving<dish>)->Name("dish/Carving::make")->Unit(benchmark::kMillisecond);

}  // namespace

// The tower fit and model and the postcard against the carved relief of the same grid. The
// tower is the drawn 192-pixel facade fixture, a solid block measured by its straight profiles,
// and the same facade with its top notched, which is no block: then the fit tries all 13 column
// and 13 row shears. The postcard is a drawn 192 × 144 view with a 1024-pixel texture, its back
// drawn at 1536 pixels.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/builders/Fixtures.h"
#include "main/keepsakes/objects/PostcardModel.h"
#include "main/keepsakes/objects/TowerModel.h"
#include "platform/graphics/GuiApplication.h"

namespace {

using namespace qv;
using bench::carving;
using bench::Subject;

const Subject& tower() {
    static const Subject subject = bench::fixture("tower.png", SubjectPixels::Form::tower);
    return subject;
}

const Subject& shearedTower() {
    static const Subject subject = [] {
        Subject notched = tower();
        SubjectPixels& p = notched.pixels;
        for (std::int64_t y = 0; y < p.height / 10; ++y) {
            for (std::int64_t x = 0; x < p.width; ++x) {
                if (x < p.width / 3 || x >= p.width - p.width / 3)
                    std::fill_n(&p.rgba[std::size_t(4 * (y * p.width + x))], 4, std::uint8_t(0));
            }
        }
        return notched;
    }();
    return subject;
}

// Sky over rows of houses with windows, on a street.
const Subject& postcard() {
    static const Subject subject = [] {
        gfx::ensureGuiApplication();
        constexpr int w = 192, h = 144;
        std::vector<std::uint8_t> rgba(4 * w * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgba[std::size_t(4 * (y * w + x))];
                const bool sky = y < 50, window = (x / 6 + y / 8) % 3 == 0;
                p[0] = sky ? 150 : y > 120 ? 110 : window ? 40 : 170;
                p[1] = sky ? 190 : y > 120 ? 110 : window ? 50 : 90;
                p[2] = sky ? 230 : y > 120 ? 115 : window ? 60 : 60;
                p[3] = 255;
            }
        }
        const SubjectPixels pixels{w, h, rgba, SubjectPixels::Form::postcard, std::nullopt};
        return Subject{pixels, bench::texture1024(*rgbaImage(rgba, w, h))};
    }();
    return subject;
}

template <const Subject& (*subject)()>
void towerFit(benchmark::State& state) {
    const Subject& s = subject();
    for (auto _ : state) {
        auto fit = TowerModel::fit(s.pixels);
        if (!fit) state.SkipWithError("the tower did not fit");
        benchmark::DoNotOptimize(fit);
    }
}

void towerModel(benchmark::State& state) {
    const auto fit = TowerModel::fit(tower().pixels);
    if (!fit) return state.SkipWithError("the tower did not fit");
    for (auto _ : state) benchmark::DoNotOptimize(fit->make());
}

void postcardModel(benchmark::State& state) {
    const Subject& s = postcard();
    for (auto _ : state) {
        auto model = PostcardModel::make(s.pixels, s.texture);
        if (!model) state.SkipWithError("no postcard");
        benchmark::DoNotOptimize(model);
    }
}

BENCHMARK(towerFit<tower>)->Name("tower/TowerModel::fit (block)")->Unit(benchmark::kMillisecond);
BENCHMARK(towerModel)->Name("tower/TowerModel::make")->Unit(benchmark::kMillisecond);
BENCHMARK(carving<tower>)->Name("tower/Carving::make")->Unit(benchmark::kMillisecond);
BENCHMARK(towerFit<shearedTower>)
    ->Name("tower/TowerModel::fit (13 shears each way)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(postcardModel)->Name("postcard/PostcardModel::make")->Unit(benchmark::kMillisecond);
BENCHMARK(carving<postcard>)->Name("postcard/Carving::make")->Unit(benchmark::kMillisecond);

}  // namespace

// The bottle and dish builders against the carved relief they replace, on the same 192-pixel
// grid and 1024-pixel texture. The bottles are the drawn two-bottle fixture (the fit, the
// alignment search and both label images); the dish is a drawn plate with food in its well.

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

#include "main/builders/BottleModel.h"
#include "main/builders/DishModel.h"
#include "main/cutout/Carving.h"
#include "main/cutout/CutoutSculptor.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/ScriptedService.h"

namespace {

using namespace qv;

struct Subject {
    SubjectPixels pixels;
    gfx::Image texture;
};

// The image drawn so that its longer side is 1024 pixels.
gfx::Image texture1024(const gfx::Image& image) {
    const double scale = 1024.0 / double(std::max(image.width(), image.height()));
    const auto w = std::int64_t(std::round(double(image.width()) * scale));
    const auto h = std::int64_t(std::round(double(image.height()) * scale));
    auto context = gfx::BitmapContext::create(w, h);
    context->draw(image, 0, 0, double(w), double(h));
    return *context->makeImage();
}

const Subject& bottles() {
    static const Subject subject = [] {
        const auto source =
            imageio::ImageSource::open(QUORVEL_SNAPSHOT_TESTDATA_DIR "/bottles-pair.png");
        if (!source) throw std::runtime_error("bottles-pair.png is missing");
        // Lifted by its own transparency, as the cut-out road lifts it: no vision is called.
        vision::ScriptedService::Script failing;
        failing.failure = "the fixture has its own transparency";
        vision::ScriptedService vision(failing);
        const auto photo = *CutoutSculptor::upright(*source, 1024);
        const auto cut = CutoutSculptor(vision).select(photo, SubjectChoice::automatic());
        if (!cut) throw std::runtime_error("bottles-pair.png gives no cut-out");
        const gfx::Image& image = cut->image;
        auto grid = CutoutSculptor::grid(image);
        if (!grid || std::max(grid->pixels.width, grid->pixels.height) != 192)
            throw std::runtime_error("bottles-pair.png gives no 192-pixel grid");
        grid->pixels.form = SubjectPixels::Form::bottles;
        return Subject{grid->pixels, texture1024(image)};
    }();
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

template <const Subject& (*subject)()>
void carving(benchmark::State& state) {
    const Subject& s = subject();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Carving::make(int(s.pixels.width), int(s.pixels.height),
                                               s.pixels.rgba, s.texture, std::nullopt));
    }
}

BENCHMARK(bottleModel)->Name("bottles/BottleModel::make")->Unit(benchmark::kMillisecond);
BENCHMARK(carving<bottles>)->Name("bottles/Carving::make")->Unit(benchmark::kMillisecond);
BENCHMARK(dishModel)->Name("dish/DishModel::make")->Unit(benchmark::kMillisecond);
BENCHMARK(carving<dish>)->Name("dish/Carving::make")->Unit(benchmark::kMillisecond);

}  // namespace

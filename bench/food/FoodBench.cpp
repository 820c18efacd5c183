// The dessert detector on a 768 x 1024 photo beside drawing its 288 x 384 bitmap alone, for the
// demo photo squeezed to that size (many tan regions, no dessert) and a drawn cone (found);
// the meal, platter and takeout detectors on the survey of the same demo photo, with scores
// that send each down its longest reading, beside making that survey; and the meal detector
// at its most work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/files/Resources.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/imageio/ImageSource.h"

namespace {

using namespace qv;

constexpr int photoWidth = 768, photoHeight = 1024;

// The demo photo, upright, drawn into 768 x 1024.
const gfx::Image& demoPhoto() {
    static const gfx::Image photo = [] {
        const auto source = imageio::ImageSource::open(files::resourcePath("20230330_090428.jpg"));
        const auto size = source->pixelSize();
        const auto whole = *SubjectLifter::upright(*source, std::max(size.width, size.height));
        auto context = *gfx::BitmapContext::create(photoWidth, photoHeight);
        context.draw(whole, 0, 0, photoWidth, photoHeight);
        return *context.makeImage();
    }();
    return photo;
}

// A tan scoop on a wafer cone on grey, 768 x 1024.
const gfx::Image& conePhoto() {
    static const gfx::Image photo = [] {
        std::vector<std::uint8_t> rgba(std::size_t(4) * photoWidth * photoHeight);
        auto paint = [&](int x, int y, std::uint32_t c) {
            std::uint8_t* p = &rgba[4 * (std::size_t(y) * photoWidth + x)];
            p[0] = c >> 16, p[1] = (c >> 8) & 0xFF, p[2] = c & 0xFF, p[3] = 255;
        };
        const int cx = 384, cy = 340, r = 190;
        for (int y = 0; y < photoHeight; ++y) {
            for (int x = 0; x < photoWidth; ++x) {
                const int dx = x - cx, dy = y - cy;
                const int half = y > cy ? 150 * (980 - y) / (980 - cy) : -1;
                if (dx * dx + dy * dy <= r * r)
                    paint(x, y, 0xC8B478);
                else if (half >= 0 && std::abs(dx) <= half)
                    paint(x, y, 0xB4783C);
                else
                    paint(x, y, 0x808080);
            }
        }
        return *gfx::Image::fromRGBA(rgba, photoWidth, photoHeight);
    }();
    return photo;
}

void BM_DessertDetect(benchmark::State& state, const gfx::Image& (*photo)()) {
    const gfx::Image& image = photo();
    bool found = false;
    for (auto _ : state) {
        const auto fit = DessertFit::detect(image);
        found = fit.has_value();
        benchmark::DoNotOptimize(fit);
    }
    state.counters["found"] = found;
}
BENCHMARK_CAPTURE(BM_DessertDetect, demoPhoto, demoPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DessertDetect, cone, conePhoto)->Unit(benchmark::kMillisecond);

// The detector's first step alone: the photo drawn into 288 x 384.
void BM_DessertBitmap(benchmark::State& state) {
    const gfx::Image& image = demoPhoto();
    for (auto _ : state) {
        auto bitmap = gfx::BitmapContext::create(288, 384);
        bitmap->draw(image, 0, 0, 288, 384);
        benchmark::DoNotOptimize(bitmap->bytes().data());
    }
}
BENCHMARK(BM_DessertBitmap)->Unit(benchmark::kMillisecond);

void BM_SurveyMake(benchmark::State& state) {
    const gfx::Image& image = demoPhoto();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SceneSurvey::make(image, charm::Kind::sushi, {}, std::vector<geo::Rect>{}));
    }
}
BENCHMARK(BM_SurveyMake)->Unit(benchmark::kMillisecond);

SceneSurvey surveyOfDemo(std::optional<charm::Kind> kind, LabelScores scores) {
    return *SceneSurvey::make(demoPhoto(), kind, std::move(scores), std::vector<geo::Rect>{});
}

void BM_MealDetect(benchmark::State& state, charm::Kind kind) {
    const SceneSurvey survey = surveyOfDemo(kind, {{"salmon", 0.9f}});
    for (auto _ : state) benchmark::DoNotOptimize(MealFit::detect(survey));
}
BENCHMARK_CAPTURE(BM_MealDetect, sushi, charm::Kind::sushi)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MealDetect, grill, charm::Kind::grill)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MealDetect, roe, charm::Kind::roe)->Unit(benchmark::kMicrosecond);

// The most work a meal can take: 2,303 marked cells, twelve portions.
void BM_MealDetectTwelvePortions(benchmark::State& state) {
    SceneSurvey survey;
    survey.kind = charm::Kind::sushi;
    survey.aspectRatio = 1;
    for (int r = 24; r < 72; ++r) {
        for (int c = 4; c < 52; ++c) {
            std::uint8_t* cell = &survey.data[4 * (r * SceneSurvey::side + c)];
            cell[0] = 230, cell[1] = 120, cell[2] = 100, cell[3] = 255;
        }
    }
    survey.data[4 * (71 * SceneSurvey::side + 51)] = 0;
    std::size_t portions = 0;
    for (auto _ : state) {
        const auto fit = MealFit::detect(survey);
        portions = fit ? fit->portions().size() : 0;
        benchmark::DoNotOptimize(fit);
    }
    state.counters["portions"] = double(portions);
}
BENCHMARK(BM_MealDetectTwelvePortions)->Unit(benchmark::kMicrosecond);

// The bun scan, then the pastry's patch lists.
void BM_PlatterDetect(benchmark::State& state) {
    const SceneSurvey survey = surveyOfDemo(std::nullopt, {{"food", 0.9f}, {"bread", 0.9f}});
    for (auto _ : state) benchmark::DoNotOptimize(PlatterFit::detect(survey));
}
BENCHMARK(BM_PlatterDetect)->Unit(benchmark::kMicrosecond);

void BM_TakeoutDetect(benchmark::State& state) {
    const SceneSurvey survey = surveyOfDemo(std::nullopt, {{"coffee", 0.9f}, {"cup", 0.9f}});
    for (auto _ : state) benchmark::DoNotOptimize(TakeoutFit::detect(survey));
}
BENCHMARK(BM_TakeoutDetect)->Unit(benchmark::kMicrosecond);

}  // namespace

// The gate detector with the silhouette search on opencv-doc's leuvenA.jpg stretched to the
// detector's largest landscape size (768 x 576), beside drawing and clearing its bitmap alone,
// with nothing avoided and with 2,000 thin rectangles (the person-mask runs of a crowded photo);
// and the garden, memento and trail detectors on the survey of the same photo, beside making
// that survey.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/imageio/ImageSource.h"

namespace {

using namespace qv;

const gfx::Image& photo() {
    static const gfx::Image image = [] {
        const std::string path = QUORVEL_TEST_PHOTOS_DIR "/opencv-doc/examples/data/leuvenA.jpg";
        auto source = imageio::ImageSource::open(path);
        if (!source) throw std::runtime_error("missing photo " + path);
        const auto size = source->pixelSize();
        const auto upright = SubjectLifter::upright(*source, std::max(size.width, size.height));
        if (!upright) throw std::runtime_error("undecodable photo " + path);
        auto context = gfx::BitmapContext::create(768, 576);
        context->draw(*upright, 0, 0, 768, 576);
        return *context->makeImage();
    }();
    return image;
}

// Four people side by side, each 500 one-row runs of a tenth of the width.
std::vector<geo::Rect> crowd(bool crowded) {
    std::vector<geo::Rect> runs;
    if (!crowded) return runs;
    for (int i = 0; i < 2000; ++i) {
        const double row = 0.1 + (i % 500) * (0.8 / 500);
        runs.push_back({{0.05 + 0.25 * (i / 500), row}, {0.1, 0.8 / 500}});
    }
    return runs;
}

void bitmap(benchmark::State& state, bool crowded) {
    const gfx::Image& image = photo();
    const std::vector<geo::Rect> avoiding = crowd(crowded);
    for (auto _ : state) {
        auto context = gfx::BitmapContext::create(image.width(), image.height());
        context->draw(image, 0, 0, double(image.width()), double(image.height()));
        for (const geo::Rect& r : avoiding)
            context->clearRect(r.origin.x * 768, r.origin.y * 576, r.size.width * 768,
                               r.size.height * 576);
        benchmark::DoNotOptimize(context->bytes().data());
    }
}
BENCHMARK_CAPTURE(bitmap, nothingAvoided, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bitmap, crowd, true)->Unit(benchmark::kMillisecond);

void gate(benchmark::State& state, bool crowded) {
    const gfx::Image& image = photo();
    const std::vector<geo::Rect> avoiding = crowd(crowded);
    for (auto _ : state) benchmark::DoNotOptimize(GateFit::detect(image, avoiding, true));
    state.counters["found"] = GateFit::detect(image, avoiding, true).has_value();
}
BENCHMARK_CAPTURE(gate, nothingAvoided, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gate, crowd, true)->Unit(benchmark::kMillisecond);

void survey(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SceneSurvey::make(photo(), std::nullopt, {}, std::vector<geo::Rect>{}));
}
BENCHMARK(survey)->Unit(benchmark::kMillisecond);

SceneSurvey labelled(LabelScores scores) {
    SceneSurvey s = *SceneSurvey::make(photo(), std::nullopt, {}, std::vector<geo::Rect>{});
    s.scores = std::move(scores);
    return s;
}

// Whether the detector finds its record (the record itself is built in either case).
template <class Fit>
bool finds(const SceneSurvey& s) {
    return Fit::detect(s).has_value();
}

void detector(benchmark::State& state, bool (*detect)(const SceneSurvey&), LabelScores scores) {
    const SceneSurvey s = labelled(std::move(scores));
    for (auto _ : state) benchmark::DoNotOptimize(detect(s));
    state.counters["found"] = detect(s);
}
// The garden's longest cascade: a tower, then a canal looked for, then the arrangement.
BENCHMARK_CAPTURE(detector, gardenTowerCanalArrangement, finds<GardenFit>,
                  LabelScores{{"blossom", 0.9f},
                              {"skyscraper", 0.9f},
                              {"sky", 0.9f},
                              {"outdoor", 0.9f},
                              {"structure", 0.9f},
                              {"fence", 0.9f},
                              {"path", 0.9f}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detector, gardenTulips, finds<GardenFit>, LabelScores{{"tulip", 0.9f}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detector, mementoCans, finds<MementoFit>, LabelScores{{"cup", 0.9f}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detector, mementoLamp, finds<MementoFit>, LabelScores{{"stained_glass", 0.9f}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detector, trailFence, finds<TrailFit>,
                  LabelScores{{"park", 0.9f}, {"outdoor", 0.9f}, {"fence", 0.9f}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The scene survey of the 12-megapixel demo photo against the plain 96 x 96 draw it is made of and
// the colour sample; connected patches on the worst case (a checkerboard of 4,608 single cells)
// against one patch of every cell; the roe charm's model (59 nodes) against the stone lantern.

#include <benchmark/benchmark.h>

#include <vector>

#include "main/cutout/SceneSample.h"
#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "main/recipes/Miniatures.h"
#include "main/survey/SceneSurvey.h"
#include "platform/files/Resources.h"
#include "platform/imageio/ImageSource.h"

namespace {

using namespace qv;

// The demo photo, decoded once, upright and whole.
const gfx::Image& demoPhoto() {
    static const gfx::Image photo = [] {
        const auto source = imageio::ImageSource::open(files::resourcePath("20230330_090428.jpg"));
        const auto size = source->pixelSize();
        return *SubjectLifter::upright(*source, std::max(size.width, size.height));
    }();
    return photo;
}

void BM_SurveyOfTheDemoPhoto(benchmark::State& state) {
    const auto& photo = demoPhoto();
    const std::vector<geo::Rect> avoiding = {{{0.3, 0.2}, {0.4, 0.5}}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(SceneSurvey::make(photo, charm::Kind::skyline, {}, avoiding));
    }
    state.counters["megapixels"] = double(photo.width() * photo.height()) / 1e6;
}
BENCHMARK(BM_SurveyOfTheDemoPhoto)->Unit(benchmark::kMillisecond);

void BM_GridDrawOfTheDemoPhoto(benchmark::State& state) {
    const auto& photo = demoPhoto();
    for (auto _ : state) benchmark::DoNotOptimize(drawSceneGrid(photo));
}
BENCHMARK(BM_GridDrawOfTheDemoPhoto)->Unit(benchmark::kMillisecond);

void BM_SampleOfTheDemoPhoto(benchmark::State& state) {
    const auto& photo = demoPhoto();
    for (auto _ : state) benchmark::DoNotOptimize(SceneSample::make(photo));
}
BENCHMARK(BM_SampleOfTheDemoPhoto)->Unit(benchmark::kMillisecond);

SceneSurvey checkerboard() {
    std::vector<uint8_t> bytes(4 * SceneSurvey::cellCount);
    for (int i = 0; i < SceneSurvey::cellCount; ++i) {
        const uint8_t v = (i % 96 + i / 96) % 2 ? 255 : 0;
        bytes[4 * i] = bytes[4 * i + 1] = bytes[4 * i + 2] = v;
        bytes[4 * i + 3] = 255;
    }
    return *SceneSurvey::make(*gfx::Image::fromRGBA(bytes, 96, 96), std::nullopt, {},
                              std::vector<geo::Rect>{});
}

// range(0): 1 for the bright cells of the checkerboard (4,608 patches), 0 for every cell (one).
void BM_Patches(benchmark::State& state) {
    const SceneSurvey survey = checkerboard();
    const bool bright = state.range(0) != 0;
    std::size_t count = 0;
    for (auto _ : state) {
        const auto patches = survey.patches([bright](int r, int, int) { return !bright || r > 0; });
        count = patches.size();
        benchmark::DoNotOptimize(patches.data());
    }
    state.counters["patches"] = double(count);
}
BENCHMARK(BM_Patches)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_RoeCharmWithLeaves(benchmark::State& state) {
    const SceneCharm roe{
        .kind = charm::Kind::roe,
        .accent = 0xC8553D,
        .shade = 0x2F4858,
        .appearance = charm::Appearance{
            .light = 150, .saturation = 60, .balance = 128, .sky = 80, .detail = std::nullopt}};
    std::size_t nodes = 0;
    for (auto _ : state) {
        const auto node = roe.model();
        nodes = node->childNodes().size();
        benchmark::DoNotOptimize(node.get());
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_RoeCharmWithLeaves)->Unit(benchmark::kMicrosecond);

void BM_StoneLantern(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Miniatures::lantern().get());
}
BENCHMARK(BM_StoneLantern)->Unit(benchmark::kMicrosecond);

}  // namespace

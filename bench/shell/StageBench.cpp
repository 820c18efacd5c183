#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <optional>

#include "main/shell/stage/RecipeTemplates.h"
#include "main/shell/stage/Stage.h"
#include "main/shell/stage/StageCompositor.h"
#include "platform/files/Resources.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"

// One playback frame of the demo stage at 1240 × 640 (display, the card's due redraw, shelf,
// lift layer, 3D picture, composite into one image) at three moments: the lantern crossing
// (1.6 s), the pagoda in flight (5.5 s) and the settled shelf (11.7 s). Each iteration moves
// the clock on by a 60th of a second, so moving figures are rendered afresh every frame and a
// settled shelf keeps its last picture, as in the application. "BareRender" is
// `Renderer::render` of the same posed scene at 1240 × 640 with 4 samples, in the same run:
// the stage's own share of a frame is the difference. "cpu_ms" is the process's processor time
// per frame (the rasteriser's threads included).

namespace {

using namespace qv;

constexpr int kWidth = 1240, kHeight = 640;

double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

Reveal revealAt(const Stage& stage, double t) {
    Reveal reveal;
    reveal.time = t;
    reveal.count = std::int64_t(stage.album.photos.size());
    for (const Photo& photo : stage.album.photos) reveal.order.push_back(photo.index);
    return reveal;
}

// The demo stage and its compositor, made once; main() ends them before Qt's statics go.
struct Demo {
    Stage stage;
    std::optional<StageCompositor> compositor;
    render::Renderer* renderer = nullptr;
};
std::unique_ptr<Demo> demo;

Demo* prepared() {
    if (demo) return demo->compositor ? demo.get() : nullptr;
    gfx::ensureGuiApplication();
    demo = std::make_unique<Demo>();
    const auto resources = files::resourcePath("Vaveduze.glb").parent_path();
    demo->stage.prepare(resources, recipeTemplates(resources));
    auto renderer = render::Renderer::create(0);
    if (!renderer) return nullptr;
    demo->renderer = renderer.get();
    demo->compositor.emplace(demo->stage, std::move(renderer));
    return demo.get();
}

void report(benchmark::State& state, double cpuBefore) {
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] =
        (processCpuMs() - cpuBefore) / double(std::max<std::int64_t>(state.iterations(), 1));
}

// The three moments, in tenths of a second.
void atMoments(benchmark::internal::Benchmark* b) {
    b->ArgName("t10")->Arg(16)->Arg(55)->Arg(117);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
}

void BM_StageFrame(benchmark::State& state) {
    Demo* d = prepared();
    if (!d) return state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
    const double t = double(state.range(0)) / 10;
    std::int64_t frame = 0;
    const auto once = [&] {
        d->stage.display(revealAt(d->stage, t + double(frame++ % 2) / 60));
        return d->compositor->frame({kWidth, kHeight});
    };
    once();  // uploads and shader variants
    const std::int64_t rendersBefore = d->compositor->modelRenders();
    const double cpuBefore = processCpuMs();
    for (auto _ : state) benchmark::DoNotOptimize(once());
    report(state, cpuBefore);
    state.counters["renders_per_frame"] = double(d->compositor->modelRenders() - rendersBefore) /
                                          double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_StageFrame)->Apply(atMoments);

void BM_BareRender(benchmark::State& state) {
    Demo* d = prepared();
    if (!d) return state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
    d->stage.display(revealAt(d->stage, double(state.range(0)) / 10));
    const auto render = [&] {
        return d->renderer->render(*d->stage.models.root, *d->stage.models.pointOfView, kWidth,
                                   kHeight, 4);
    };
    render();
    const double cpuBefore = processCpuMs();
    for (auto _ : state) benchmark::DoNotOptimize(render());
    report(state, cpuBefore);
}
BENCHMARK(BM_BareRender)->Apply(atMoments);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    demo.reset();
    return 0;
}

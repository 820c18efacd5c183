#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "bench/render/BareDraw.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "main/keepsakes/objects/Carving.h"
#include "main/shell/stage/RecipeTemplates.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Tessellation.h"

// Frames per second of the shelf's view at 1240 × 640 with 4× multisampling, read back into an
// image each frame: three carved reliefs, and three part-heavy scene charms (the skyline towers
// with the crossing, the gate at the lake, roe with leaves). "cpu_ms" is the processor time of the
// whole process per frame (the software rasteriser's threads included): the work a frame
// takes, which a busy machine does not change.
//
// "AgainstBare" holds a frame of the renderer against the bare draw of the same triangles (see
// BareDraw.h) on one context each, the two taking turns in every iteration: the reliefs, the
// charms, the tabletop grill and the demo shelf's three keepsakes. "stage_ms" and "bare_ms" are
// the mean wall times of one frame, "ratio" the first over the second, "cpu_ratio" the same for
// the process's processor time.

namespace {

using namespace qv;
using scene::Color;
using scene::Geometry;
using scene::Material;
using scene::Node;

constexpr int kWidth = 1240, kHeight = 640, kSamples = 4;

// A photographed subject as the cut-out hands it to the carving: a grid of at most 192 cells
// a side (alpha 255 inside the outline, 0 outside) and the same rectangle as a ~1024-pixel
// texture. The outline is a wavy blob, the colours smooth fields with some detail.
struct Subject {
    int width, height;
    std::vector<uint8_t> grid;
    gfx::Image texture;
};

Subject subject(int width, int height, int seed) {
    auto inside = [&](double u, double v) {
        double x = u * 2 - 1, y = v * 2 - 1;
        double a = std::atan2(y, x);
        return std::hypot(x, y) <
               0.84 + 0.1 * std::sin(3 * a + seed) + 0.05 * std::cos(5 * a - seed);
    };
    auto paint = [&](int w, int h) {
        std::vector<uint8_t> bytes(std::size_t(w) * h * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double u = (x + 0.5) / w, v = (y + 0.5) / h;
                if (!inside(u, v)) continue;
                uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
                p[0] = uint8_t(127 + 120 * std::sin(6 * u + seed + 3 * std::sin(9 * v)));
                p[1] = uint8_t(127 + 120 * std::sin(5 * v - seed + 2 * std::cos(7 * u)));
                p[2] = uint8_t(127 + 120 * std::cos(4 * (u + v) + seed));
                p[3] = 255;
            }
        return bytes;
    };
    int tw = 1024 * width / std::max(width, height), th = 1024 * height / std::max(width, height);
    return {width, height, paint(width, height), *gfx::Image::fromRGBA(paint(tw, th), tw, th)};
}

struct Setup {
    std::shared_ptr<Node> root, camera;
    std::size_t triangles = 0;
};

void addLight(Node& root, scene::LightType type, double intensity, geo::Vec3d position) {
    auto node = Node::make();
    node->setLight(scene::Light::make(type));
    node->light()->intensity = intensity;
    node->setPosition(position);
    node->look({0, 0, 0});
    root.addChild(node);
}

// The shelf: an orthographic camera over a 1240 × 640 design space, lit like the shelf.
Setup emptyStage() {
    Setup s;
    s.root = Node::make();
    s.camera = Node::make();
    s.camera->setCamera(scene::Camera::make());
    s.camera->camera()->usesOrthographicProjection = true;
    s.camera->camera()->orthographicScale = 320;
    s.camera->camera()->zFar = 3200;
    s.camera->setPosition({620, 320, 1400});
    s.root->addChild(s.camera);
    addLight(*s.root, scene::LightType::ambient, 410, {0, 1, 1});
    addLight(*s.root, scene::LightType::directional, 960, {-4, 7, 5});
    addLight(*s.root, scene::LightType::directional, 340, {5, 1, 4});
    addLight(*s.root, scene::LightType::directional, 720, {3, 4, -5});
    return s;
}

void countTriangles(Setup& s) {
    for (const auto& n : s.root->hierarchy())
        if (n->geometry()) s.triangles += scene::tessellate(*n->geometry()).triangleCount();
}

// Three carved reliefs side by side, each about 300 units tall.
Setup keepsakeStage() {
    Setup s = emptyStage();
    const int sizes[3][2] = {{192, 160}, {150, 192}, {192, 192}};
    for (int i = 0; i < 3; ++i) {
        Subject sub = subject(sizes[i][0], sizes[i][1], i);
        auto keepsake = Carving::make(sub.width, sub.height, sub.grid, sub.texture, std::nullopt);
        if (!keepsake) continue;
        keepsake->setScale({300, 300, 300});
        keepsake->setPosition({250.0 + 370 * i, 320, 0});
        keepsake->setEulerAngles({0.1, 0.35 * (1 - i), 0});
        s.root->addChild(keepsake);
    }
    countTriangles(s);
    return s;
}

// Three charms on their stands side by side, the stands 350 units wide.
Setup charmStage() {
    using K = SceneCharm::Kind;
    using D = SceneCharm::Detail;
    auto look = [](std::optional<D> detail) {
        return SceneCharm::Appearance{
            .light = 150, .saturation = 60, .balance = 128, .sky = 80, .detail = detail};
    };
    const SceneCharm charms[] = {
        {.kind = K::skyline,
         .accent = 0xC8553D,
         .shade = 0x2F4858,
         .appearance = look(D::crossing)},
        {.kind = K::gate, .accent = 0xC8553D, .shade = 0x2F4858, .appearance = look(D::lake)},
        {.kind = K::roe, .accent = 0xC8553D, .shade = 0x2F4858, .appearance = look(std::nullopt)},
    };
    Setup s = emptyStage();
    for (int i = 0; i < 3; ++i) {
        auto charm = charms[i].model();
        charm->setScale({280, 280, 280});
        charm->setPosition({250.0 + 370 * i, 150, 0});
        charm->setEulerAngles({0.1, 0.35 * (1 - i), 0});
        s.root->addChild(charm);
    }
    countTriangles(s);
    return s;
}

// The tabletop grill with four skewered portions, 420 units across, turned a little.
Setup grillStage() {
    Setup s = emptyStage();
    const MealFit fit({{0.12, 0.35}, {0.76, 0.4}}, true,
                      {{-0.3, -0.12, 0.36, 0x8A4A2E, 0.05},
                       {0.12, -0.14, 0.4, 0xA55C3A, -0.08},
                       {-0.14, 0.14, 0.38, 0xB8753A, 0.1},
                       {0.3, 0.13, 0.34, 0x7A462D, 0.0}});
    auto model = fit.model();
    const auto box = model->boundingBox();
    const geo::Vec3d size = box.size();
    const double scale = 420 / std::max({size.x, size.y, size.z, 1e-9});
    auto slot = Node::make();
    slot->setPosition({620, 320, 0});
    slot->setEulerAngles({0.35, -0.5, 0});
    model->setScale({scale, scale, scale});
    model->setPosition(-box.center() * scale);
    slot->addChild(model);
    s.root->addChild(slot);
    countTriangles(s);
    return s;
}

// The demo shelf as the application shows it once the reveal has settled: the lantern, the
// pagoda and the GLB figure with the stage's own camera and lights.
struct DemoShelf {
    qv::Stage stage;
    Setup view;
};
const DemoShelf& demoShelf() {
    static const std::unique_ptr<DemoShelf> demo = [] {
        gfx::ensureGuiApplication();
        auto d = std::make_unique<DemoShelf>();
        const auto resources = files::resourcePath("Vaveduze.glb").parent_path();
        d->stage.prepare(resources, recipeTemplates(resources));
        Reveal reveal;
        reveal.time = 11.7;
        reveal.count = std::int64_t(d->stage.album.photos.size());
        for (const Photo& photo : d->stage.album.photos) reveal.order.push_back(photo.index);
        d->stage.display(reveal);
        d->view.root = d->stage.models.root;
        d->view.camera = d->stage.models.pointOfView;
        countTriangles(d->view);
        return d;
    }();
    return *demo;
}

// CPU time of the whole process (the rasteriser's threads included), which tells the work a
// frame takes apart from how busy the machine is.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Renderers must go before Qt's own statics do at exit; main() clears them.
std::map<int, std::unique_ptr<render::Renderer>> renderers;

render::Renderer* renderer(int threads) {
    auto& r = renderers[threads];
    if (!r) {
        gfx::ensureGuiApplication();
        r = render::Renderer::create(threads);
    }
    return r.get();
}

void renderFrames(benchmark::State& state, const Setup& stage) {
    int threads = int(state.range(0));
    int samples = int(state.range(1));
    render::Renderer* r = renderer(threads);
    if (!r) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    // The first frame uploads meshes and textures and compiles shader variants.
    if (!r->render(*stage.root, *stage.camera, kWidth, kHeight, samples)) {
        state.SkipWithError("render failed");
        return;
    }
    double cpuBefore = processCpuMs();
    for (auto _ : state) {
        auto image = r->render(*stage.root, *stage.camera, kWidth, kHeight, samples);
        benchmark::DoNotOptimize(image);
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] =
        (processCpuMs() - cpuBefore) / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["triangles"] = double(stage.triangles);
    state.counters["contexts"] = r->threadCount();
    state.SetLabel(r->rendererName());
}

void BM_ThreeKeepsakes(benchmark::State& state) {
    static const Setup stage = keepsakeStage();
    renderFrames(state, stage);
}
BENCHMARK(BM_ThreeKeepsakes)
    ->ArgNames({"threads", "samples"})
    ->Args({1, kSamples})
    ->Args({0, kSamples})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_ThreeCharms(benchmark::State& state) {
    static const Setup stage = charmStage();
    renderFrames(state, stage);
}
BENCHMARK(BM_ThreeCharms)
    ->ArgNames({"threads", "samples"})
    ->Args({1, kSamples})
    ->Args({0, kSamples})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The bare draw's context; main() clears it with the renderers.
std::unique_ptr<bench::BareDraw> bare;

void againstBare(benchmark::State& state, const Setup& stage) {
    const int samples = int(state.range(0));
    render::Renderer* r = renderer(1);
    if (!bare) bare = bench::BareDraw::create();
    if (!r || !bare) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    bare->load(*stage.root, *stage.camera, kWidth, kHeight);
    std::vector<unsigned char> pixels;
    if (!r->render(*stage.root, *stage.camera, kWidth, kHeight, samples) ||
        !bare->draw(samples, pixels)) {
        state.SkipWithError("render failed");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double stageMs = 0, bareMs = 0, stageCpu = 0, bareCpu = 0;
    for (auto _ : state) {
        double cpu = processCpuMs();
        auto start = Clock::now();
        auto image = r->render(*stage.root, *stage.camera, kWidth, kHeight, samples);
        benchmark::DoNotOptimize(image);
        auto middle = Clock::now();
        double cpuMiddle = processCpuMs();
        bare->draw(samples, pixels);
        benchmark::DoNotOptimize(pixels.data());
        auto end = Clock::now();
        stageMs += std::chrono::duration<double, std::milli>(middle - start).count();
        bareMs += std::chrono::duration<double, std::milli>(end - middle).count();
        stageCpu += cpuMiddle - cpu;
        bareCpu += processCpuMs() - cpuMiddle;
    }
    const double n = double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["stage_ms"] = stageMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = bareMs > 0 ? stageMs / bareMs : 0;
    state.counters["cpu_ratio"] = bareCpu > 0 ? stageCpu / bareCpu : 0;
    state.counters["triangles"] = double(bare->triangles());
    state.SetLabel(r->rendererName());
}

void againstBareArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("samples")->Arg(kSamples)->Arg(0);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

void BM_AgainstBare_Reliefs(benchmark::State& state) {
    static const Setup stage = keepsakeStage();
    againstBare(state, stage);
}
BENCHMARK(BM_AgainstBare_Reliefs)->Apply(againstBareArgs);

void BM_AgainstBare_Charms(benchmark::State& state) {
    static const Setup stage = charmStage();
    againstBare(state, stage);
}
BENCHMARK(BM_AgainstBare_Charms)->Apply(againstBareArgs);

void BM_AgainstBare_Grill(benchmark::State& state) {
    static const Setup stage = grillStage();
    againstBare(state, stage);
}
BENCHMARK(BM_AgainstBare_Grill)->Apply(againstBareArgs);

void BM_AgainstBare_DemoShelf(benchmark::State& state) {
    againstBare(state, demoShelf().view);
}
BENCHMARK(BM_AgainstBare_DemoShelf)->Apply(againstBareArgs);

// The demo shelf on as many contexts as the application uses, with multisampling: the frame rate
// the shelf can reach.
void BM_DemoShelf(benchmark::State& state) {
    renderFrames(state, demoShelf().view);
}
BENCHMARK(BM_DemoShelf)
    ->ArgNames({"threads", "samples"})
    ->Args({0, kSamples})
    ->Args({0, 2})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bare.reset();
    renderers.clear();
    return 0;
}

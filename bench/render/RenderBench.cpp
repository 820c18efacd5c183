#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "main/keepsakes/objects/Carving.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Tessellation.h"

// Frames per second of the shelf's view at 1240 × 640 with 4× multisampling, read back into an
// image each frame: three carved reliefs, and three part-heavy scene charms (the skyline towers
// with the crossing, the gate at the lake, roe with leaves). "cpu_ms" is the processor time of the
// whole process per frame (the software rasteriser's threads included): the work a frame
// takes, which a busy machine does not change.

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

struct Stage {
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
Stage emptyStage() {
    Stage s;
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

void countTriangles(Stage& s) {
    for (const auto& n : s.root->hierarchy())
        if (n->geometry()) s.triangles += scene::tessellate(*n->geometry()).triangleCount();
}

// Three carved reliefs side by side, each about 300 units tall.
Stage keepsakeStage() {
    Stage s = emptyStage();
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
Stage charmStage() {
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
    Stage s = emptyStage();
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

void renderFrames(benchmark::State& state, const Stage& stage) {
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
    static const Stage stage = keepsakeStage();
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
    static const Stage stage = charmStage();
    renderFrames(state, stage);
}
BENCHMARK(BM_ThreeCharms)
    ->ArgNames({"threads", "samples"})
    ->Args({1, kSamples})
    ->Args({0, kSamples})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    renderers.clear();
    return 0;
}

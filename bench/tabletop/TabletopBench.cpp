// The food keepsakes of the snapshot tool's sample records: building each model (what a gift
// scene does on the main thread whenever it shows one) beside rendering one 1240 × 640 frame of
// it on a shelf-like stage, first as a new model whose meshes and images are uploaded with the
// frame, then again once they are; "cpu_ms" is the processor time of the whole process per
// frame. Needs a display (run under xvfb-run).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/json/Coding.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Tessellation.h"

namespace {

using namespace qv;
using NodePtr = std::shared_ptr<scene::Node>;
using Build = std::function<NodePtr()>;

constexpr int kWidth = 1240, kHeight = 640, kSamples = 4;

const char* const samples[] = {
    "meal-pair",      "meal-sushi",    "meal-grill",        "platter-tasting", "platter-takoyaki",
    "platter-pastry", "platter-bowls", "platter-buns",      "takeout-coffee",  "takeout-roe",
    "takeout-fries",  "dessert-cone",  "dessert-cone-tall", "dessert-sundae",
};

template <class Fit>
Build builder(const json::EnumCase& c) {
    return [fit = c.value<Fit>()] { return fit.model(); };
}

// The sample's model maker, or nothing when the file is missing, not a food record or invalid.
Build sample(const std::string& name) {
    std::ifstream in(std::string(QUORVEL_SNAPSHOT_TESTDATA_DIR "/fits/") + name + ".json",
                     std::ios::binary);
    if (!in) return nullptr;
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const json::Value value = json::parse(text);
    const json::EnumCase c =
        json::Reader(value).enumCase({"meal", "platter", "takeout", "dessert"});
    switch (c.index) {
        case 0:
            return c.value<MealFit>().valid() ? builder<MealFit>(c) : nullptr;
        case 1:
            return c.value<PlatterFit>().valid() ? builder<PlatterFit>(c) : nullptr;
        case 2:
            return c.value<TakeoutFit>().valid() ? builder<TakeoutFit>(c) : nullptr;
        default:
            return c.value<DessertFit>().valid() ? builder<DessertFit>(c) : nullptr;
    }
}

std::size_t triangles(const NodePtr& root) {
    std::size_t count = 0;
    for (const auto& node : root->hierarchy())
        if (node->geometry()) count += scene::tessellate(*node->geometry()).triangleCount();
    return count;
}

void buildModel(benchmark::State& state, const Build& build) {
    for (auto _ : state) {
        auto root = build();
        benchmark::DoNotOptimize(root);
    }
    const NodePtr root = build();
    state.counters["nodes"] = double(root->hierarchy().size());
    state.counters["triangles"] = double(triangles(root));
}

// The shelf's view: an orthographic camera over the 1240 × 640 design space, an ambient and
// three directional lights, the keepsake 420 units across at its middle, turned a little.
struct Stage {
    NodePtr root = scene::Node::make(), camera = scene::Node::make(), slot = scene::Node::make();

    Stage() {
        camera->setCamera(scene::Camera::make());
        camera->camera()->usesOrthographicProjection = true;
        camera->camera()->orthographicScale = 320;
        camera->camera()->zFar = 3200;
        camera->setPosition({620, 320, 1400});
        root->addChild(camera);
        light(scene::LightType::ambient, 410, {0, 1, 1});
        light(scene::LightType::directional, 960, {-4, 7, 5});
        light(scene::LightType::directional, 340, {5, 1, 4});
        light(scene::LightType::directional, 720, {3, 4, -5});
        slot->setPosition({620, 320, 0});
        slot->setEulerAngles({0.35, -0.5, 0});
        root->addChild(slot);
    }
    void light(scene::LightType type, double intensity, geo::Vec3d position) {
        auto node = scene::Node::make();
        node->setLight(scene::Light::make(type));
        node->light()->intensity = intensity;
        node->setPosition(position);
        node->look({0, 0, 0});
        root->addChild(node);
    }
    // Shows `model` alone, centred and scaled to fit.
    void show(const NodePtr& model) {
        for (const auto& old : slot->childNodes()) old->removeFromParent();
        const auto box = model->boundingBox();
        const geo::Vec3d size = box.size();
        const double scale = 420 / std::max({size.x, size.y, size.z, 1e-9});
        model->setScale({scale, scale, scale});
        model->setPosition(-box.center() * scale);
        slot->addChild(model);
    }
};

// Processor time of the whole process, the rasteriser's threads included: the work a frame
// takes, which a busy machine does not change.
double processMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// Renderers must go before Qt's statics at exit; main() drops it.
std::unique_ptr<render::Renderer> renderer;

void renderModel(benchmark::State& state, const Build& build, bool rebuilt) {
    if (!renderer) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    Stage stage;
    stage.show(build());
    if (!renderer->render(*stage.root, *stage.camera, kWidth, kHeight, kSamples)) {
        state.SkipWithError("render failed");
        return;
    }
    const double before = processMs();
    for (auto _ : state) {
        if (rebuilt) stage.show(build());
        auto image = renderer->render(*stage.root, *stage.camera, kWidth, kHeight, kSamples);
        benchmark::DoNotOptimize(image);
    }
    state.counters["cpu_ms"] =
        (processMs() - before) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.SetLabel(renderer->rendererName());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    gfx::ensureGuiApplication();
    renderer = render::Renderer::create(0);
    for (const char* name : samples) {
        Build build = sample(name);
        if (!build) {
            benchmark::RegisterBenchmark(
                (std::string("missing/") + name).c_str(),
                [](benchmark::State& s) { s.SkipWithError("sample missing or not valid"); });
            continue;
        }
        benchmark::RegisterBenchmark((std::string("build/") + name).c_str(), buildModel, build)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("firstFrame/") + name).c_str(), renderModel,
                                     build, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("frame/") + name).c_str(), renderModel, build,
                                     false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    renderer.reset();
    return 0;
}

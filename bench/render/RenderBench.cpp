#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <map>
#include <numbers>

#include "main/cutout/Finish.h"
#include "platform/render/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Tessellation.h"

// Frames per second of the shelf's view: three carved keepsakes at 1240 × 640 with 4×
// multisampling, read back into an image each frame.

namespace {

using namespace qv;
using scene::Color;
using scene::Geometry;
using scene::Material;
using scene::Node;

constexpr int kWidth = 1240, kHeight = 640, kSamples = 4;

// A photo-like texture: smooth colour fields with some detail.
gfx::Image texture(int size, int seed) {
    std::vector<uint8_t> bytes(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double u = double(x) / size, v = double(y) / size;
            uint8_t* p = &bytes[(std::size_t(y) * size + x) * 4];
            p[0] = uint8_t(127 + 120 * std::sin(6 * u + seed + 3 * std::sin(9 * v)));
            p[1] = uint8_t(127 + 120 * std::sin(5 * v - seed + 2 * std::cos(7 * u)));
            p[2] = uint8_t(127 + 120 * std::cos(4 * (u + v) + seed));
            p[3] = 255;
        }
    return *gfx::Image::fromRGBA(bytes, size, size);
}

// A relief like the carving makes: a rounded slab over a blob-shaped outline on a grid, front
// and back painted, walls in wood, on a maple base.
std::shared_ptr<Node> relief(int grid, int seed) {
    auto inside = [&](int c, int r) {
        double x = (c + 0.5) / grid * 2 - 1, y = (r + 0.5) / grid * 2 - 1;
        double a = std::atan2(y, x);
        double radius = 0.82 + 0.12 * std::sin(3 * a + seed) + 0.05 * std::cos(5 * a - seed);
        return std::hypot(x, y) < radius;
    };
    std::vector<int> vertexOf((grid + 1) * (grid + 1), -1);
    std::vector<geo::Vec3f> positions;
    std::vector<geo::Vec2f> uvs;
    auto height = [&](double x, double y) {
        double d = 1 - std::min(1.0, std::hypot(x, y));
        return float(0.03 + 0.09 * std::sqrt(d));
    };
    auto vertex = [&](int c, int r) {
        int& v = vertexOf[r * (grid + 1) + c];
        if (v < 0) {
            v = int(positions.size());
            double x = double(c) / grid - 0.5, y = 0.5 - double(r) / grid;
            positions.push_back({float(x), float(y), height(2 * x, 2 * y)});
            uvs.push_back({float(c) / grid, float(r) / grid});
        }
        return std::uint32_t(v);
    };
    std::vector<std::uint32_t> front;
    for (int r = 0; r < grid; ++r)
        for (int c = 0; c < grid; ++c)
            if (inside(c, r)) {
                std::uint32_t a = vertex(c, r), b = vertex(c, r + 1), d = vertex(c + 1, r + 1),
                              e = vertex(c + 1, r);
                front.insert(front.end(), {a, b, d, a, d, e});
            }
    const std::uint32_t n = std::uint32_t(positions.size());
    std::vector<std::uint32_t> faces = front, walls;
    for (std::size_t t = 0; t < front.size(); t += 3)
        faces.insert(faces.end(), {front[t] + n, front[t + 2] + n, front[t + 1] + n});
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t t = 0; t < front.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            std::uint32_t a = front[t + k], b = front[t + (k + 1) % 3];
            if (!edges.erase({b, a})) edges[{a, b}] = 1;
        }
    for (auto& [e, unused] : edges)
        walls.insert(walls.end(),
                     {e.second, e.first, e.first + n, e.second, e.first + n, e.second + n});
    for (std::uint32_t i = 0; i < n; ++i) {
        geo::Vec3f p = positions[i];
        positions.push_back({p.x, p.y, -p.z});
        uvs.push_back(uvs[i]);
    }
    std::vector<geo::Vec3f> normals(positions.size());
    for (const auto* list : {&faces, &walls})
        for (std::size_t t = 0; t < list->size(); t += 3) {
            auto a = positions[(*list)[t]], b = positions[(*list)[t + 1]],
                 c = positions[(*list)[t + 2]];
            geo::Vec3f f = geo::cross(b - a, c - a);
            for (int k = 0; k < 3; ++k) normals[(*list)[t + k]] += f;
        }
    for (auto& v : normals) v = geo::normalize(v);

    auto face = Material::make();
    Finish::enamel.apply(*face);
    face->diffuse.set(texture(512, seed));
    face->diffuse.intensity = 0.8;
    face->emission.set(*face->diffuse.image());
    face->emission.intensity = 0.2;
    auto edge = Material::make();
    edge->diffuse.set(Color::genericRGB(0.86, 0.71, 0.53));
    edge->specular.set(Color::genericGray(0.08));
    auto g = Geometry::custom(
        {scene::GeometrySource::vertices(positions), scene::GeometrySource::normals(normals),
         scene::GeometrySource::texcoords(uvs)},
        {{faces}, {walls}});
    g->setMaterials({face, edge});
    auto node = Node::make(g);
    node->setName("carving");

    auto base = Geometry::box(0.7, 0.05, 0.2, 0.01);
    auto wood = Material::make();
    wood->diffuse.set(Color::genericRGB(0.66, 0.45, 0.29));
    Finish::maple.apply(*wood);
    base->setMaterials({wood});
    auto baseNode = Node::make(base);
    baseNode->setName("base");
    baseNode->setPosition({0, -0.47, 0});
    node->addChild(baseNode);
    return node;
}

struct Stage {
    std::shared_ptr<Node> root, camera;
    std::size_t triangles = 0;
};

Stage makeStage() {
    Stage s;
    s.root = Node::make();
    s.camera = Node::make();
    s.camera->setCamera(scene::Camera::make());
    s.camera->camera()->fieldOfView = 30;
    s.camera->setPosition({0, 0.15, 3.4});
    s.root->addChild(s.camera);
    auto ambient = Node::make();
    ambient->setLight(scene::Light::make(scene::LightType::ambient));
    ambient->light()->intensity = 410;
    s.root->addChild(ambient);
    auto key = Node::make();
    key->setLight(scene::Light::make(scene::LightType::directional));
    key->light()->intensity = 960;
    key->setEulerAngles({-0.5, -0.4, 0});
    s.root->addChild(key);
    for (int i = 0; i < 3; ++i) {
        auto k = relief(120, i);
        k->setPosition({-1.15 + 1.15 * i, 0, 0});
        k->setEulerAngles({0, 0.35 * (1 - i), 0});
        s.root->addChild(k);
    }
    for (const auto& n : s.root->hierarchy())
        if (n->geometry()) s.triangles += scene::tessellate(*n->geometry()).triangleCount();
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
        render::ensureGuiApplication();
        r = render::Renderer::create(threads);
    }
    return r.get();
}

void BM_ThreeKeepsakes(benchmark::State& state) {
    int threads = int(state.range(0));
    int samples = int(state.range(1));
    render::Renderer* r = renderer(threads);
    if (!r) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    static Stage stage = makeStage();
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
BENCHMARK(BM_ThreeKeepsakes)
    ->ArgNames({"threads", "samples"})
    ->Args({1, kSamples})
    ->Args({0, kSamples})
    ->Args({4, kSamples})
    ->Args({1, 0})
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

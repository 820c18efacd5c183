// The shape routing of the coffee.png cut-out, step by step: the cover test, the classification
// of the cut-out, the grid with the routing, and the texture; beside the grid alone. And the
// dish outline finder on a 192-pixel plate (its template search) and on a turned tray (its
// region phase).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

#include "main/analysis/DishFit.h"
#include "main/analysis/Sculptor.h"
#include "main/analysis/SculptorDetail.h"
#include "platform/imageio/ImageSource.h"
#include "tests/main/analysis/DrawnGrids.h"

namespace {

using namespace qv;

// The evidence's answers recorded once from the models and replayed, so that a new scan costs
// nothing; the cut-out is classified as a cup (the detector sees no cup on this tight cut-out),
// so that the routing runs its whole course to the mug.
class Replay : public vision::Service {
public:
    vision::Results perform(const vision::Requests& requests, const gfx::Image& image) override {
        if (!requests.personSegmentation && !requests.handPose) {
            vision::Results results;
            results.classification = {{"cup", 0.6f}, {"tableware", 0.6f}};
            return results;
        }
        if (recording)
            return recorded.emplace_back(vision::modelService().perform(requests, image));
        return recorded[next++ % recorded.size()];
    }
    void replay() {
        recording = false;
        next = 0;
    }

private:
    bool recording = true;
    std::vector<vision::Results> recorded;
    std::size_t next = 0;
};

struct Coffee {
    imageio::ImageSource source;
    gfx::Image photo;
    SubjectLifter::Cutout cutout;
    Sculptor::Evidence evidence;
    Replay vision;
};

Coffee& coffee() {
    static Coffee* made = [] {
        auto source =
            imageio::ImageSource::open(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png");
        if (!source) throw std::runtime_error("missing test photo coffee.png");
        auto photo = SubjectLifter::upright(*source, 768);
        auto cutout =
            SubjectLifter(vision::modelService()).select(*photo, SubjectChoice::automatic());
        if (!cutout) throw std::runtime_error("no cut-out of coffee.png");
        auto* c = new Coffee{*source, *photo, *cutout, {}, {}};
        auto evidence = Sculptor::analyze(c->vision, c->photo);
        if (!evidence) throw std::runtime_error("no evidence of coffee.png");
        c->evidence = *evidence;
        c->vision.replay();
        return c;
    }();
    return *made;
}

void shapeCoverTest(benchmark::State& state) {
    Coffee& c = coffee();
    for (auto _ : state) {
        SubjectLifter::Cutout copy = c.cutout;
        benchmark::DoNotOptimize(detail::clearPeople(copy, c.evidence));
    }
    state.counters["pixels"] = double(c.cutout.image.width() * c.cutout.image.height());
}

void shapeClassification(benchmark::State& state) {
    Coffee& c = coffee();
    vision::Requests requests;
    requests.classification.emplace();
    for (auto _ : state)
        benchmark::DoNotOptimize(vision::modelService().perform(requests, c.cutout.image));
}

// The whole routing without a photo source (the texture is the mask itself): cover test,
// classification (replayed), grid, builders and the mug's model.
void shapeGridAndRouting(benchmark::State& state) {
    Coffee& c = coffee();
    for (auto _ : state) {
        Sculptor::PhotoScan scan(c.vision, c.photo);
        auto made = Sculptor::shape(c.cutout, scan, SubjectChoice::automatic(), nullptr);
        if (!made) throw std::runtime_error("coffee.png routed to no keepsake");
        benchmark::DoNotOptimize(made);
    }
}

void shapeTexture(benchmark::State& state) {
    Coffee& c = coffee();
    const auto grid = SubjectLifter::grid(c.cutout.image);
    const auto mask = c.cutout.image.cropped(grid->box);
    const geo::Rect& b = c.cutout.bounds;
    const double sx = b.width() / double(c.cutout.image.width());
    const double sy = b.height() / double(c.cutout.image.height());
    const geo::Rect bounds{{b.minX() + grid->box.minX() * sx, b.minY() + grid->box.minY() * sy},
                           {grid->box.width() * sx, grid->box.height() * sy}};
    for (auto _ : state) benchmark::DoNotOptimize(SubjectLifter::texture(&c.source, *mask, bounds));
}

void shapeWithTexture(benchmark::State& state) {
    Coffee& c = coffee();
    for (auto _ : state) {
        Sculptor::PhotoScan scan(c.vision, c.photo);
        benchmark::DoNotOptimize(
            Sculptor::shape(c.cutout, scan, SubjectChoice::automatic(), &c.source));
    }
}

void gridOfTheCutout(benchmark::State& state) {
    Coffee& c = coffee();
    for (auto _ : state) benchmark::DoNotOptimize(SubjectLifter::grid(c.cutout.image));
}

BENCHMARK(shapeCoverTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(shapeClassification)->Unit(benchmark::kMillisecond);
BENCHMARK(shapeGridAndRouting)->Unit(benchmark::kMillisecond);
BENCHMARK(shapeTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(shapeWithTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(gridOfTheCutout)->Unit(benchmark::kMillisecond);

void dishFitPlate(benchmark::State& state) {
    const SubjectPixels plate = test::plate(192, 144);
    for (auto _ : state) {
        auto fit = DishFit::find(plate, std::nullopt, true);
        if (!fit) throw std::runtime_error("no plate");
        benchmark::DoNotOptimize(fit);
    }
}

void dishFitTurnedTray(benchmark::State& state) {
    const SubjectPixels tray = test::turnedTray(150, 90, 15);
    for (auto _ : state) {
        auto fit = DishFit::find(tray, std::nullopt, true);
        if (!fit || fit->angle == 0) throw std::runtime_error("no turned tray");
        benchmark::DoNotOptimize(fit);
    }
    state.counters["width"] = double(tray.width);
}

BENCHMARK(dishFitPlate)->Unit(benchmark::kMillisecond);
BENCHMARK(dishFitTurnedTray)->Unit(benchmark::kMillisecond);

}  // namespace

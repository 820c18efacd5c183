// The decision of five photos, with each network's passes and the peak memory. The keepsake
// decision on two 12-megapixel JPEGs made in memory (coffee.png and rocket.jpg at
// 4000 × 3000; the bitmap their 768-pixel thumbnail, the source the JPEG), with one counter per
// traced reading and the vision layer's share of the time; beside it in the same run the
// thumbnail decode alone and the six evidence requests alone. And the two-sided matching over
// 24 views of 512 × 256, the album cache at its fullest.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <chrono>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "main/analysis/Sculptor.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/PassCache.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

const QByteArray& enlarged(int which) {
    static const std::map<int, QByteArray> jpegs = [] {
        std::map<int, QByteArray> result;
        const char* names[2] = {QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png",
                                QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/rocket.jpg"};
        for (int i = 0; i < 2; ++i) {
            const QImage small(names[i]);
            if (small.isNull()) throw std::runtime_error(std::string("missing ") + names[i]);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            small.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .save(&buffer, "JPEG", 90);
            result[i] = jpeg;
        }
        return result;
    }();
    return jpegs.at(which);
}

// The model service, timed.
class Timed : public vision::Service {
public:
    vision::Results perform(const vision::Requests& requests, const gfx::Image& image) override {
        const auto start = Clock::now();
        auto results = vision::modelService().perform(requests, image);
        spent += Clock::now() - start;
        return results;
    }
    Clock::duration spent{};
};

void thumbnailDecode(benchmark::State& state) {
    const QByteArray& bytes = enlarged(int(state.range(0)));
    for (auto _ : state) {
        const auto source = imageio::ImageSource::open(bytes);
        benchmark::DoNotOptimize(source->thumbnail(768));
    }
}

void evidenceRequests(benchmark::State& state) {
    const auto source = imageio::ImageSource::open(enlarged(int(state.range(0))));
    const gfx::Image bitmap = *source->thumbnail(768);
    vision::Requests requests;
    requests.personSegmentation.emplace();
    requests.humanRectangles.emplace();
    requests.handPose.emplace();
    requests.faceRectangles.emplace();
    requests.animalRecognition.emplace();
    requests.classification.emplace();
    vision::modelService().perform(requests, bitmap);  // the models load on their first call
    for (auto _ : state) benchmark::DoNotOptimize(vision::modelService().perform(requests, bitmap));
}

void collectible(benchmark::State& state) {
    const auto source = imageio::ImageSource::open(enlarged(int(state.range(0))));
    const gfx::Image bitmap = *source->thumbnail(768);
    Timed vision;
    Sculptor sculptor(vision);
    (void)sculptor.collectible(bitmap, SubjectChoice::automatic(), &*source);
    vision.spent = {};
    std::map<std::string, double> stages;
    Clock::duration total{};
    std::string outcome;
    for (auto _ : state) {
        DecisionTrace trace;
        const auto start = Clock::now();
        const auto result =
            sculptor.collectible(bitmap, SubjectChoice::automatic(), &*source, {}, &trace);
        total += Clock::now() - start;
        for (const auto& s : trace.stages) stages[std::string(s.stage)] += s.ms;
        outcome = trace.stages.empty() ? "" : trace.stages.back().outcome;
        benchmark::DoNotOptimize(result);
    }
    const double n = double(state.iterations());
    for (const auto& [stage, ms] : stages) state.counters[stage + "_ms"] = ms / n;
    state.counters["vision_share"] =
        std::chrono::duration<double>(vision.spent) / std::chrono::duration<double>(total);
    state.SetLabel(outcome);
}

// 0: coffee, 1: rocket.
BENCHMARK(thumbnailDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(evidenceRequests)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(collectible)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

// The decision of five photos (an object, a scene, food, a street, an animal) as the application
// makes it, range(1) 1, and with every request running its own passes, 0 (the old road, for the
// side-by-side ratio; the threads and sessions are today's either way). Counters: each network's
// passes per decision, each traced reading's time, the decision's time against the sum of its
// distinct passes' times, and the peak resident memory during the decision.
const char* const kAlbum[] = {
    "python3-skimage/coffee.png",
    "python3-skimage/rocket.jpg",
    "tuxpaint-stamps-default/seasonal/christmas/Mince_Pie.png",
    "opencv-doc/examples/data/leuvenA.jpg",
    "python3-skimage/chelsea.png",
};

// The process's peak resident size since the last reset, in MB.
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    return 0;
}
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void decision(benchmark::State& state) {
    const std::string path = std::string(QUORVEL_TEST_PHOTOS_DIR) + "/" + kAlbum[state.range(0)];
    const auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing " + path);
    const gfx::Image bitmap = *source->thumbnail(768);
    vision::setPassSharing(state.range(1) != 0);
    Sculptor sculptor(vision::modelService());
    (void)sculptor.collectible(bitmap, SubjectChoice::automatic(), &*source);  // loads the models
    vision::resetPassCounts();
    resetPeakResident();
    Clock::duration total{};
    std::map<std::string, double> stages;
    std::string outcome;
    for (auto _ : state) {
        DecisionTrace trace;
        const auto start = Clock::now();
        const auto result =
            sculptor.collectible(bitmap, SubjectChoice::automatic(), &*source, {}, &trace);
        total += Clock::now() - start;
        for (const auto& s : trace.stages) stages[std::string(s.stage)] += s.ms;
        outcome = trace.stages.empty() ? "" : trace.stages.back().outcome;
        benchmark::DoNotOptimize(result);
    }
    vision::setPassSharing(true);
    const double n = double(state.iterations());
    for (const auto& [stage, ms] : stages) state.counters[stage + "_ms"] = ms / n;
    double passMs = 0;
    for (const auto& [network, count] : vision::passCounts()) {
        state.counters[network] = count.passes / n;
        passMs += count.ms;
    }
    state.counters["passes_ms"] = passMs / n;
    state.counters["over_passes"] =
        std::chrono::duration<double, std::milli>(total).count() / std::max(passMs, 1e-9);
    state.counters["peak_MB"] = peakResidentMB();
    state.SetLabel(std::string(kAlbum[state.range(0)]) + ": " + outcome);
}
BENCHMARK(decision)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// 24 views of one label's kind seen from angles 15° apart, each 512 × 256.
std::map<std::filesystem::path, RoundView> roundViews() {
    std::map<std::filesystem::path, RoundView> views;
    for (int i = 0; i < 24; ++i) {
        RoundView v{"can", 0.5, 512, 256, std::vector<std::uint8_t>(std::size_t(4 * 512 * 256))};
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 512; ++x) {
                const double a = ((x + 0.5) / 512 - 0.5) * 2 * M_PI + i * 15 * M_PI / 180;
                std::uint8_t* p = &v.rgba[std::size_t(4 * (y * 512 + x))];
                p[0] = std::uint8_t(128 + 100 * std::sin(3 * a + y / 64.0));
                p[1] = std::uint8_t(128 + 100 * std::sin(5 * a));
                p[2] = std::uint8_t(128 + 100 * std::cos(7 * a - y / 32.0));
                p[3] = 255;
            }
        }
        views.emplace("photo" + std::to_string(100 + i), std::move(v));
    }
    return views;
}

void matching(benchmark::State& state) {
    const auto views = roundViews();
    std::map<std::filesystem::path, Sculpture> keepsakes;
    for (const auto& [url, view] : views) {
        auto model = scene::Node::make();
        model->setName("can");
        keepsakes.emplace(
            url, Sculpture{model,
                           Sculpture::Origin(Sculpture::Origin::Cutout{
                               SubjectPixels{}, *gfx::Image::fromRGBA(view.rgba, 512, 256)}),
                           {{0, 0}, {1, 1}}});
    }
    for (auto _ : state) benchmark::DoNotOptimize(Sculptor::matching(keepsakes, views));
    state.counters["views"] = double(views.size());
}
BENCHMARK(matching)->Unit(benchmark::kMillisecond);

}  // namespace

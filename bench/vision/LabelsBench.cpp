// The classification request on a 12-megapixel street photo, with and
// without the scene rules, in one run: the request as the service answers it
// (its counters split off the rules' share), and the two ways of turning the
// working frame's detections into labels, the detector's table alone and
// the table plus the measured labels.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <chrono>
#include <stdexcept>

#include "platform/vision/Detector.h"
#include "platform/vision/Frame.h"
#include "platform/vision/Labels.h"
#include "platform/vision/ModelService.h"

namespace qv::vision {
namespace {

// A cobbled street between brick houses, brought to 4000 x 3000 pixels.
const gfx::Image& street12MP() {
    static const gfx::Image image = [] {
        QImageReader reader(
            QStringLiteral(QUORVEL_TEST_PHOTOS_DIR "/opencv-doc/examples/data/leuvenA.jpg"));
        const QImage small = reader.read();
        if (small.isNull()) throw std::runtime_error("test photo missing: leuvenA.jpg");
        return *gfx::Image::fromQImage(
            small.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }();
    return image;
}

ModelService& labelService() {
    static ModelService s;
    return s;
}

// The whole request; "rules_ms" is the share of the scene image and the
// labels, "without_rules_ms" the request less that share.
void BM_ClassificationRequest(benchmark::State& state) {
    Requests r;
    r.classification.emplace();
    labelService().perform(r, street12MP());  // loads the detector
    double total = 0, rules = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(labelService().perform(r, street12MP()));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
        rules += labelService().lastTimings()["classification"];
    }
    const double n = double(state.iterations());
    state.counters["rules_ms"] = rules / n;
    state.counters["without_rules_ms"] = (total - rules) / n;
}
BENCHMARK(BM_ClassificationRequest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The labels from the working frame (the 1024-pixel copy every request
// uses) and its detections: range(0) 0 maps the detections alone, 1 also
// makes the scene image and runs every rule.
void BM_LabelsFromFrame(benchmark::State& state) {
    const Frame frame = makeFrame(street12MP(), 1024);
    Network net(defaultModelsDirectory() / "centernet.onnx",
                defaultRuntime().value_or(Runtime::onnxruntime), 1);
    const std::vector<Detection> detections = detectObjects(net, frame.rgb);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(classifyDetections(detections));
        } else {
            const SceneImage scene = makeSceneImage(frame.rgb, cv::Mat1b());
            benchmark::DoNotOptimize(classify(scene, detections));
        }
    }
}
BENCHMARK(BM_LabelsFromFrame)->ArgName("rules")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::vision

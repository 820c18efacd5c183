// Each vision request, and all of them together, on a 12-megapixel photo with
// 8 threads for the segmenter; plus the bare network passes, to compare with
// other runtimes running the same files.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <stdexcept>

#include "platform/vision/Detector.h"
#include "platform/vision/Frame.h"
#include "platform/vision/ModelService.h"

namespace qv::vision {
namespace {

// A real photo (an espresso cup) brought to 4240 x 2827 pixels, 12 MP.
const gfx::Image& photo12MP() {
    static const gfx::Image image = [] {
        QImageReader reader(QStringLiteral(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png"));
        const QImage small = reader.read();
        if (small.isNull()) throw std::runtime_error("test photo missing: coffee.png");
        return *gfx::Image::fromQImage(
            small.scaled(4240, 2827, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }();
    return image;
}

// Two people in a room (a grey photo) brought to 4000 x 3000 pixels, for the
// screening requests, whose cost grows with the people and hands in view.
const gfx::Image& people12MP() {
    static const gfx::Image image = [] {
        QImageReader reader(
            QStringLiteral(QUORVEL_TEST_PHOTOS_DIR "/opencv-doc/examples/data/basketball1.png"));
        const QImage small = reader.read();
        if (small.isNull()) throw std::runtime_error("test photo missing: basketball1.png");
        return *gfx::Image::fromQImage(
            small.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }();
    return image;
}

ModelService& service() {
    static ModelService s = [] {
        ModelSettings settings;
        settings.segmentationThreads = 8;
        return ModelService(settings);
    }();
    return s;
}

void run(benchmark::State& state, const Requests& requests, const gfx::Image& image = photo12MP()) {
    service().perform(requests, image);  // loads the models
    for (auto _ : state) benchmark::DoNotOptimize(service().perform(requests, image));
}

void BM_ForegroundInstances(benchmark::State& state) {
    Requests r;
    r.foregroundInstanceMask.emplace();
    run(state, r);
}
void BM_Classification(benchmark::State& state) {
    Requests r;
    r.classification.emplace();
    run(state, r);
}
void BM_ObjectnessSaliency(benchmark::State& state) {
    Requests r;
    r.objectnessSaliency.emplace();
    run(state, r);
}
void BM_AttentionSaliency(benchmark::State& state) {
    Requests r;
    r.attentionSaliency.emplace();
    run(state, r);
}
// The screening requests; state.range(0) 1 runs them on the people photo.
const gfx::Image& screened(const benchmark::State& state) {
    return state.range(0) ? people12MP() : photo12MP();
}
void BM_PersonSegmentation(benchmark::State& state) {
    Requests r;
    r.personSegmentation.emplace();
    run(state, r, screened(state));
}
void BM_HumanRectangles(benchmark::State& state) {
    Requests r;
    r.humanRectangles.emplace();
    run(state, r, screened(state));
}
void BM_HandPose(benchmark::State& state) {
    Requests r;
    r.handPose.emplace();
    run(state, r, screened(state));
}
void BM_FaceRectangles(benchmark::State& state) {
    Requests r;
    r.faceRectangles.emplace();
    run(state, r, screened(state));
}
void BM_AnimalRecognition(benchmark::State& state) {
    Requests r;
    r.animalRecognition.emplace();
    run(state, r, screened(state));
}
// The six requests the photo evidence performs together.
void BM_EvidenceRequests(benchmark::State& state) {
    Requests r;
    r.personSegmentation.emplace();
    r.humanRectangles.emplace();
    r.handPose.emplace();
    r.faceRectangles.emplace();
    r.animalRecognition.emplace();
    r.classification.emplace();
    run(state, r, screened(state));
}
// Foreground, classification and both saliencies together, as one photo's
// cut-out and scene reading ask for them.
void BM_ForegroundClassificationSaliency(benchmark::State& state) {
    Requests r;
    r.foregroundInstanceMask.emplace();
    r.classification.emplace();
    r.objectnessSaliency.emplace();
    r.attentionSaliency.emplace();
    run(state, r, photo12MP());
}
void BM_AllRequests(benchmark::State& state) {
    Requests r;
    r.foregroundInstanceMask.emplace();
    r.classification.emplace();
    r.objectnessSaliency.emplace();
    r.attentionSaliency.emplace();
    r.personSegmentation.emplace();
    r.humanRectangles.emplace();
    r.handPose.emplace();
    r.faceRectangles.emplace();
    r.animalRecognition.emplace();
    run(state, r, screened(state));
}

// The bare forward passes on the working copy of the photo.
void BM_SegmenterPass(benchmark::State& state) {
    Network net(defaultModelsDirectory() / "isnet.onnx");
    const Frame frame = makeFrame(photo12MP());
    const int size = int(state.range(0)), threads = int(state.range(1));
    foregroundConfidence(net, frame.rgb, size, threads);
    for (auto _ : state)
        benchmark::DoNotOptimize(foregroundConfidence(net, frame.rgb, size, threads));
}
void BM_DetectorPass(benchmark::State& state) {
    Network net(defaultModelsDirectory() / "centernet.onnx");
    const Frame frame = makeFrame(photo12MP());
    const int threads = int(state.range(0));
    detectObjects(net, frame.rgb, threads);
    for (auto _ : state) benchmark::DoNotOptimize(detectObjects(net, frame.rgb, threads));
}

// The bare passes of the screening networks on zero input of their size:
// state.range(0) picks the network, state.range(1) is the thread count.
void BM_ScreeningPass(benchmark::State& state) {
    struct Model {
        const char* file;
        int w, h;
        const char* output;
    };
    static const Model models[] = {
        {"selfie_segmentation.onnx", 256, 256, "activation_10"},
        {"selfie_segmentation_landscape.onnx", 256, 144, "segment_back"},
        {"face_detection_full_range.onnx", 192, 192, "reshaped_classifier_face_4"},
        {"palm_detection_full.onnx", 192, 192, "Identity_1"},
        {"hand_landmark_full.onnx", 224, 224, "Identity_1"},
        {"hand_landmark_lite.onnx", 224, 224, "Identity_1"},
        {"pose_landmark_full.onnx", 256, 256, "Identity_1"},
        {"pose_landmark_lite.onnx", 256, 256, "Identity_1"},
    };
    const Model& m = models[state.range(0)];
    state.SetLabel(m.file);
    Network net(defaultModelsDirectory() / m.file);
    const int shape[] = {1, 3, m.h, m.w};
    const cv::Mat blob(4, shape, CV_32F, cv::Scalar(0.5));
    const int threads = int(state.range(1));
    net.forward(blob, {m.output}, threads);
    for (auto _ : state) benchmark::DoNotOptimize(net.forward(blob, {m.output}, threads));
}

#define VISION_BENCH(name)              \
    BENCHMARK(name)                     \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(1)                 \
        ->Repetitions(5)                \
        ->ReportAggregatesOnly(true)

VISION_BENCH(BM_ForegroundInstances);
VISION_BENCH(BM_Classification);
VISION_BENCH(BM_ObjectnessSaliency);
VISION_BENCH(BM_AttentionSaliency);
VISION_BENCH(BM_ForegroundClassificationSaliency);
VISION_BENCH(BM_PersonSegmentation)->Arg(0)->Arg(1);
VISION_BENCH(BM_HumanRectangles)->Arg(0)->Arg(1);
VISION_BENCH(BM_HandPose)->Arg(0)->Arg(1);
VISION_BENCH(BM_FaceRectangles)->Arg(0)->Arg(1);
VISION_BENCH(BM_AnimalRecognition)->Arg(0)->Arg(1);
VISION_BENCH(BM_EvidenceRequests)->Arg(0)->Arg(1);
VISION_BENCH(BM_AllRequests)->Arg(0)->Arg(1);
VISION_BENCH(BM_SegmenterPass)->Args({512, 8})->Args({768, 4})->Args({768, 8})->Args({1024, 8});
VISION_BENCH(BM_DetectorPass)->Arg(1)->Arg(4)->Arg(8);
VISION_BENCH(BM_ScreeningPass)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {1, 4, 8}});

}  // namespace
}  // namespace qv::vision

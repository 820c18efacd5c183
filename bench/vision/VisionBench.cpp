// Each vision request, and all of them together, on a 12-megapixel photo with
// 8 threads for the segmenter; plus the bare network passes and the palm
// search a pass a region against one stacked pass. Every benchmark but the
// busy-core one and the model load runs on onnxruntime and on OpenCV's dnn
// module in the same run, and a table at the end sets the two medians side by
// side. ISNet's session is made from the model and from its optimised copy,
// with the memory each holds.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <malloc.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/vision/Detector.h"
#include "platform/vision/Frame.h"
#include "platform/vision/HandPose.h"
#include "platform/vision/ModelService.h"

namespace qv::vision {
namespace {

constexpr Runtime kRuntimes[] = {Runtime::onnxruntime, Runtime::opencv};

const gfx::Image& scaledPhoto(const char* path, int w, int h) {
    static std::map<std::string, gfx::Image> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    QImageReader reader(QString::fromUtf8(path));
    const QImage small = reader.read();
    if (small.isNull()) throw std::runtime_error(std::string("test photo missing: ") + path);
    return cache
        .emplace(path, *gfx::Image::fromQImage(
                           small.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
        .first->second;
}

// A real photo (an espresso cup) brought to 4240 x 2827 pixels, 12 MP.
const gfx::Image& photo12MP() {
    return scaledPhoto(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/coffee.png", 4240, 2827);
}

// Two people in a room (a grey photo) brought to 4000 x 3000 pixels, for the
// screening requests, whose cost grows with the people and hands in view.
const gfx::Image& people12MP() {
    return scaledPhoto(QUORVEL_TEST_PHOTOS_DIR "/opencv-doc/examples/data/basketball1.png", 4000,
                       3000);
}

ModelService& service(Runtime runtime) {
    static std::map<Runtime, ModelService> services;
    auto it = services.find(runtime);
    if (it == services.end()) {
        ModelSettings settings;
        settings.runtime = runtime;
        settings.segmentationThreads = 8;
        it = services.try_emplace(runtime, settings).first;
    }
    return it->second;
}

// The screening requests take an argument: 1 runs them on the people photo.
const gfx::Image& screened(const benchmark::State& state) {
    return state.range(0) ? people12MP() : photo12MP();
}

void run(benchmark::State& state, Runtime runtime, const Requests& requests,
         const gfx::Image& image) {
    service(runtime).perform(requests, image);  // loads the models
    for (auto _ : state) benchmark::DoNotOptimize(service(runtime).perform(requests, image));
}

struct RequestCase {
    const char* name;
    Requests requests;
    bool screening;  // runs on either photo
};

std::vector<RequestCase> requestCases() {
    auto make = [](auto&&... fields) {
        Requests r;
        (fields(r), ...);
        return r;
    };
    auto foreground = [](Requests& r) { r.foregroundInstanceMask.emplace(); };
    auto classification = [](Requests& r) { r.classification.emplace(); };
    auto objectness = [](Requests& r) { r.objectnessSaliency.emplace(); };
    auto attention = [](Requests& r) { r.attentionSaliency.emplace(); };
    auto persons = [](Requests& r) { r.personSegmentation.emplace(); };
    auto humans = [](Requests& r) { r.humanRectangles.emplace(); };
    auto hands = [](Requests& r) { r.handPose.emplace(); };
    auto faces = [](Requests& r) { r.faceRectangles.emplace(); };
    auto animals = [](Requests& r) { r.animalRecognition.emplace(); };
    return {
        {"ForegroundInstances", make(foreground), false},
        {"Classification", make(classification), false},
        {"ObjectnessSaliency", make(objectness), false},
        {"AttentionSaliency", make(attention), false},
        // As one photo's cut-out and scene reading ask for them.
        {"ForegroundClassificationSaliency",
         make(foreground, classification, objectness, attention), false},
        {"PersonSegmentation", make(persons), true},
        {"HumanRectangles", make(humans), true},
        {"HandPose", make(hands), true},
        {"FaceRectangles", make(faces), true},
        {"AnimalRecognition", make(animals), true},
        // The six requests the photo evidence performs together.
        {"EvidenceRequests", make(persons, humans, hands, faces, animals, classification), true},
        {"AllRequests",
         make(foreground, classification, objectness, attention, persons, humans, hands, faces,
              animals),
         true},
    };
}

// The bare forward passes on the working copy of the photo: the segmenter at
// range(0) pixels with range(1) threads, the detector with range(0) threads.
void segmenterPass(benchmark::State& state, Runtime runtime) {
    const int size = int(state.range(0)), threads = int(state.range(1));
    Network net(defaultModelsDirectory() / "isnet.onnx", runtime, threads);
    const Frame frame = makeFrame(photo12MP());
    foregroundConfidence(net, frame.rgb, size);
    for (auto _ : state) benchmark::DoNotOptimize(foregroundConfidence(net, frame.rgb, size));
}
// The segmenter at 768 pixels on onnxruntime's pool, each round a pass on
// quiet cores and a pass with another thread spinning on the last core the
// process may use; the counters are the medians and their ratio. Meant for
// a few pinned cores (taskset -c 0-7): the pool holds at most 8 threads.
void segmenterBusyCore(benchmark::State& state) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) != 0) {
        state.SkipWithError("no affinity mask");
        return;
    }
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask)) last = cpu;
    Network net(defaultModelsDirectory() / "isnet.onnx", Runtime::onnxruntime, 8);
    const Frame frame = makeFrame(photo12MP());
    foregroundConfidence(net, frame.rgb, 768);

    std::atomic<bool> spinning = false, done = false;
    std::thread busy([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(last, &one);
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        while (!done)
            if (spinning.load(std::memory_order_relaxed))
                benchmark::DoNotOptimize(std::chrono::steady_clock::now());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto timedPass = [&](bool loaded) {
        spinning = loaded;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(foregroundConfidence(net, frame.rgb, 768));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    std::vector<double> quiet, loaded, ratios;
    for (auto _ : state) {
        quiet.push_back(timedPass(false));
        loaded.push_back(timedPass(true));
        ratios.push_back(loaded.back() / quiet.back());
    }
    done = true;
    busy.join();
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["quiet_ms"] = median(quiet);
    state.counters["busy_ms"] = median(loaded);
    state.counters["busy/quiet"] = median(ratios);
    state.SetLabel("one of " + std::to_string(CPU_COUNT(&mask)) + " cores busy");
}

void detectorPass(benchmark::State& state, Runtime runtime) {
    Network net(defaultModelsDirectory() / "centernet.onnx", runtime, int(state.range(0)));
    const Frame frame = makeFrame(photo12MP());
    detectObjects(net, frame.rgb);
    for (auto _ : state) benchmark::DoNotOptimize(detectObjects(net, frame.rgb));
}

// The bare passes of the screening networks on constant input of their size:
// range(0) picks the network, range(1) is the thread count.
void screeningPass(benchmark::State& state, Runtime runtime) {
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
    Network net(defaultModelsDirectory() / m.file, runtime, int(state.range(1)));
    const int shape[] = {1, 3, m.h, m.w};
    const cv::Mat blob(4, shape, CV_32F, cv::Scalar(0.5));
    net.forward(blob, {m.output});
    for (auto _ : state) benchmark::DoNotOptimize(net.forward(blob, {m.output}));
}

// The palm detector over the palm regions of the people photo: range(0) 0, a
// pass a region; 1, the regions stacked into one pass.
void palmSearch(benchmark::State& state, Runtime runtime) {
    Network net(defaultModelsDirectory() / "palm_detection_full.onnx", runtime, 8);
    const Frame frame = makeFrame(people12MP());
    const std::vector<cv::Rect> regions = palmRegions(frame.rgb.size());
    auto search = [&] {
        if (state.range(0)) return palmsIn(net, frame.rgb, regions);
        std::vector<Palm> palms;
        for (const cv::Rect& r : regions)
            for (const Palm& p : palmsIn(net, frame.rgb, r)) palms.push_back(p);
        return palms;
    };
    search();
    for (auto _ : state) benchmark::DoNotOptimize(search());
}

// The process's resident size now and at its peak since the last reset, in MB.
double statusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::stod(line.substr(std::strlen(field))) / 1024;
    return 0;
}

// ISNet's onnxruntime session made and dropped: range(0) 0 from the model
// (through a link in a folder without an optimised copy), 1 from its
// optimised copy. Counters: what the session holds once made, and the peak
// above the start while it is made.
void isnetLoad(benchmark::State& state) {
    const std::filesystem::path model = defaultModelsDirectory() / "isnet.onnx";
    std::filesystem::path file = model;
    if (state.range(0) == 0) {
        const auto dir = std::filesystem::temp_directory_path() / "quorvel-bench-plain-model";
        std::filesystem::create_directories(dir);
        file = dir / "isnet.onnx";
        std::filesystem::remove(file);
        std::filesystem::create_symlink(model, file);
    } else if (!optimisedModelCurrent(model)) {
        state.SkipWithError("no current optimised copy of isnet.onnx (build vision-models)");
        return;
    }
    double held = 0, peak = 0;
    malloc_trim(0);
    for (auto _ : state) {
        const double before = statusMB("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";
        auto engine = loadOnnxRuntimeNetwork(file, 8);
        held += statusMB("VmRSS:") - before;
        peak += statusMB("VmHWM:") - before;
        state.PauseTiming();
        engine.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["held_MB"] = held / double(state.iterations());
    state.counters["peak_MB"] = peak / double(state.iterations());
    state.SetLabel(state.range(0) ? "optimised copy" : "model");
}

benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void registerAll() {
    for (const RequestCase& c : requestCases())
        for (Runtime runtime : kRuntimes) {
            const std::string name = std::string(c.name) + "/" + runtimeName(runtime);
            auto* b = timed(
                benchmark::RegisterBenchmark(name.c_str(), [c, runtime](benchmark::State& state) {
                    run(state, runtime, c.requests, c.screening ? screened(state) : photo12MP());
                }));
            if (c.screening) b->Arg(0)->Arg(1);
        }
    for (Runtime runtime : kRuntimes) {
        const std::string suffix = std::string("/") + runtimeName(runtime);
        timed(benchmark::RegisterBenchmark(("SegmenterPass" + suffix).c_str(), segmenterPass,
                                           runtime))
            ->Args({512, 8})
            ->Args({768, 4})
            ->Args({768, 8})
            ->Args({1024, 8});
        timed(
            benchmark::RegisterBenchmark(("DetectorPass" + suffix).c_str(), detectorPass, runtime))
            ->Arg(1)
            ->Arg(4)
            ->Arg(8);
        timed(benchmark::RegisterBenchmark(("ScreeningPass" + suffix).c_str(), screeningPass,
                                           runtime))
            ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {1, 4, 8}});
        timed(benchmark::RegisterBenchmark(("PalmSearch" + suffix).c_str(), palmSearch, runtime))
            ->Arg(0)
            ->Arg(1);
    }
    benchmark::RegisterBenchmark("SegmenterPassBusyCore", segmenterBusyCore)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(7);
    timed(benchmark::RegisterBenchmark("IsnetLoad", isnetLoad))->Arg(0)->Arg(1);
}

// The console report, then each benchmark run on both runtimes once more: the
// median times side by side and how many times slower OpenCV is.
class RuntimeComparison : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            std::string name = r.run_name.function_name;
            const size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            const std::string runtime = name.substr(slash + 1);
            if (runtime != runtimeName(Runtime::onnxruntime) &&
                runtime != runtimeName(Runtime::opencv))
                continue;
            name.erase(slash);
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            if (!r.report_label.empty()) name += " " + r.report_label;
            if (!medians_.count(name)) order_.push_back(name);
            medians_[name][runtime] = r.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        std::fflush(out);
        std::fprintf(out, "\n%-60s %12s %12s %8s\n", "median ms", "onnxruntime", "opencv", "ratio");
        for (const std::string& name : order_) {
            const auto& m = medians_[name];
            auto ort = m.find("onnxruntime"), cv = m.find("opencv");
            if (ort == m.end() || cv == m.end()) continue;
            std::fprintf(out, "%-60s %12.1f %12.1f %7.2fx\n", name.c_str(), ort->second, cv->second,
                         cv->second / ort->second);
        }
    }

private:
    std::vector<std::string> order_;
    std::map<std::string, std::map<std::string, double>> medians_;
};

}  // namespace
}  // namespace qv::vision

int main(int argc, char** argv) {
    qv::vision::registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qv::vision::RuntimeComparison reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

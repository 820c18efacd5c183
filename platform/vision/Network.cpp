#include "platform/vision/Network.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <opencv2/core/utility.hpp>
#include <system_error>
#include <thread>

#include "platform/vision/Error.h"
#include "platform/vision/PassCache.h"

namespace qv::vision {

namespace {

std::filesystem::path fromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

std::atomic<int> activeScopes{0};

// The loaded engines of the process: one per model file on onnxruntime, whose
// sessions run passes from several threads at once; on OpenCV one per
// Network, whose nets don't. Never destroyed: passes may run during exit.
struct Engines {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<NetworkEngine>> loaded;
};

Engines& engines() {
    static auto* e = new Engines;
    return *e;
}

}  // namespace

void releaseNetworks() {
    std::map<std::string, std::shared_ptr<NetworkEngine>> dropped;
    {
        Engines& e = engines();
        std::lock_guard lock(e.mutex);
        dropped.swap(e.loaded);
    }
    // Destroyed here, outside the lock; a pass in flight holds its own.
    dropped.clear();
    // The sessions' arenas go back to the system, not to the heap's free lists.
    malloc_trim(0);
}

const char* runtimeName(Runtime runtime) {
    return runtime == Runtime::opencv ? "opencv" : "onnxruntime";
}

std::optional<Runtime> defaultRuntime() {
    const char* v = std::getenv("QUORVEL_VISION_RUNTIME");
    const std::string_view name = v ? v : "";
    if (name.empty() || name == runtimeName(Runtime::onnxruntime)) return Runtime::onnxruntime;
    if (name == runtimeName(Runtime::opencv)) return Runtime::opencv;
    return std::nullopt;
}

// OpenCV's thread count is process-wide; each pass sets the count that suits
// its network and puts the previous one back.
ScopedThreads::ScopedThreads(int n) {
    if (n <= 0) return;
    previous_ = cv::getNumThreads();
    changed_ = true;
    ++activeScopes;
    cv::setNumThreads(n);
}

ScopedThreads::~ScopedThreads() {
    if (!changed_) return;
    cv::setNumThreads(previous_);
    --activeScopes;
}

bool ScopedThreads::active() {
    return activeScopes > 0;
}

std::filesystem::path defaultModelsDirectory() {
    if (auto dir = fromEnv("QUORVEL_MODELS_DIR"); !dir.empty()) return dir;
    std::filesystem::path cache = fromEnv("QUORVEL_CACHE");
    if (cache.empty()) {
        if (auto xdg = fromEnv("XDG_CACHE_HOME"); !xdg.empty())
            cache = xdg / "quorvel";
        else
            cache = fromEnv("HOME") / ".cache" / "quorvel";
    }
    return cache / "models" / "onnx";
}

Network::Network(std::filesystem::path file, Runtime runtime, int threads)
    : file_(std::move(file)), runtime_(runtime), threads_(std::max(threads, 1)) {}

Network::~Network() {
    if (runtime_ != Runtime::opencv) return;
    Engines& e = engines();
    std::lock_guard lock(e.mutex);
    e.loaded.erase(engineKey());
}

std::string Network::engineKey() const {
    std::string key = std::string(runtimeName(runtime_)) + ":" + file_.string();
    if (runtime_ == Runtime::opencv)
        key += "@" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    return key;
}

std::shared_ptr<NetworkEngine> Network::engine() {
    Engines& e = engines();
    const std::string key = engineKey();
    {
        std::lock_guard lock(e.mutex);
        if (auto it = e.loaded.find(key); it != e.loaded.end()) return it->second;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec))
        throw Error("vision model missing: " + file_.string() +
                    " (run scripts/fetch-models, then build the vision-models target)");
    // Loaded outside the lock; of two loads of one file at once the first kept wins.
    std::shared_ptr<NetworkEngine> loaded = runtime_ == Runtime::opencv
                                                ? loadOpenCvNetwork(file_, threads_)
                                                : loadOnnxRuntimeNetwork(file_, threads_);
    std::lock_guard lock(e.mutex);
    return e.loaded.try_emplace(key, std::move(loaded)).first->second;
}

std::vector<cv::Mat> Network::forward(const cv::Mat& blob,
                                      const std::vector<std::string>& outputs) {
    std::lock_guard lock(mutex_);
    const detail::PassKey key = detail::passKey(file_.filename().string(), blob, outputs);
    std::vector<cv::Mat> answer;
    if (detail::findPass(key, answer)) return answer;
    const std::shared_ptr<NetworkEngine> engine = this->engine();
    if (blob.type() != CV_32F || !blob.isContinuous() || blob.dims != 4)
        throw Error("vision model " + file_.filename().string() +
                    ": the input is not a continuous 4-D float blob");
    const auto start = std::chrono::steady_clock::now();
    answer = engine->forward(blob, outputs);
    detail::recordPass(
        key, answer,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return answer;
}

}  // namespace qv::vision

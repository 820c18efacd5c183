#include "platform/vision/Network.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <opencv2/core/utility.hpp>
#include <system_error>

#include "platform/vision/Error.h"

namespace qv::vision {

namespace {

std::filesystem::path fromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

std::atomic<int> activeScopes{0};

}  // namespace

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

Network::~Network() = default;

std::vector<cv::Mat> Network::forward(const cv::Mat& blob,
                                      const std::vector<std::string>& outputs) {
    std::lock_guard lock(mutex_);
    if (!engine_) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file_, ec))
            throw Error("vision model missing: " + file_.string() +
                        " (run scripts/fetch-models, then build the vision-models target)");
        engine_ = runtime_ == Runtime::opencv ? loadOpenCvNetwork(file_, threads_)
                                              : loadOnnxRuntimeNetwork(file_, threads_);
    }
    if (blob.type() != CV_32F || !blob.isContinuous() || blob.dims != 4)
        throw Error("vision model " + file_.filename().string() +
                    ": the input is not a continuous 4-D float blob");
    return engine_->forward(blob, outputs);
}

}  // namespace qv::vision

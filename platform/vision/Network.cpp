#include "platform/vision/Network.h"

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

}  // namespace

// OpenCV's thread count is process-wide; each pass sets the count that suits
// its network and puts the previous one back.
ScopedThreads::ScopedThreads(int n) {
    if (n <= 0) return;
    previous_ = cv::getNumThreads();
    changed_ = true;
    cv::setNumThreads(n);
}

ScopedThreads::~ScopedThreads() {
    if (changed_) cv::setNumThreads(previous_);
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

std::vector<cv::Mat> Network::forward(const cv::Mat& blob, const std::vector<std::string>& outputs,
                                      int threads) {
    std::lock_guard lock(mutex_);
    if (!net_) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file_, ec))
            throw Error("vision model missing: " + file_.string() +
                        " (run scripts/fetch-models, then build the vision-models target)");
        try {
            cv::dnn::Net net = cv::dnn::readNetFromONNX(file_.string());
            if (net.empty()) throw Error("vision model unreadable: " + file_.string());
            net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
            net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
            net_ = std::move(net);
        } catch (const cv::Exception& e) {
            throw Error("vision model unreadable: " + file_.string() + ": " + e.what());
        }
    }
    ScopedThreads count(threads);
    try {
        net_->setInput(blob);
        std::vector<cv::Mat> result;
        net_->forward(result, outputs);
        // The net reuses its output memory on the next pass.
        for (auto& m : result) m = m.clone();
        return result;
    } catch (const cv::Exception& e) {
        throw Error("vision model failed: " + file_.filename().string() + ": " + e.what());
    }
}

}  // namespace qv::vision

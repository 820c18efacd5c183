#pragma once

#include <filesystem>
#include <mutex>
#include <opencv2/dnn.hpp>
#include <optional>
#include <string>

namespace qv::vision {

// Where the converted models are: $QUORVEL_MODELS_DIR when set, otherwise the
// per-user cache the build converts into,
// ${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}/models/onnx.
std::filesystem::path defaultModelsDirectory();

// Sets OpenCV's process-wide thread count for a scope and puts the previous
// count back. n <= 0 changes nothing.
class ScopedThreads {
public:
    explicit ScopedThreads(int n);
    ~ScopedThreads();
    ScopedThreads(const ScopedThreads&) = delete;
    ScopedThreads& operator=(const ScopedThreads&) = delete;

private:
    int previous_ = 0;
    bool changed_ = false;
};

// One ONNX network, loaded on first use and then kept. Forward passes are
// serialised: an OpenCV net is not re-entrant. A missing or unreadable file
// throws Error on every use (it is looked for again each time, so a model
// converted later is picked up).
class Network {
public:
    explicit Network(std::filesystem::path file) : file_(std::move(file)) {}

    // Runs the net on one NCHW blob and returns the named outputs, in order.
    // threads: OpenCV's thread count for this pass (restored afterwards); 0
    // leaves the count as it is, for passes that run side by side under one
    // ScopedThreads.
    std::vector<cv::Mat> forward(const cv::Mat& blob, const std::vector<std::string>& outputs,
                                 int threads);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::mutex mutex_;
    std::optional<cv::dnn::Net> net_;
};

}  // namespace qv::vision

/*
 * Runs one ONNX model through OpenCV's dnn module behind the NetworkEngine interface.
 * loadOpenCvNetwork parses the file, pins the net to OpenCV's own CPU backend and wraps it; each
 * forward then sets the input, runs to the named outputs and hands back copies. The net holds its
 * input and buffers between calls, so passes on one engine must not overlap; Network's mutex sees
 * to that.
 */
#include <opencv2/dnn.hpp>

#include "platform/vision/Error.h"
#include "platform/vision/Network.h"

namespace qv::vision {

namespace {

class OpenCvNetwork final : public NetworkEngine {
public:
    OpenCvNetwork(cv::dnn::Net net, std::string name, int threads)
        : net_(std::move(net)), name_(std::move(name)), threads_(threads) {}

    std::vector<cv::Mat> forward(const cv::Mat& blob,
                                 const std::vector<std::string>& outputs) override {
        // OpenCV's pool is process-wide: passes side by side share the one
        // their caller sized.
        ScopedThreads count(ScopedThreads::active() ? 0 : threads_);
        try {
            net_.setInput(blob);
            std::vector<cv::Mat> result;
            net_.forward(result, outputs);
            // The net reuses its output memory on the next pass.
            for (auto& m : result) m = m.clone();
            return result;
        } catch (const cv::Exception& e) {
            // OpenCV's exceptions are turned into Error here, with the model's file name, so
            // callers need not know which runtime ran.
            throw Error("vision model failed: " + name_ + ": " + e.what());
        }
    }

private:
    cv::dnn::Net net_;
    std::string name_;
    int threads_;
};

}  // namespace

std::unique_ptr<NetworkEngine> loadOpenCvNetwork(const std::filesystem::path& file, int threads) {
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(file.string());
        if (net.empty()) throw Error("vision model unreadable: " + file.string());
        net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        return std::make_unique<OpenCvNetwork>(std::move(net), file.filename().string(), threads);
    } catch (const cv::Exception& e) {
        throw Error("vision model unreadable: " + file.string() + ": " + e.what());
    }
}

}  // namespace qv::vision

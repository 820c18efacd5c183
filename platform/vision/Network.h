#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::vision {

// Where the converted models are: $QUORVEL_MODELS_DIR when set, otherwise the
// per-user cache the build converts into,
// ${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}/models/onnx.
std::filesystem::path defaultModelsDirectory();

// What runs the networks: onnxruntime, or OpenCV's dnn module as a second,
// independent runtime (slower; kept to check the converted models against).
enum class Runtime { onnxruntime, opencv };

const char* runtimeName(Runtime runtime);
// The runtime $QUORVEL_VISION_RUNTIME names ("onnxruntime", also when unset or
// empty, or "opencv"); nothing for any other name.
std::optional<Runtime> defaultRuntime();

// Sets OpenCV's process-wide thread count for a scope and puts the previous
// count back. n <= 0 changes nothing. While one is in effect, OpenCV passes
// run in its pool instead of setting their own count, so passes can run side
// by side in one pool.
class ScopedThreads {
public:
    explicit ScopedThreads(int n);
    ~ScopedThreads();
    ScopedThreads(const ScopedThreads&) = delete;
    ScopedThreads& operator=(const ScopedThreads&) = delete;

    // Whether some ScopedThreads has set the count.
    static bool active();

private:
    int previous_ = 0;
    bool changed_ = false;
};

// One loaded network of one runtime; Network owns one and serialises its calls.
class NetworkEngine {
public:
    virtual ~NetworkEngine() = default;
    virtual std::vector<cv::Mat> forward(const cv::Mat& blob,
                                         const std::vector<std::string>& outputs) = 0;
};

// One ONNX network, loaded on first use and kept until the sessions are
// released (PassCache.h); Networks of one file share one session on
// onnxruntime. Forward passes of one Network are serialised; within an
// analysis a pass on an input already seen gives the kept answer. A missing or
// unreadable file, or a missing runtime library, throws Error on every use
// (it is looked for again each time, so a model converted later is picked
// up).
class Network {
public:
    // threads: the network's intra-op threads on onnxruntime; on OpenCV, the
    // count its passes set unless a ScopedThreads is in effect.
    Network(std::filesystem::path file, Runtime runtime, int threads);
    ~Network();

    // Runs the net on one continuous NCHW float blob and returns the named
    // outputs, in order, shaped as the graph declares them (rank 1 as 1 x n).
    std::vector<cv::Mat> forward(const cv::Mat& blob, const std::vector<std::string>& outputs);

    const std::filesystem::path& file() const { return file_; }
    Runtime runtime() const { return runtime_; }

private:
    std::string engineKey() const;
    std::shared_ptr<NetworkEngine> engine();

    std::filesystem::path file_;
    Runtime runtime_;
    int threads_;
    std::mutex mutex_;
};

// The loaders behind Network; each throws Error when the file or the runtime
// can't be loaded.
std::unique_ptr<NetworkEngine> loadOnnxRuntimeNetwork(const std::filesystem::path& file,
                                                      int threads);
std::unique_ptr<NetworkEngine> loadOpenCvNetwork(const std::filesystem::path& file, int threads);

// The graph-optimised copy of a model file that the build saves beside it (in
// "optimised/" of its folder, by tools/model-optimise after the conversion)
// with only the optimisations that hold on any CPU of the architecture;
// onnxruntime sessions load it instead of the model while it is current: made
// from the model file as it is now (size and time of change) by the loaded
// onnxruntime.
std::filesystem::path optimisedModelFile(const std::filesystem::path& model);
bool optimisedModelCurrent(const std::filesystem::path& model);
// Saves the optimised copy unless it is current; whether it saved one. Throws
// Error when the model or the runtime can't be loaded or the copy can't be
// written.
bool saveOptimisedModel(const std::filesystem::path& model);

// Checks that the onnxruntime library at `library` loads and serves the API
// the vision layer was compiled against; throws Error naming the fetch script
// when it doesn't. Empty: the build's library, which then serves the process.
void requireOnnxRuntime(const std::filesystem::path& library = {});

}  // namespace qv::vision

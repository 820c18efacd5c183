#include "platform/vision/Network.h"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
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

std::optional<int> quotaCores(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view quotaText = line.substr(0, space);
    std::string_view periodText = line.substr(space + 1);
    while (!periodText.empty() && (periodText.back() == '\n' || periodText.back() == ' '))
        periodText.remove_suffix(1);
    long long quota = 0, period = 0;
    auto read = [](std::string_view text, long long& into) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), into);
        return ec == std::errc() && end == text.data() + text.size() && into > 0;
    };
    if (quotaText == "max" || !read(quotaText, quota) || !read(periodText, period))
        return std::nullopt;
    return int(std::max(1LL, (quota + period - 1) / period));
}

int usableCores() {
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // The unified hierarchy's group of this process ("0::/path"), and each
    // group above it: the tightest quota holds.
    std::ifstream groups("/proc/self/cgroup");
    std::string entry;
    while (std::getline(groups, entry)) {
        if (!entry.starts_with("0::")) continue;
        std::filesystem::path group = entry.substr(3);
        for (;;) {
            std::ifstream max(std::filesystem::path("/sys/fs/cgroup") / group.relative_path() /
                              "cpu.max");
            std::string line;
            if (max && std::getline(max, line))
                if (const auto q = quotaCores(line)) cores = std::min(cores, *q);
            if (group == group.root_path() || group.empty()) break;
            group = group.parent_path();
        }
    }
    return cores;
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

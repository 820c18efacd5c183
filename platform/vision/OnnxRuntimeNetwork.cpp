// The networks on onnxruntime. The library is loaded when the first network
// is, through its C API (the C++ API's headers with manual initialisation),
// so a program that never runs a network never needs it.
#include <dlfcn.h>
#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/vision/Error.h"
#include "platform/vision/Network.h"

namespace qv::vision {

namespace {

constexpr const char* kFetch = " (run scripts/fetch-models)";

// Loads the library and asks it for the API version of the headers.
const OrtApi* loadApi(const std::filesystem::path& library) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw Error("onnxruntime missing or unloadable: " + std::string(dlerror()) + kFetch);
    // Kept loaded for the life of the process, as its sessions are.
    using GetApiBase = const OrtApiBase* (*)();
    const auto getBase = reinterpret_cast<GetApiBase>(dlsym(handle, "OrtGetApiBase"));
    const OrtApiBase* base = getBase ? getBase() : nullptr;
    if (!base) throw Error("onnxruntime unusable: " + library.string() + " has no API" + kFetch);
    const OrtApi* api = base->GetApi(ORT_API_VERSION);
    if (!api)
        throw Error("onnxruntime " + std::string(base->GetVersionString()) + " at " +
                    library.string() + " does not serve API version " +
                    std::to_string(ORT_API_VERSION) + kFetch);
    return api;
}

std::mutex runtimeMutex;
const OrtApi* runtimeApi = nullptr;

// The process's environment, made once the API is known, with the one pool
// of threads every session runs in, sized to the cores the process may use
// (at most 8). Never destroyed: sessions of static objects may outlive any
// static here.
Ort::Env& environment() {
    std::lock_guard lock(runtimeMutex);
    static Ort::Env* env = nullptr;
    if (!runtimeApi) {
        runtimeApi = loadApi(QUORVEL_ONNXRUNTIME_LIBRARY);
        Ort::InitApi(runtimeApi);
    }
    if (!env) {
        try {
            Ort::ThreadingOptions threads;
            threads.SetGlobalIntraOpNumThreads(std::clamp(usableCores(), 1, 8));
            threads.SetGlobalInterOpNumThreads(1);
            // Networks run side by side: idle pool threads sleep rather than
            // take the cores the others work on.
            threads.SetGlobalSpinControl(0);
            env = new Ort::Env(threads, ORT_LOGGING_LEVEL_WARNING, "quorvel");
        } catch (const Ort::Exception& e) {
            throw Error(std::string("onnxruntime unusable: ") + e.what());
        }
    }
    return *env;
}

cv::Mat toMat(const Ort::Value& value) {
    const auto info = value.GetTensorTypeAndShapeInfo();
    if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
        throw Error("an output is not a float tensor");
    const std::vector<int64_t> shape = info.GetShape();
    std::vector<int> dims(shape.begin(), shape.end());
    if (dims.empty()) dims = {1};
    if (dims.size() == 1) dims.insert(dims.begin(), 1);
    cv::Mat m(int(dims.size()), dims.data(), CV_32F);
    std::memcpy(m.data, value.GetTensorData<float>(), m.total() * sizeof(float));
    return m;
}

class OnnxRuntimeNetwork final : public NetworkEngine {
public:
    OnnxRuntimeNetwork(Ort::Session session, std::string name)
        : session_(std::move(session)), name_(std::move(name)) {
        Ort::AllocatorWithDefaultOptions allocator;
        input_ = session_.GetInputNameAllocated(0, allocator).get();
    }

    std::vector<cv::Mat> forward(const cv::Mat& blob,
                                 const std::vector<std::string>& outputs) override {
        try {
            const std::vector<int64_t> shape(blob.size.p, blob.size.p + blob.dims);
            // The blob is only read.
            Ort::Value input =
                Ort::Value::CreateTensor<float>(memory_, const_cast<float*>(blob.ptr<float>()),
                                                blob.total(), shape.data(), shape.size());
            std::vector<const char*> names;
            for (const std::string& o : outputs) names.push_back(o.c_str());
            const char* inputName = input_.c_str();
            std::vector<Ort::Value> values = session_.Run(Ort::RunOptions{nullptr}, &inputName,
                                                          &input, 1, names.data(), names.size());
            std::vector<cv::Mat> result;
            for (const Ort::Value& v : values) result.push_back(toMat(v));
            return result;
        } catch (const Ort::Exception& e) {
            throw Error("vision model failed: " + name_ + ": " + e.what());
        } catch (const Error& e) {
            throw Error("vision model failed: " + name_ + ": " + e.what());
        }
    }

private:
    Ort::Session session_;
    std::string name_, input_;
    Ort::MemoryInfo memory_ = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
};

}  // namespace

void requireOnnxRuntime(const std::filesystem::path& library) {
    if (library.empty())
        environment();
    else
        loadApi(library);
}

std::unique_ptr<NetworkEngine> loadOnnxRuntimeNetwork(const std::filesystem::path& file,
                                                      int /*threads: the process's pool*/) {
    Ort::Env& env = environment();
    try {
        Ort::SessionOptions options;
        options.DisablePerSessionThreads();
        options.SetExecutionMode(ORT_SEQUENTIAL);
        options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
        Ort::Session session(env, file.c_str(), options);
        return std::make_unique<OnnxRuntimeNetwork>(std::move(session), file.filename().string());
    } catch (const Ort::Exception& e) {
        throw Error("vision model unreadable: " + file.string() + ": " + e.what());
    }
}

}  // namespace qv::vision

// The networks on onnxruntime. The library is loaded when the first network
// is, through its C API (the C++ API's headers with manual initialisation),
// so a program that never runs a network never needs it.
#include <dlfcn.h>
#include <onnxruntime_cxx_api.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "platform/cores/Cores.h"
#include "platform/vision/Error.h"
#include "platform/vision/Network.h"

namespace qv::vision {

namespace {

constexpr const char* kFetch = " (run scripts/fetch-models)";

// Loads the library and asks it for the API version of the headers; `version`,
// when given, gets the library's own version.
const OrtApi* loadApi(const std::filesystem::path& library, std::string* version = nullptr) {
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
    if (version) *version = base->GetVersionString();
    return api;
}

std::mutex runtimeMutex;
const OrtApi* runtimeApi = nullptr;
std::string runtimeVersion;

// The process's environment, made once the API is known, with the one pool
// of threads every session runs in, sized to the cores the process may use
// (at most 8). Never destroyed: sessions of static objects may outlive any
// static here.
Ort::Env& environment() {
    std::lock_guard lock(runtimeMutex);
    static Ort::Env* env = nullptr;
    if (!runtimeApi) {
        runtimeApi = loadApi(QUORVEL_ONNXRUNTIME_LIBRARY, &runtimeVersion);
        Ort::InitApi(runtimeApi);
    }
    if (!env) {
        try {
            Ort::ThreadingOptions threads;
            threads.SetGlobalIntraOpNumThreads(std::clamp(cores::usableCores(), 1, 8));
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

// What an optimised copy was made from: the model file as it is now (its size
// and time of change) and the runtime that made it. Empty when the model
// can't be read.
std::string optimisedKey(const std::filesystem::path& model) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(model, ec);
    if (ec) return {};
    const auto changed = std::filesystem::last_write_time(model, ec);
    if (ec) return {};
    std::ostringstream key;
    key << model.filename().string() << ' ' << size << ' '
        << changed.time_since_epoch().count() << " onnxruntime " << runtimeVersion
        << " extended";
    return key.str();
}

std::filesystem::path keyFile(const std::filesystem::path& model) {
    std::filesystem::path key = optimisedModelFile(model);
    key += ".key";
    return key;
}

std::string readKey(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Written under a temporary name and renamed, so a reader never sees half a file.
void writeKey(const std::filesystem::path& file, const std::string& key) {
    std::filesystem::path tmp = file;
    tmp += "." + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << key << '\n';
        if (!out.flush()) throw Error("can't write " + tmp.string());
    }
    std::filesystem::rename(tmp, file);
}

Ort::Session openSession(Ort::Env& env, const std::filesystem::path& file) {
    Ort::SessionOptions options;
    options.DisablePerSessionThreads();
    options.SetExecutionMode(ORT_SEQUENTIAL);
    options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
    return Ort::Session(env, file.c_str(), options);
}

}  // namespace

std::filesystem::path optimisedModelFile(const std::filesystem::path& model) {
    return model.parent_path() / "optimised" / model.filename();
}

bool optimisedModelCurrent(const std::filesystem::path& model) {
    environment();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(optimisedModelFile(model), ec)) return false;
    const std::string key = optimisedKey(model);
    return !key.empty() && readKey(keyFile(model)) == key;
}

bool saveOptimisedModel(const std::filesystem::path& model) {
    if (optimisedModelCurrent(model)) return false;
    Ort::Env& env = environment();
    const std::string key = optimisedKey(model);
    if (key.empty()) throw Error("vision model missing: " + model.string());
    const std::filesystem::path target = optimisedModelFile(model);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) throw Error("can't make " + target.parent_path().string() + ": " + ec.message());
    // The runtime picks the saved format by the extension: keep ".onnx".
    const std::filesystem::path tmp =
        target.parent_path() /
        ("." + target.stem().string() + "." + std::to_string(getpid()) + ".onnx");
    try {
        Ort::SessionOptions options;
        options.DisablePerSessionThreads();
        // Only the optimisations that hold on any CPU of the architecture;
        // the layout ones, tied to this CPU's vector width, are left to
        // each load.
        options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_EXTENDED);
        options.SetOptimizedModelFilePath(tmp.c_str());
        Ort::Session session(env, model.c_str(), options);
    } catch (const Ort::Exception& e) {
        std::filesystem::remove(tmp, ec);
        throw Error("vision model unreadable: " + model.string() + ": " + e.what());
    }
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw Error("can't write " + target.string());
    }
    writeKey(keyFile(model), key);
    return true;
}

void requireOnnxRuntime(const std::filesystem::path& library) {
    if (library.empty())
        environment();
    else
        loadApi(library);
}

std::unique_ptr<NetworkEngine> loadOnnxRuntimeNetwork(const std::filesystem::path& file,
                                                      int /*threads: the process's pool*/) {
    Ort::Env& env = environment();
    // The optimised copy loads faster and holds less while it loads; a stale
    // or unreadable one is passed over for the model itself.
    if (optimisedModelCurrent(file)) {
        try {
            return std::make_unique<OnnxRuntimeNetwork>(openSession(env, optimisedModelFile(file)),
                                                        file.filename().string());
        } catch (const Ort::Exception&) {
        }
    }
    try {
        return std::make_unique<OnnxRuntimeNetwork>(openSession(env, file),
                                                    file.filename().string());
    } catch (const Ort::Exception& e) {
        throw Error("vision model unreadable: " + file.string() + ": " + e.what());
    }
}

}  // namespace qv::vision

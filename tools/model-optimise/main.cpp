// Saves the graph-optimised copy of every converted model that lacks a
// current one (platform/vision's optimisedModelFile), so the application's
// sessions skip those optimisations at each load. Run by the build after the
// conversions; a copy that is current costs a stat and a small read. Without
// onnxruntime or models it says so and succeeds: the application then loads
// the models themselves.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/vision/Error.h"
#include "platform/vision/Network.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : qv::vision::defaultModelsDirectory();
    std::vector<fs::path> models;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".onnx")
            models.push_back(entry.path());
    std::sort(models.begin(), models.end());
    if (models.empty()) {
        std::printf("model-optimise: no models in %s\n", dir.c_str());
        return 0;
    }
    try {
        qv::vision::requireOnnxRuntime();
    } catch (const qv::vision::Error& e) {
        std::printf("model-optimise: %s\n", e.what());
        return 0;
    }
    int failed = 0;
    for (const fs::path& model : models) {
        try {
            if (qv::vision::saveOptimisedModel(model))
                std::printf("model-optimise: %s\n", model.filename().c_str());
        } catch (const qv::vision::Error& e) {
            std::fprintf(stderr, "model-optimise: %s\n", e.what());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

/*
 * Exercises the model-backed vision service with no working model file, so what it pins down is
 * validation, defaults and failure. Settings come from ModelSettings or from environment
 * variables. Errors surface at two points: a bad segmentation size throws from the constructor,
 * while a missing or broken model, or an unknown runtime name, throws from perform. Tests that
 * change the environment go through Env, which has to outlive the calls that read the variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/vision/ModelService.h"

namespace qv::vision {
namespace {

// Every byte is 200, alpha included. The buffer length has to follow the two sizes if they change:
// 64 * 48 * 4 = 12288.
gfx::Image photo() {
    return *gfx::Image::fromRGBA(std::vector<uint8_t>(64 * 48 * 4, 200), 64, 48);
}

// Sets environment variables for one test and puts the old values back.
class Env {
public:
    void set(const char* name, const char* value) {
        // Only the first call for a name saves anything, so a name set to /opt/models and then
        // cleared still gets back the value it had before the test.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // nullopt records a variable that was not set, as distinct from one set to an empty
            // string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Env() {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(SegmentationSize, OnlyMultiplesOf64) {
    for (int ok : {64, 512, 640, 768, 1024, 2048}) {
        EXPECT_TRUE(isValidSegmentationSize(ok)) << ok;
        ModelSettings s;
        s.segmentationSize = ok;
        EXPECT_NO_THROW(ModelService{s}) << ok;
    }
    // 0 and 4096 are multiples of 64 and still refused, so the range counts as well as the step.
    for (int bad : {0, -64, 32, 600, 700, 769, 4096}) {
        EXPECT_FALSE(isValidSegmentationSize(bad)) << bad;
        ModelSettings s;
        s.segmentationSize = bad;
        EXPECT_THROW(ModelService{s}, Error) << bad;
    }
}

// Each element asks for one thing, so one failure can't hide another. The order matters: index 1
// is picked below as the classification request.
std::vector<Requests> eachImageRequest() {
    std::vector<Requests> all(4);
    all[0].foregroundInstanceMask.emplace();
    all[1].classification.emplace();
    all[2].objectnessSaliency.emplace();
    all[3].attentionSaliency.emplace();
    return all;
}

TEST(ModelService, AMissingModelFailsTheRequestInsteadOfAnsweringEmpty) {
    for (Runtime runtime : {Runtime::onnxruntime, Runtime::opencv}) {
        SCOPED_TRACE(runtimeName(runtime));
        ModelSettings s;
        s.directory = std::filesystem::path(::testing::TempDir()) / "no-models-here";
        s.runtime = runtime;
        ModelService service(s);
        for (const Requests& r : eachImageRequest()) {
            try {
                service.perform(r, photo());
                ADD_FAILURE() << "a request succeeded without its model";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
            }
        }
        // Nothing asked, nothing loaded, no lists.
        const Results none = service.perform({}, photo());
        EXPECT_FALSE(none.foregroundInstanceMask || none.classification ||
                     none.objectnessSaliency || none.attentionSaliency);
    }
}

TEST(ModelService, AnUnreadableModelFailsTheRequestOnEitherRuntime) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "unreadable-models";
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a service opens it.
    std::ofstream(dir / "centernet.onnx") << "not a model";
    for (Runtime runtime : {Runtime::onnxruntime, Runtime::opencv}) {
        SCOPED_TRACE(runtimeName(runtime));
        ModelSettings s;
        s.directory = dir;
        s.runtime = runtime;
        ModelService service(s);
        try {
            service.perform(eachImageRequest()[1], photo());
            ADD_FAILURE() << "classified with a broken model";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("unreadable"), std::string::npos) << e.what();
        }
    }
}

TEST(VisionRuntime, NamedByTheEnvironmentAndUnknownNamesFailEveryRequest) {
    struct Case {
        const char* value;
        std::optional<Runtime> runtime;
    };
    // Unset and empty both select onnxruntime. Case counts, so OpenCV is as unknown as tensorflow
    // and gives nullopt.
    const Case cases[] = {
        {nullptr, Runtime::onnxruntime},
        {"", Runtime::onnxruntime},
        {"onnxruntime", Runtime::onnxruntime},
        {"opencv", Runtime::opencv},
        {"OpenCV", std::nullopt},
        {"tensorflow", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        Env env;
        env.set("QUORVEL_VISION_RUNTIME", c.value);
        EXPECT_EQ(defaultRuntime(), c.runtime);
        if (c.runtime) continue;
        // No silent fallback to a runtime nobody asked for.
        ModelService service;
        for (const Requests& r : eachImageRequest())
            EXPECT_THROW(service.perform(r, photo()), Error);
    }
}

TEST(VisionRuntime, AMissingLibraryFailsNamingTheFetchScript) {
    try {
        requireOnnxRuntime(std::filesystem::path(::testing::TempDir()) / "libonnxruntime.so.1");
        FAIL() << "loaded a library that is not there";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("scripts/fetch-models"), std::string::npos)
            << e.what();
    }
}

TEST(ModelsDirectory, SettingThenCacheThenHome) {
    Env env;
    env.set("QUORVEL_MODELS_DIR", "/opt/models");
    env.set("QUORVEL_CACHE", "/var/cache/q");
    // Both variables are set here, so this shows which one wins. Each later step clears the winner
    // to reveal the next source, and the suffix changes: QUORVEL_CACHE gets models/onnx,
    // XDG_CACHE_HOME gets quorvel/models/onnx.
    EXPECT_EQ(defaultModelsDirectory(), std::filesystem::path("/opt/models"));
    env.set("QUORVEL_MODELS_DIR", nullptr);
    EXPECT_EQ(defaultModelsDirectory(), std::filesystem::path("/var/cache/q/models/onnx"));
    env.set("QUORVEL_CACHE", nullptr);
    env.set("XDG_CACHE_HOME", "/xdg");
    EXPECT_EQ(defaultModelsDirectory(), std::filesystem::path("/xdg/quorvel/models/onnx"));
    env.set("XDG_CACHE_HOME", nullptr);
    env.set("HOME", "/home/u");
    EXPECT_EQ(defaultModelsDirectory(),
              std::filesystem::path("/home/u/.cache/quorvel/models/onnx"));
}

}  // namespace
}  // namespace qv::vision

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/vision/ModelService.h"

namespace qv::vision {
namespace {

gfx::Image photo() {
    return *gfx::Image::fromRGBA(std::vector<uint8_t>(64 * 48 * 4, 200), 64, 48);
}

// Sets environment variables for one test and puts the old values back.
class Env {
public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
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
    for (int bad : {0, -64, 32, 600, 700, 769, 4096}) {
        EXPECT_FALSE(isValidSegmentationSize(bad)) << bad;
        ModelSettings s;
        s.segmentationSize = bad;
        EXPECT_THROW(ModelService{s}, Error) << bad;
    }
}

TEST(ModelService, AMissingModelFailsTheRequestInsteadOfAnsweringEmpty) {
    ModelSettings s;
    s.directory = std::filesystem::path(::testing::TempDir()) / "no-models-here";
    ModelService service(s);
    for (int kind = 0; kind < 4; ++kind) {
        Requests r;
        if (kind == 0) r.foregroundInstanceMask.emplace();
        if (kind == 1) r.classification.emplace();
        if (kind == 2) r.objectnessSaliency.emplace();
        if (kind == 3) r.attentionSaliency.emplace();
        try {
            service.perform(r, photo());
            ADD_FAILURE() << "request " << kind << " succeeded without its model";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
        }
    }
    // Nothing asked, nothing loaded, no lists.
    const Results none = service.perform({}, photo());
    EXPECT_FALSE(none.foregroundInstanceMask || none.classification || none.objectnessSaliency ||
                 none.attentionSaliency);
}

TEST(ModelsDirectory, SettingThenCacheThenHome) {
    Env env;
    env.set("QUORVEL_MODELS_DIR", "/opt/models");
    env.set("QUORVEL_CACHE", "/var/cache/q");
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

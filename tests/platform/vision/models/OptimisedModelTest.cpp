// The graph-optimised copies of the models: saved once, loaded while
// current, and never the cause of a failed load.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <opencv2/core.hpp>

#include "platform/vision/Network.h"

namespace qv::vision {
namespace {

namespace fs = std::filesystem;

// The input shape in input() and the output names in run() belong to this model. Another file here
// would need those changed as well.
const char* const kModel = "palm_detection_lite.onnx";

// A folder of its own (sessions are kept per file) holding a copy of the model.
fs::path modelCopy(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("optimised-" + name);
    // A copy left by an earlier run would already count as current, and the first check of the
    // saving test would fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(defaultModelsDirectory() / kModel, dir / kModel);
    return dir / kModel;
}

// The values are random and differ from call to call. A test must make one blob and pass it to
// both runs it compares.
cv::Mat input() {
    const int shape[] = {1, 3, 192, 192};
    cv::Mat blob(4, shape, CV_32F);
    cv::randu(blob, 0.0f, 1.0f);
    return blob;
}

// Builds a network from the file at this path. As sessions are kept per file, a test has to
// prepare or spoil the files before its first run on that path.
std::vector<cv::Mat> run(const fs::path& model, const cv::Mat& blob) {
    Network net(model, Runtime::onnxruntime, 2);
    return net.forward(blob, {"Identity", "Identity_1"});
}

void expectSameAnswer(const std::vector<cv::Mat>& got, const std::vector<cv::Mat>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].total(), want[i].total());
        // The largest difference may be a thousandth of the largest value in the reference.
        // Optimising a graph can change rounding, so exact equality would be too strict.
        EXPECT_LE(cv::norm(got[i], want[i], cv::NORM_INF), 1e-3 * cv::norm(want[i], cv::NORM_INF));
    }
}

TEST(OptimisedModel, SavedOnceAndAnsweringAsTheModel) {
    const fs::path model = modelCopy("saved");
    // The order matters: not current before saving, current after it, and a second save that
    // reports false because there was nothing to do.
    EXPECT_FALSE(optimisedModelCurrent(model));
    EXPECT_TRUE(saveOptimisedModel(model));
    EXPECT_TRUE(fs::is_regular_file(optimisedModelFile(model)));
    EXPECT_TRUE(optimisedModelCurrent(model));
    EXPECT_FALSE(saveOptimisedModel(model));  // current: left as it is

    const cv::Mat blob = input();
    // No optimised copy is ever saved in this folder, so its answer is that of the model itself.
    const auto plain = run(modelCopy("plain"), blob);
    expectSameAnswer(run(model, blob), plain);
}

TEST(OptimisedModel, AStaleOrBrokenCopyIsPassedOver) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& model)> spoil;
        bool current;
    } cases[] = {
        {"model changed since",
         [](const fs::path& m) {
             // Moves the time of the model, not of the copy, so the key saved earlier no longer
             // fits.
             fs::last_write_time(m, fs::last_write_time(m) + std::chrono::seconds(5));
         },
         false},
        {"key missing", [](const fs::path& m) { fs::remove(optimisedModelFile(m) += ".key"); },
         false},
        {"copy missing", [](const fs::path& m) { fs::remove(optimisedModelFile(m)); }, false},
        // A key that matches but a copy the runtime can't read.
        {"copy unreadable",
         [](const fs::path& m) { std::ofstream(optimisedModelFile(m), std::ios::trunc) << "x"; },
         true},
    };
    const cv::Mat blob = input();
    const auto plain = run(modelCopy("reference"), blob);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = c.name;
        // The case names have spaces, and each serves as a folder name too. A folder for each case
        // keeps one case's session from answering for another.
        std::replace(folder.begin(), folder.end(), ' ', '-');
        const fs::path model = modelCopy(folder);
        ASSERT_TRUE(saveOptimisedModel(model));
        c.spoil(model);
        // Being current depends on the key and on the copy's presence, not on its content, so the
        // unreadable copy still counts as current.
        EXPECT_EQ(optimisedModelCurrent(model), c.current);
        // Runs while the copy is still spoiled. The load must fall back to the model and give the
        // reference answer.
        expectSameAnswer(run(model, blob), plain);
        // The unreadable copy counted as current above, so no new save is expected for it.
        if (!c.current) {
            EXPECT_TRUE(saveOptimisedModel(model));  // made again
            EXPECT_TRUE(optimisedModelCurrent(model));
        }
    }
}

}  // namespace
}  // namespace qv::vision

// Every converted model on both runtimes: onnxruntime and OpenCV's dnn module
// share no code, so their agreement on a real photo checks what each
// converter wrote (and that both runtimes read it the same way).
#include <gtest/gtest.h>

#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

#include "platform/vision/Frame.h"
#include "platform/vision/Network.h"
#include "tests/platform/vision/VisionTestSupport.h"

namespace qv::vision {
namespace {

struct ModelCase {
    const char* file;
    int width, height;
    float lo, hi;  // the input range the network was trained on
    std::vector<std::string> outputs;
    // The largest difference allowed, relative to an output's magnitude.
    double tolerance = 1e-4;
};

// Every output of every file the converters write, at the sizes the vision
// layer runs them (the segmenter at its default, not its declared export size).
// clang-format off
const ModelCase kModels[] = {
    {"isnet.onnx", 768, 768, -0.5f, 0.5f, {"output"}},
    {"centernet.onnx", 512, 512, 0, 255, {"tower_0/keypoints", "tower_0/wh"}},
    {"face_detection_short_range.onnx", 128, 128, -1, 1, {"regressors", "classificators"}},
    {"face_detection_full_range.onnx", 192, 192, -1, 1,
     {"reshaped_regressor_face_4", "reshaped_classifier_face_4"}},
    {"palm_detection_full.onnx", 192, 192, 0, 1, {"Identity", "Identity_1"}},
    {"palm_detection_lite.onnx", 192, 192, 0, 1, {"Identity", "Identity_1"}},
    {"hand_landmark_full.onnx", 224, 224, 0, 1,
     {"Identity", "Identity_1", "Identity_2", "Identity_3"}},
    {"hand_landmark_lite.onnx", 224, 224, 0, 1,
     {"Identity", "Identity_1", "Identity_2", "Identity_3"}},
    {"selfie_segmentation.onnx", 256, 256, 0, 1, {"activation_10"}},
    {"selfie_segmentation_landscape.onnx", 256, 144, 0, 1, {"segment_back"}},
    // Its silhouette logits reach 1650 through long cancelling sums; on the
    // photo each runtime is 8e-5 of that off a float64 evaluation of the
    // source graph, in opposite directions.
    {"pose_landmark_full.onnx", 256, 256, 0, 1,
     {"Identity", "Identity_1", "Identity_2", "Identity_3", "Identity_4"}, 2e-4},
    {"pose_landmark_lite.onnx", 256, 256, 0, 1,
     {"Identity", "Identity_1", "Identity_2", "Identity_3", "Identity_4"}},
    {"object_detection_ssd_mobilenetv2_oidv4_fp16.onnx", 300, 300, -1, 1,
     {"raw_outputs/box_encodings", "raw_outputs/class_predictions"}},
};
// clang-format on

TEST(RuntimeAgreement, EveryConvertedModelGivesTheSameOutputsOnBothRuntimes) {
    const Frame frame = makeFrame(fixtures::testPhoto("python3-skimage/astronaut.png"));
    for (const ModelCase& m : kModels) {
        SCOPED_TRACE(m.file);
        const cv::Mat3b input = resized(frame.rgb, m.width, m.height);
        const double scale = (m.hi - m.lo) / 255.0;
        const cv::Mat blob = cv::dnn::blobFromImage(input, scale, cv::Size(),
                                                    cv::Scalar::all(-m.lo / scale), false, false);
        const auto path = defaultModelsDirectory() / m.file;
        const std::vector<cv::Mat> ort =
            Network(path, Runtime::onnxruntime, 4).forward(blob, m.outputs);
        const std::vector<cv::Mat> ocv = Network(path, Runtime::opencv, 4).forward(blob, m.outputs);
        ASSERT_EQ(ort.size(), m.outputs.size());
        ASSERT_EQ(ocv.size(), m.outputs.size());
        for (size_t i = 0; i < m.outputs.size(); ++i) {
            SCOPED_TRACE(m.outputs[i]);
            ASSERT_EQ(ort[i].size, ocv[i].size);
            const double magnitude = std::max(cv::norm(ocv[i], cv::NORM_INF), 1e-3);
            const double error = cv::norm(ort[i], ocv[i], cv::NORM_INF);
            EXPECT_LE(error, m.tolerance * magnitude)
                << "largest difference " << error << " against " << magnitude;
        }
    }
}

}  // namespace
}  // namespace qv::vision

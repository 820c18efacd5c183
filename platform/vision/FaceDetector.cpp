/*
 * Finds faces by letterboxing the whole image into the network's square, decoding the outputs
 * against fixed anchors and mapping the merged boxes back to image pixels.
 */
#include "platform/vision/FaceDetector.h"

#include <array>
#include <opencv2/dnn.hpp>

namespace qv::vision {

const std::vector<Anchor>& faceAnchors() {
    static const std::vector<Anchor> anchors = [] {
        // A stride of 4 on the 192-pixel input gives 48 x 48 = 2304 cells, matching the output
        // rows.
        constexpr std::array<int, 1> strides{4};
        return ssdAnchors(kFaceInput, strides, 1);
    }();
    return anchors;
}

std::vector<Face> decodeFaces(const cv::Mat& regressors, const cv::Mat& logits,
                              const Letterbox& input, float threshold) {
    std::vector<Face> faces;
    for (const SsdDetection& d : weightedSuppression(
             decodeSsd(regressors, logits, faceAnchors(), 6, kFaceInput, threshold), 0.3f)) {
        // Intersecting with the letterboxed region cuts off what reaches into the padding or past
        // the image; a box with nothing left is dropped.
        const cv::Rect2f box = input.toImage(d.box) & cv::Rect2f(input.region);
        if (box.width > 0 && box.height > 0) faces.push_back({d.score, box});
    }
    return faces;
}

std::vector<Face> detectFaces(Network& net, const cv::Mat3b& rgb) {
    const Letterbox input = letterbox(rgb, cv::Rect(0, 0, rgb.cols, rgb.rows), kFaceInput);
    // The detector reads RGB scaled to -1...1.
    const cv::Mat blob = cv::dnn::blobFromImage(input.input, 1.0 / 127.5, cv::Size(),
                                                cv::Scalar(127.5, 127.5, 127.5), false, false);
    auto out = net.forward(blob, {"reshaped_regressor_face_4", "reshaped_classifier_face_4"});
    return decodeFaces(out[0], out[1], input);
}

}  // namespace qv::vision

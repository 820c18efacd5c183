/*
 * Makes a square map of foreground confidence from an RGB image in one network pass: the side is
 * checked before any work, the image stretched and normalised, and the output copied out and
 * cleaned only once its shape is confirmed.
 */
#include "platform/vision/Segmenter.h"

#include <cstring>
#include <opencv2/dnn.hpp>
#include <string>

#include "platform/vision/Error.h"
#include "platform/vision/Frame.h"

namespace qv::vision {

bool isValidSegmentationSize(int size) {
    // Both bounds and the step must hold: 768 = 12 x 64 passes, 800 and 0 do not.
    return size >= 64 && size <= 2048 && size % 64 == 0;
}

cv::Mat1f foregroundConfidence(Network& net, const cv::Mat3b& rgb, int size) {
    if (!isValidSegmentationSize(size))
        throw Error("segmentation size " + std::to_string(size) +
                    " is not a multiple of 64 between 64 and 2048");
    // The network expects RGB as (x - 128) / 256.
    const cv::Mat3b input = resized(rgb, size, size);
    const cv::Mat blob = cv::dnn::blobFromImage(input, 1.0 / 256, cv::Size(),
                                                cv::Scalar(128, 128, 128), false, false);
    cv::Mat out = net.forward(blob, {"output"})[0];
    if (out.dims != 4 || out.size[0] != 1 || out.size[1] != 1 || out.size[2] != size ||
        out.size[3] != size)
        throw Error("segmenter: unexpected output shape");
    cv::Mat1f alpha(size, size);
    std::memcpy(alpha.data, out.ptr<float>(), sizeof(float) * size_t(size) * size);
    // NaNs go first, as the comparisons in the clamps below need not remove them.
    cv::patchNaNs(alpha, 0);
    cv::min(alpha, 1.0f, alpha);
    cv::max(alpha, 0.0f, alpha);
    return alpha;
}

}  // namespace qv::vision

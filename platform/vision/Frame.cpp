/*
 * Turns an image into the RGB and alpha planes the detectors work on, shrinking it first if it is
 * too large and then flattening transparency onto white.
 */
#include "platform/vision/Frame.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/vision/Error.h"

namespace qv::vision {

Frame makeFrame(const gfx::Image& image, int maxSide) {
    const int W = int(image.width()), H = int(image.height());
    if (W <= 0 || H <= 0 || !image.constBits()) throw Error("vision: the image has no pixels");
    // Wraps the image's own memory without copying. The cast only satisfies the cv::Mat
    // constructor; the pixels are just read.
    const cv::Mat src(H, W, CV_8UC4, const_cast<uint8_t*>(image.constBits()),
                      size_t(image.bytesPerRow()));
    const double scale = std::min(1.0, double(maxSide) / std::max(W, H));
    cv::Mat4b work;
    if (scale < 1.0) {
        // At least one pixel survives: 4000 x 1 at a limit of 1024 would otherwise round to a
        // height of 0.
        const int w = std::max(1, int(std::lround(W * scale)));
        const int h = std::max(1, int(std::lround(H * scale)));
        cv::resize(src, work, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    } else {
        work = src;
    }
    Frame f;
    f.width = W;
    f.height = H;
    cv::cvtColor(work, f.rgb, cv::COLOR_RGBA2RGB);
    cv::extractChannel(work, f.alpha, 3);
    double minAlpha = 255;
    cv::minMaxLoc(f.alpha, &minAlpha);
    f.hasTransparency = minAlpha < 255;
    if (f.hasTransparency) {
        // Cut-outs are flattened onto white, like product shots: the detector
        // scores objects on white higher than on black. Premultiplied colour
        // over white is c + (255 - alpha).
        cv::Mat3b inverse;
        // With premultiplied colour 100 and alpha 128, the result is 100 + 127 = 227.
        cv::cvtColor(255 - f.alpha, inverse, cv::COLOR_GRAY2RGB);
        f.rgb += inverse;
    }
    return f;
}

cv::Mat3b resized(const cv::Mat3b& rgb, int w, int h) {
    cv::Mat3b out;
    // If either side grows, both are interpolated linearly.
    const bool shrinking = w <= rgb.cols && h <= rgb.rows;
    cv::resize(rgb, out, cv::Size(w, h), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

}  // namespace qv::vision

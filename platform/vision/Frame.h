#pragma once

#include <opencv2/core.hpp>

#include "platform/graphics/Image.h"

namespace qv::vision {

// The image as the networks see it: RGB with any transparency flattened onto
// white, at a working size whose long side is at most `maxSide`, plus the
// alpha at the same size for measurements that ignore transparent pixels.
struct Frame {
    int width = 0, height = 0;  // the image handed in
    cv::Mat3b rgb;
    cv::Mat1b alpha;
    bool hasTransparency = false;  // some pixel is not opaque
};

Frame makeFrame(const gfx::Image& image, int maxSide = 1024);

// A copy of rgb resized to exactly w x h, area-averaged when shrinking.
cv::Mat3b resized(const cv::Mat3b& rgb, int w, int h);

}  // namespace qv::vision

#pragma once

#include <opencv2/core.hpp>

#include "platform/graphics/Image.h"

namespace qv::demo {

// Images are handled as OpenCV matrices of sRGB-encoded floats 0...1 in RGB order, three or
// four channels (premultiplied when four).
cv::Mat toMat(const gfx::Image& image);  // CV_32FC4, premultiplied
gfx::Image toImage(const cv::Mat& rgb);  // from CV_32FC3 or CV_32FC4 (opaque)

// Fractal value noise in 0...1: octaves of random grids, each twice as fine and half as strong,
// smoothly enlarged to size.
cv::Mat fractalNoise(cv::Size size, int baseCells, int octaves, cv::RNG& rng);

// Gaussian blur with sigma in pixels (nothing for sigma < 0.3).
cv::Mat blurred(const cv::Mat& m, double sigma);

}  // namespace qv::demo

/*
 * Converts pictures between the graphics image type and OpenCV float matrices, and supplies the
 * noise and blur that the painted textures and the rendered photo are built from. Bytes 0...255
 * become floats 0...1 on the way in and are scaled back on the way out. Channels stay in RGB order
 * throughout, so red and blue are not swapped.
 */
#include "tools/demo-photos/Canvas.h"

#include <opencv2/imgproc.hpp>
#include <vector>

namespace qv::demo {

cv::Mat toMat(const gfx::Image& image) {
    std::vector<std::uint8_t> bytes = image.rgbaBytes();
    // The matrix only borrows the vector's memory; convertTo writes into f's own buffer, which is
    // why the result outlives bytes.
    cv::Mat m(int(image.height()), int(image.width()), CV_8UC4, bytes.data());
    cv::Mat f;
    m.convertTo(f, CV_32FC4, 1.0 / 255);
    return f;
}

gfx::Image toImage(const cv::Mat& rgb) {
    cv::Mat rgba;
    if (rgb.channels() == 3) {
        cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
        std::vector<cv::Mat> planes;
        cv::split(rgba, planes);
        planes[3] = cv::Mat::ones(rgba.size(), CV_32F);
        cv::merge(planes, rgba);
    } else {
        rgba = rgb;
    }
    cv::Mat bytes;
    rgba.convertTo(bytes, CV_8UC4, 255.0);
    const std::span<const std::uint8_t> span(bytes.data, bytes.total() * 4);
    return *gfx::Image::fromRGBA(span, bytes.cols, bytes.rows);
}

cv::Mat fractalNoise(cv::Size size, int baseCells, int octaves, cv::RNG& rng) {
    cv::Mat sum = cv::Mat::zeros(size, CV_32F);
    double weight = 1, total = 0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        // Rows follow the aspect: 6 cells at 600 x 400 give a 6 x 4 grid. Two is the minimum each
        // way.
        const int cw = std::max(2, cells), ch = std::max(2, cells * size.height / size.width);
        cv::Mat grid(ch, cw, CV_32F);
        rng.fill(grid, cv::RNG::UNIFORM, 0.0, 1.0);
        cv::Mat up;
        cv::resize(grid, up, size, 0, 0, cv::INTER_CUBIC);
        sum += up * weight;
        total += weight;
        weight *= 0.5;
        cells *= 2;
    }
    sum /= total;
    // Cubic enlargement overshoots a little; keep the range.
    cv::min(cv::max(sum, 0.0), 1.0, sum);
    return sum;
}

cv::Mat blurred(const cv::Mat& m, double sigma) {
    if (sigma < 0.3) return m.clone();
    cv::Mat out;
    cv::GaussianBlur(m, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REFLECT);
    return out;
}

}  // namespace qv::demo

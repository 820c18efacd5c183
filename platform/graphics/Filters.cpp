/*
 * Each filter views an image's bytes as an OpenCV matrix without copying, writes its result to a
 * separate matrix, and has that copied into a new image carrying the source's description. All
 * work is on premultiplied colour, so the filters must keep each colour at or below its alpha.
 */
#include "platform/graphics/Filters.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace qv::gfx {

namespace {

// The matrix borrows the image's memory: it must not be written to or outlive the image.
cv::Mat pixels(const Image& image) {
    return cv::Mat(int(image.height()), int(image.width()), CV_8UC4,
                   const_cast<uint8_t*>(image.constBits()), size_t(image.bytesPerRow()));
}

// Takes ownership of an RGBA8 premultiplied matrix as an image described like `source`.
std::optional<Image> imageOf(const cv::Mat& rgba, const Image& source) {
    QImage out(rgba.cols, rgba.rows, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) return std::nullopt;
    for (int y = 0; y < rgba.rows; ++y)
        std::copy_n(rgba.ptr<uint8_t>(y), 4 * size_t(rgba.cols), out.scanLine(y));
    const auto image = Image::fromQImage(out);
    if (!image) return std::nullopt;
    return image->describedAs(source);
}

}  // namespace

std::optional<Image> lanczosScaled(const Image& image, int64_t width, int64_t height) {
    // The upper limit of 1048576 a side also keeps the doubled target sizes below within int.
    if (width <= 0 || height <= 0 || width > 1 << 20 || height > 1 << 20) return std::nullopt;
    cv::Mat source = pixels(image);
    const cv::Size target{int(width), int(height)};
    // Each axis is decided alone. Going from 1000 x 150 to 100 x 100, the halfway size is 200 x
    // 150: only the width is averaged first.
    const cv::Size halfway(std::min<int>(source.cols, 2 * target.width),
                           std::min<int>(source.rows, 2 * target.height));
    if (halfway != source.size()) {
        cv::Mat reduced;
        cv::resize(source, reduced, halfway, 0, 0, cv::INTER_AREA);
        source = reduced;
    }
    cv::Mat scaled;
    cv::resize(source, scaled, target, 0, 0, cv::INTER_LANCZOS4);
    for (int y = 0; y < scaled.rows; ++y) {
        uint8_t* p = scaled.ptr<uint8_t>(y);
        for (int x = 0; x < scaled.cols; ++x, p += 4) {
            // Lanczos weights can be negative and the channels are filtered separately, so a
            // colour can overshoot its alpha.
            p[0] = std::min(p[0], p[3]);
            p[1] = std::min(p[1], p[3]);
            p[2] = std::min(p[2], p[3]);
        }
    }
    return imageOf(scaled, image);
}

Image gaussianBlurred(const Image& image, double sigma) {
    // Written as a negation so that NaN also returns the image unchanged.
    if (!(sigma > 0) || !std::isfinite(sigma)) return image;
    cv::Mat blurred;
    cv::GaussianBlur(pixels(image), blurred, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    return imageOf(blurred, image).value_or(image);
}

Image saturated(const Image& image, double factor) {
    if (!std::isfinite(factor) || factor == 1) return image;
    cv::Mat rgba;
    pixels(image).convertTo(rgba, CV_32FC4);
    cv::Mat out(rgba.size(), CV_8UC4);
    const auto f = float(factor);
    for (int y = 0; y < rgba.rows; ++y) {
        const auto* p = rgba.ptr<cv::Vec4f>(y);
        auto* q = out.ptr<cv::Vec4b>(y);
        for (int x = 0; x < rgba.cols; ++x) {
            const cv::Vec4f c = p[x];
            // Premultiplied colour scales with alpha, so the grey is taken the same way.
            const float grey = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
            // With factor 2, the opaque colour (200, 100, 100) has grey 121.25; red reaches 278.75
            // and is cut to 255, while green and blue fall to 78.75 and round to 79.
            for (int k = 0; k < 3; ++k)
                q[x][k] = cv::saturate_cast<uint8_t>(
                    std::clamp(grey + f * (c[k] - grey), 0.0f, c[3]));
            q[x][3] = uint8_t(c[3]);
        }
    }
    return imageOf(out, image).value_or(image);
}

}  // namespace qv::gfx

/*
 * Turns a label mask with per-pixel confidence into float masks and cut-out images at the source
 * image's size. Construction checks sizes, bounds the confidences and records which labels occur;
 * the methods here only read that state. scaled() is the shared step: it validates the chosen
 * labels, zeroes other pixels and resizes. scaledMask() copies its output into a pixel buffer,
 * while maskedImage() multiplies the source's RGBA bytes by it and may crop.
 */
#include "platform/vision/InstanceMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/vision/Error.h"

namespace qv::vision {

namespace {

// The sign tests come before the casts, because a negative size cast to size_t would become a huge
// number.
gfx::PixelBuffer labelBuffer(const std::vector<uint8_t>& labels, int width, int height) {
    if (width <= 0 || height <= 0 || labels.size() != size_t(width) * size_t(height))
        throw Error("instance mask: " + std::to_string(labels.size()) + " labels for " +
                    std::to_string(width) + " x " + std::to_string(height) + " pixels");
    auto buffer = gfx::PixelBuffer::allocate(gfx::PixelFormat::oneComponent8, width, height);
    if (!buffer) throw Error("instance mask: no memory");
    std::memcpy(buffer->mutableBaseAddress(), labels.data(), labels.size());
    return *buffer;
}

}  // namespace

// mask_ is built from labels_, since the parameter has already been moved from. That relies on
// labels_ being declared before mask_ in the class: members initialise in declaration order,
// whatever the order written here.
InstanceMaskObservation::InstanceMaskObservation(std::vector<uint8_t> labels, int width, int height,
                                                 std::vector<float> softness, gfx::Image source)
    : labels_(std::move(labels)),
      width_(width),
      height_(height),
      softness_(std::move(softness)),
      source_(std::move(source)),
      mask_(labelBuffer(labels_, width, height)) {
    if (softness_.empty()) {
        softness_.assign(labels_.size(), 1.0f);
    } else if (softness_.size() != labels_.size()) {
        throw Error("instance mask: softness and labels differ in size");
    }
    // NaN must be caught first, as std::clamp would let it through. Infinity also becomes 0, not
    // 1.
    for (float& s : softness_) s = std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f;
    for (uint8_t l : labels_)
        if (l) all_.insert(l);
}

std::vector<float> InstanceMaskObservation::scaled(const IndexSet& instances) const {
    if (instances.empty()) throw Error("instance mask: no instances chosen");
    // One flag per possible byte label. The all_ check below keeps the index within 1...255 and
    // refuses 0, so background is never chosen.
    bool chosen[256] = {};
    for (int i : instances) {
        if (!all_.count(i)) throw Error("instance mask: no instance " + std::to_string(i));
        chosen[i] = true;
    }
    cv::Mat1f low(height_, width_);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* l = labels_.data() + size_t(y) * width_;
        const float* s = softness_.data() + size_t(y) * width_;
        float* out = low[y];
        // Choosing happens before resizing because labels can't be interpolated: halfway between 1
        // and 3 would read as instance 2.
        for (int x = 0; x < width_; ++x) out[x] = chosen[l[x]] ? s[x] : 0.0f;
    }
    const int W = int(source_.width()), H = int(source_.height());
    std::vector<float> full(size_t(W) * size_t(H));
    // dst wraps full's memory, and cv::resize writes into it because size and type already match.
    cv::Mat1f dst(H, W, full.data());
    cv::resize(low, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
    // Bilinear weights keep values in [0, 1]; rounding may not.
    cv::min(dst, 1.0f, dst);
    cv::max(dst, 0.0f, dst);
    return full;
}

gfx::PixelBuffer InstanceMaskObservation::scaledMask(const IndexSet& instances) const {
    std::vector<float> values = scaled(instances);
    auto buffer = gfx::PixelBuffer::allocate(gfx::PixelFormat::oneComponent32Float, source_.width(),
                                             source_.height());
    if (!buffer) throw Error("scaled mask: no memory");
    std::memcpy(buffer->mutableBaseAddress(), values.data(), values.size() * sizeof(float));
    return *buffer;
}

gfx::Image InstanceMaskObservation::maskedImage(const IndexSet& instances,
                                                bool croppedToInstancesExtent) const {
    const std::vector<float> mask = scaled(instances);
    const int W = int(source_.width()), H = int(source_.height());
    std::vector<uint8_t> alpha(mask.size());
    int minX = W, minY = H, maxX = -1, maxY = -1;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + x;
            // 0.5 becomes lround(127.5) = 128; anything under about 0.002 becomes 0 and doesn't
            // widen the box.
            alpha[i] = uint8_t(std::lround(mask[i] * 255.0f));
            if (alpha[i] && source_.constBits()[y * source_.bytesPerRow() + 4 * x + 3]) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    // Tested before the bounds are reset, so an uncropped request also throws when nothing is
    // visible.
    if (maxX < 0) throw Error("masked image: the chosen instances cover no visible pixel");
    if (!croppedToInstancesExtent) minX = 0, minY = 0, maxX = W - 1, maxY = H - 1;
    const int w = maxX - minX + 1, h = maxY - minY + 1;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = source_.constBits() + (y + minY) * source_.bytesPerRow() + 4 * minX;
        const uint8_t* a = alpha.data() + size_t(y + minY) * W + minX;
        uint8_t* dst = out.data() + size_t(y) * w * 4;
        // Adding 127 rounds to the nearest: 200 at mask 128 gives 25727 / 255 = 100, and mask 255
        // leaves 200 unchanged.
        for (int x = 0; x < w; ++x, src += 4, dst += 4) {
            // Premultiplied in, premultiplied out: every channel scales by the mask.
            for (int c = 0; c < 4; ++c) dst[c] = uint8_t((src[c] * a[x] + 127) / 255);
        }
    }
    auto image = gfx::Image::fromRGBA(out, w, h);
    if (!image) throw Error("masked image: the image can't be made");
    return *image;
}

}  // namespace qv::vision

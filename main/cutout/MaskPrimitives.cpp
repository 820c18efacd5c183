/*
 * Provides the low-level mask operations: sampling a pixel buffer into bytes, labelling the
 * connected regions of a mask, and finding the holes it encloses. The functions share no state,
 * and sizes are checked before anything is allocated or indexed. Holes are found by labelling the
 * inverted mask and then cancelling the regions that reach the border.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "main/cutout/SubjectLifter.h"

namespace qv {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// width * height when both are positive and the product is a usable length.
std::optional<size_t> area(int64_t width, int64_t height) {
    // Dividing the limit tests the product without computing it, since signed overflow would be
    // undefined.
    if (width <= 0 || height <= 0 || width > kMax / height) return std::nullopt;
    const int64_t n = width * height;
    // The cap is counted in int64_t because components() stores one such label per pixel; a byte
    // buffer of that length then fits too.
    if (uint64_t(n) > std::numeric_limits<size_t>::max() / sizeof(int64_t)) return std::nullopt;
    return size_t(n);
}

}  // namespace

std::optional<BufferBytes> SubjectLifter::bytes(const gfx::PixelBuffer& buffer,
                                                std::optional<int64_t> width,
                                                std::optional<int64_t> height) {
    const int64_t w = buffer.width();
    const int64_t h = buffer.height();
    const int64_t stride = buffer.bytesPerRow();
    const int64_t outW = width.value_or(w);
    const int64_t outH = height.value_or(h);
    const auto* base = static_cast<const uint8_t*>(buffer.baseAddress());
    const int64_t component = gfx::PixelBuffer::componentSize(buffer.pixelFormat());
    if (!base || component == 0 || w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return std::nullopt;
    // Rows must hold the packed width, and the index products below must fit.
    if (w > kMax / component || stride < w * component) return std::nullopt;
    // These bounds cover h * i, w * j and the offset of the last row, which are multiplied
    // unchecked in the loops.
    if (h > kMax / outH || w > kMax / outW || (h - 1) > kMax / stride) return std::nullopt;
    const auto count = area(outW, outH);
    if (!count) return std::nullopt;

    BufferBytes out{std::vector<uint8_t>(*count), outW, outH};
    const bool isFloat = buffer.pixelFormat() == uint32_t(gfx::PixelFormat::oneComponent32Float);
    uint8_t* dst = out.values.data();
    for (int64_t i = 0; i < outH; ++i) {
        // Integer scaling keeps the source row below h because i stays below outH. Reducing 4 rows
        // to 2 reads rows 0 and 2; enlarging 2 to 4 reads 0, 0, 1, 1.
        const uint8_t* row = base + (h * i / outH) * stride;
        for (int64_t j = 0; j < outW; ++j) {
            const int64_t column = w * j / outW;
            if (isFloat) {
                float x;
                // Copying the bytes avoids a misaligned float read, as the stride need not be a
                // multiple of 4.
                std::memcpy(&x, row + 4 * column, sizeof x);
                *dst++ = !(x >= 0.0f) ? 0 : uint8_t(std::min(x, 1.0f) * 255.0f);
            } else {
                *dst++ = row[column];
            }
        }
    }
    return out;
}

// Labels count up from 0 in the order the scan meets each component, and index `sizes`; pixels
// outside the mask keep -1.
Labelling SubjectLifter::components(const std::vector<bool>& mask, int64_t width, int64_t height) {
    const auto count = area(width, height);
    if (!count || mask.size() != *count) return {};
    Labelling result{std::vector<int64_t>(*count, -1), {}};
    std::vector<int64_t>& labels = result.labels;
    std::vector<int64_t> stack;
    for (int64_t start = 0; start < int64_t(*count); ++start) {
        if (!mask[size_t(start)] || labels[size_t(start)] != -1) continue;
        const int64_t label = int64_t(result.sizes.size());
        int64_t size = 0;
        labels[size_t(start)] = label;
        stack.push_back(start);
        // Depth-first with an explicit stack: a mask of a million pixels is
        // one linear pass whatever its shape.
        while (!stack.empty()) {
            const int64_t p = stack.back();
            stack.pop_back();
            ++size;
            const int64_t x = p % width;
            const int64_t y = p / width;
            // Pixels are labelled when pushed, not when popped, so none enters the stack twice and
            // `size` stays exact. `exists` is tested first, which keeps an out-of-range q from
            // being used as an index.
            auto visit = [&](bool exists, int64_t q) {
                if (exists && mask[size_t(q)] && labels[size_t(q)] == -1) {
                    labels[size_t(q)] = label;
                    stack.push_back(q);
                }
            };
            // The column tests stop a step from wrapping into the neighbouring row, where p - 1 is
            // still a valid index.
            visit(x > 0, p - 1);
            visit(x + 1 < width, p + 1);
            visit(y > 0, p - width);
            visit(y + 1 < height, p + width);
        }
        result.sizes.push_back(size);
    }
    return result;
}

Labelling SubjectLifter::holes(const std::vector<bool>& mask, int64_t width, int64_t height) {
    std::vector<bool> background(mask.size());
    for (size_t i = 0; i < mask.size(); ++i) background[i] = !mask[i];
    Labelling result = components(background, width, height);
    // An empty labelling also stands for bad dimensions, so the border walk below must not run on
    // it.
    if (result.labels.empty()) return result;
    // Cancelling a region zeroes its size but leaves its labels in place, so callers have to look
    // at `sizes` to tell a hole from open background.
    auto open = [&](int64_t x, int64_t y) {
        const int64_t label = result.labels[size_t(y * width + x)];
        if (label != -1) result.sizes[size_t(label)] = 0;
    };
    for (int64_t x = 0; x < width; ++x) {
        open(x, 0);
        open(x, height - 1);
    }
    for (int64_t y = 0; y < height; ++y) {
        open(0, y);
        open(width - 1, y);
    }
    return result;
}

}  // namespace qv

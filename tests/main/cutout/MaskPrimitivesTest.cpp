/*
 * Tests the low-level steps under the cutout: labelling connected regions, finding enclosed holes,
 * and turning one-channel pixel buffers into bytes. Masks are flat row-major arrays with a
 * separate width and height, and buffers have padded rows, so much of the testing is about staying
 * inside both. Input that does not fit its stated size gives an empty result instead of a read
 * past the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "main/cutout/SubjectLifter.h"

namespace qv {
namespace {

struct Grid {
    std::vector<bool> mask;
    int64_t width = 0, height = 0;
};

// Rows of '#' (in the mask) and '.' (outside).
Grid grid(std::initializer_list<std::string> rows) {
    // The width is taken from the last row, so the rows must be equally long for the mask to match
    // its size.
    Grid g;
    g.height = int64_t(rows.size());
    for (const std::string& row : rows) {
        g.width = int64_t(row.size());
        for (char c : row) g.mask.push_back(c == '#');
    }
    return g;
}

TEST(MaskPrimitivesTest, ComponentsAreFourConnectedInScanOrder) {
    // Labels give the component of each pixel, with -1 outside the mask, and sizes are indexed by
    // label.
    struct Case {
        Grid g;
        std::vector<int64_t> labels, sizes;
    } cases[] = {
        // Touching only at a corner: two components.
        {grid({"#.", ".#"}), {0, -1, -1, 1}, {1, 1}},
        // An L-shaped run is one.
        {grid({"#..", "#..", "###"}), {0, -1, -1, 0, -1, -1, 0, 0, 0}, {5}},
        // Numbered by their first pixel: the right arm starts on row 0, the
        // lone pixel on row 1; a U joins below.
        {grid({"..#.#", "#.#.#", "..###"}),
         {-1, -1, 0, -1, 0, 1, -1, 0, -1, 0, -1, -1, 0, 0, 0},
         {7, 1}},
        {grid({"...", "..."}), {-1, -1, -1, -1, -1, -1}, {}},
    };
    for (const Case& c : cases) {
        const Labelling l = SubjectLifter::components(c.g.mask, c.g.width, c.g.height);
        EXPECT_EQ(l.labels, c.labels);
        EXPECT_EQ(l.sizes, c.sizes);
    }
    const Labelling empty = SubjectLifter::components({}, 0, 0);
    EXPECT_TRUE(empty.labels.empty());
    EXPECT_TRUE(empty.sizes.empty());
    // A mask that does not match its size is never read past its end.
    EXPECT_TRUE(SubjectLifter::components(std::vector<bool>(5, true), 3, 2).labels.empty());
    // -3 x -2 is 6 and equals the mask's length, so comparing the product alone would let this
    // through.
    EXPECT_TRUE(SubjectLifter::components(std::vector<bool>(6, true), -3, -2).labels.empty());
}

// A serpentine path of a million pixels: recursion would overflow the stack.
TEST(MaskPrimitivesTest, LabellingALongWindingComponentNeedsNoRecursion) {
    const int64_t n = 1024;
    std::vector<bool> mask(size_t(n * n), false);
    for (int64_t y = 0; y < n; ++y)
        for (int64_t x = 0; x < n; ++x) {
            // Even rows are full. Each odd row has a single link, alternately at the right and
            // left end, which folds the rows into one path.
            const bool corridor = y % 2 == 0;
            const bool link = (y % 4 == 1 && x == n - 1) || (y % 4 == 3 && x == 0);
            mask[size_t(y * n + x)] = corridor || link;
        }
    const Labelling l = SubjectLifter::components(mask, n, n);
    ASSERT_EQ(l.sizes.size(), 1u);
    // 512 full rows of 1,024 pixels plus 512 single links make 524,800.
    EXPECT_EQ(l.sizes[0], n * n / 2 + n / 2);
}

TEST(MaskPrimitivesTest, HolesAreTheEnclosedBackground) {
    struct Case {
        Grid g;
        // In the second grid the interior is 4 x 3 = 12 pixels; the two in the mask leave a ring
        // of 10. A pixel at the border opens the whole region, as in the U.
        std::vector<int64_t> holeSizes;  // the non-zero sizes, in label order
    } cases[] = {
        {grid({".....", ".###.", ".#.#.", ".###.", "....."}), {1}},
        {grid({"######", "#....#", "#.##.#", "#....#", "######"}), {10}},
        {grid({"#.#", "#.#", "###"}), {}},  // a U open to the border
        {grid({"###", "###"}), {}},
        {grid({"#####", "#.#.#", "#####"}), {1, 1}},
    };
    for (const Case& c : cases) {
        const Labelling l = SubjectLifter::holes(c.g.mask, c.g.width, c.g.height);
        ASSERT_EQ(l.labels.size(), c.g.mask.size());
        std::vector<int64_t> holes;
        // Background that reaches the border still has a label, as the check below requires, but
        // counts no pixels, so zero sizes are skipped.
        for (int64_t s : l.sizes)
            if (s > 0) holes.push_back(s);
        EXPECT_EQ(holes, c.holeSizes);
        for (size_t i = 0; i < l.labels.size(); ++i)
            EXPECT_EQ(l.labels[i] == -1, bool(c.g.mask[i]));
    }
    const Labelling full = SubjectLifter::holes(std::vector<bool>(6, true), 3, 2);
    EXPECT_TRUE(full.sizes.empty());
}

gfx::PixelBuffer floatBuffer(const std::vector<float>& values, int64_t w, int64_t h,
                             int64_t stride) {
    auto buffer = gfx::PixelBuffer::allocate(gfx::PixelFormat::oneComponent32Float, w, h, stride);
    auto* base = static_cast<uint8_t*>(buffer->mutableBaseAddress());
    // Padding holds values that must never show up.
    const float poison = 0.9f;
    for (int64_t y = 0; y < h; ++y) {
        // The stride is in bytes, so it holds stride / 4 floats. The whole row is poisoned first
        // and the real values are then copied over its start, leaving poison only in the padding.
        for (int64_t x = 0; x < stride / 4; ++x) std::memcpy(base + y * stride + 4 * x, &poison, 4);
        std::memcpy(base + y * stride, &values[size_t(y * w)], size_t(4 * w));
    }
    return *buffer;
}

TEST(MaskPrimitivesTest, BytesFromFloatBuffers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The stride of 24 bytes leaves two poisoned floats after each row of four. Values are clamped
    // to 0 to 1 and truncated: 0.5 x 255 = 127.5 gives 127 and 0.999 gives 254. NaN becomes 0 and
    // infinity 255.
    const auto out = SubjectLifter::bytes(
        floatBuffer({1.5f, 0.5f, -0.2f, nan, 1.0f, 0.0f, inf, 0.999f}, 4, 2, 24));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 4);
    EXPECT_EQ(out->height, 2);
    EXPECT_EQ(out->values, (std::vector<uint8_t>{255, 127, 0, 0, 255, 0, 255, 254}));
}

TEST(MaskPrimitivesTest, BytesResampleByNearestNeighbourInsideTheSource) {
    const int64_t n = 512;
    const int64_t stride = 520;  // padded rows
    auto buffer = gfx::PixelBuffer::allocate(gfx::PixelFormat::oneComponent8, n, n, stride);
    auto* base = static_cast<uint8_t*>(buffer->mutableBaseAddress());
    for (int64_t y = 0; y < n; ++y) {
        // The pattern stays below 251, so a 255 in the output could only come from the padding.
        for (int64_t x = 0; x < stride; ++x)
            base[y * stride + x] = x < n ? uint8_t((x + 3 * y) % 251) : 255;
    }
    const auto out = SubjectLifter::bytes(*buffer, 1024, 768);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->values.size(), 1024u * 768u);
    for (int64_t i = 0; i < 768; ++i)
        for (int64_t j = 0; j < 1024; ++j) {
            // Integer division rounds down, so the last row, 512 x 767 / 768, is 511 and never
            // 512. Here the image grows by different factors on the two axes.
            const int64_t sy = n * i / 768, sx = n * j / 1024;
            ASSERT_EQ(out->values[size_t(i * 1024 + j)], uint8_t((sx + 3 * sy) % 251))
                << i << "," << j;
        }
    // Each size can be left out on its own; the missing width then falls back to the buffer's 512.
    const auto own = SubjectLifter::bytes(*buffer, std::nullopt, 3);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->width, n);
    EXPECT_EQ(own->height, 3);
}

TEST(MaskPrimitivesTest, UnusableBuffersGiveNothing) {
    std::vector<uint8_t> memory(64, 1);
    const uint32_t l008 = uint32_t(gfx::PixelFormat::oneComponent8);
    // The rows start from a readable 4 x 4 buffer with a stride of 4 and spoil one thing each. The
    // last asks for a width whose product with 2 no longer fits in 64 signed bits.
    struct Case {
        gfx::PixelBuffer buffer;
        std::optional<int64_t> w, h;
    } cases[] = {
        {gfx::PixelBuffer(l008, 4, 4, 4, nullptr), {}, {}},               // no base address
        {gfx::PixelBuffer(0x42475241, 4, 4, 16, memory.data()), {}, {}},  // 'BGRA'
        {gfx::PixelBuffer(l008, 0, 4, 4, memory.data()), {}, {}},
        {gfx::PixelBuffer(l008, 4, -1, 4, memory.data()), {}, {}},
        {gfx::PixelBuffer(l008, 4, 4, 4, memory.data()), 0, {}},
        {gfx::PixelBuffer(l008, 4, 4, 4, memory.data()), {}, -2},
        {gfx::PixelBuffer(l008, 8, 4, 4, memory.data()), {}, {}},  // rows shorter than the width
        {gfx::PixelBuffer(l008, 4, 4, 4, memory.data()), std::numeric_limits<int64_t>::max(), 2},
    };
    for (const Case& c : cases) EXPECT_FALSE(SubjectLifter::bytes(c.buffer, c.w, c.h));
    // The unspoiled buffer does work, so the refusals above come from the changes and not from the
    // setup.
    EXPECT_TRUE(SubjectLifter::bytes(gfx::PixelBuffer(l008, 4, 4, 4, memory.data())));
}

}  // namespace
}  // namespace qv

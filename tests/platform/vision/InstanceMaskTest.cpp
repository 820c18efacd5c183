/*
 * Builds small label masks by hand and checks how InstanceMaskObservation validates them, exposes
 * them, scales them to the source image and cuts that image out. Most tests share one 4 x 2 mask
 * holding instances 1 and 2, paired with a uniform image whose size is a whole multiple of the
 * mask, so a pixel's mask cell follows by division. The observation is constructed first with
 * labels, optional softness and image; index sets passed to it afterwards choose the instances,
 * and bad input at either stage must throw Error.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/vision/Error.h"
#include "platform/vision/InstanceMask.h"

namespace qv::vision {
namespace {

gfx::Image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
    return *gfx::Image::fromRGBA(px, w, h);
}

// A 4 x 2 mask: instance 1 on the left two columns, instance 2 on the right
// column of the top row.
std::vector<uint8_t> twoInstances() {
    return {1, 1, 0, 2, 1, 1, 0, 0};
}

// Reads one value of a 32-bit float buffer. The row step is bytesPerRow, not 4 * width, because
// rows may be padded, and nothing checks x and y against the buffer's size.
float at(const gfx::PixelBuffer& b, int x, int y) {
    float v;
    std::memcpy(&v, static_cast<const uint8_t*>(b.baseAddress()) + y * b.bytesPerRow() + 4 * x, 4);
    return v;
}

TEST(InstanceMask, RejectsInconsistentSizes) {
    // The last case is the subtle one: -4 times -2 is 8, the label count, so comparing only the
    // product would accept it. Likewise 0 x 0 agrees with zero labels and must still be refused,
    // and 7 softness values do not fit 8 cells.
    struct Case {
        size_t labels;
        int w, h;
        size_t softness;
    } cases[] = {{8, 4, 3, 0}, {8, 0, 2, 0}, {0, 0, 0, 0}, {8, 4, 2, 7}, {8, -4, -2, 0}};
    for (const Case& c : cases) {
        EXPECT_THROW(
            InstanceMaskObservation(std::vector<uint8_t>(c.labels, 1), c.w, c.h,
                                    std::vector<float>(c.softness, 1.0f), solid(8, 4, 0, 0, 0)),
            Error)
            << c.labels << " labels for " << c.w << " x " << c.h;
    }
}

TEST(InstanceMask, ExposesTheLabelBufferAndItsInstances) {
    InstanceMaskObservation obs(twoInstances(), 4, 2, {}, solid(8, 4, 0, 0, 0));
    const gfx::PixelBuffer& m = obs.instanceMask();
    EXPECT_EQ(m.pixelFormat(), uint32_t(gfx::PixelFormat::oneComponent8));
    EXPECT_EQ(m.width(), 4);
    EXPECT_EQ(m.height(), 2);
    const auto* bytes = static_cast<const uint8_t*>(m.baseAddress());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bytes[y * m.bytesPerRow() + x], twoInstances()[size_t(y * 4 + x)]);
    EXPECT_EQ(obs.allInstances(), (IndexSet{1, 2}));
}

TEST(InstanceMask, ScaledMaskIsSoftAndAtTheImageSize) {
    // Softness 0.5 on instance 1, 1 on instance 2; the image is 4x the mask.
    std::vector<float> soft = {0.5f, 0.5f, 0, 1, 0.5f, 0.5f, 0, 0};
    InstanceMaskObservation obs(twoInstances(), 4, 2, soft, solid(16, 8, 10, 20, 30));
    const gfx::PixelBuffer m = obs.scaledMask({1});
    EXPECT_EQ(m.pixelFormat(), uint32_t(gfx::PixelFormat::oneComponent32Float));
    EXPECT_EQ(m.width(), 16);
    EXPECT_EQ(m.height(), 8);
    // The image is 4 pixels per cell, so (2, 4) falls in column 0, row 1. Its neighbouring cells
    // are all 0.5, so interpolation leaves the value exact.
    EXPECT_FLOAT_EQ(at(m, 2, 4), 0.5f);   // inside instance 1
    EXPECT_FLOAT_EQ(at(m, 14, 1), 0.0f);  // instance 2 is not chosen
    EXPECT_FLOAT_EQ(at(m, 10, 6), 0.0f);  // background
    const gfx::PixelBuffer both = obs.scaledMask({1, 2});
    EXPECT_FLOAT_EQ(at(both, 14, 1), 1.0f);
    // Interpolation must not overshoot at the steps between 0, 0.5 and 1.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_GE(at(both, x, y), 0.0f);
            EXPECT_LE(at(both, x, y), 1.0f);
        }
}

TEST(InstanceMask, RefusesSetsItCannotMask) {
    InstanceMaskObservation obs(twoInstances(), 4, 2, {}, solid(8, 4, 0, 0, 0));
    // Value 0 is background, 3 does not occur, and 256 and -1 do not fit a label byte: narrowed to
    // one they would become 0 and 255. The set {1, 256} shows that one good index does not rescue
    // a bad one.
    for (const IndexSet& set :
         {IndexSet{}, IndexSet{3}, IndexSet{0}, IndexSet{1, 256}, IndexSet{-1}}) {
        EXPECT_THROW(obs.scaledMask(set), Error);
        EXPECT_THROW(obs.maskedImage(set, true), Error);
    }
}

TEST(InstanceMask, MaskedImageIsPremultipliedAndCroppedToTheInstances) {
    InstanceMaskObservation obs(twoInstances(), 4, 2, {}, solid(40, 20, 200, 100, 50));
    // Instance 2 covers mask cell (3, 0): image pixels x 30...39, y 0...9,
    // plus the bilinear fringe of the upscale, which reaches at most to the
    // neighbouring cell's centre.
    const gfx::Image cut = obs.maskedImage({2}, true);
    // A cell is 10 pixels wide and the neighbour's centre lies at x = 25, so the crop starts no
    // earlier than 25 and is at most 40 - 25 = 15 wide.
    EXPECT_GE(cut.width(), 10);
    EXPECT_LE(cut.width(), 15);
    EXPECT_GE(cut.height(), 10);
    EXPECT_LE(cut.height(), 15);
    // Deep inside, fully opaque and unchanged; every pixel stays premultiplied.
    const auto centre = cut.pixel(cut.width() - 2, 2);
    EXPECT_EQ(centre, (std::array<uint8_t, 4>{200, 100, 50, 255}));
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            const auto p = cut.pixel(x, y);
            // Red is the largest channel of the source colour, so checking it against alpha is the
            // strictest of the three comparisons.
            EXPECT_LE(p[0], p[3]);
        }
    const gfx::Image whole = obs.maskedImage({2}, false);
    EXPECT_EQ(whole.width(), 40);
    EXPECT_EQ(whole.height(), 20);
    // Pixel (5, 15) lies in cell (0, 1), which belongs to instance 1 and was not chosen.
    EXPECT_EQ(whole.pixel(5, 15)[3], 0);
}

TEST(InstanceMask, MaskedImageOfInvisiblePixelsFails) {
    // The mask does select cells here, but the source alpha is 0 throughout, so no visible pixel
    // is left to crop to.
    InstanceMaskObservation obs(twoInstances(), 4, 2, {}, solid(8, 4, 0, 0, 0, 0));
    EXPECT_THROW(obs.maskedImage({1}, true), Error);
}

}  // namespace
}  // namespace qv::vision

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "main/cutout/SceneSample.h"

namespace qv {
namespace {

using Rgba = std::array<uint8_t, 4>;

// A 96 x 96 image, so drawing it into the sample grid is an exact copy.
gfx::Image grid(const std::function<Rgba(int x, int y)>& pixel) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            auto p = pixel(x, y);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
    }
    return *gfx::Image::fromRGBA(bytes, 96, 96);
}

constexpr Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

TEST(SceneSample, RefusesFlatAndTransparentPhotos) {
    EXPECT_FALSE(SceneSample::make(grid([](int, int) { return Rgba{40, 90, 200, 255}; })));
    EXPECT_FALSE(SceneSample::make(grid([](int x, int) {
        return x == 50 ? Rgba{0, 0, 0, 0} : Rgba{40, 90, 200, 255};
    })));
}

TEST(SceneSample, TopWhiteBottomBlack) {
    auto sample = SceneSample::make(grid([](int, int y) { return y < 48 ? kWhite : kBlack; }));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->accent, 0x000000u);  // equal counts and spreads: the smaller bin wins
    EXPECT_EQ(sample->shade, 0xFFFFFFu);
    EXPECT_EQ(sample->center, sample->accent);
    EXPECT_EQ(sample->appearance.light, 128);
    EXPECT_EQ(sample->appearance.saturation, 0);
    EXPECT_EQ(sample->appearance.balance, 128);
    EXPECT_EQ(sample->appearance.sky, 255);
    EXPECT_FALSE(sample->appearance.detail);
}

TEST(SceneSample, LeftBlackRightWhite) {
    auto sample = SceneSample::make(grid([](int x, int) { return x < 48 ? kBlack : kWhite; }));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->appearance.balance, 192);
    EXPECT_EQ(sample->appearance.sky, 128);
}

TEST(SceneSample, AccentIsTheMoreColourfulBinAndCenterNeedsSaturatedMiddle) {
    // Grey dominates, a red square in the middle ninth is the accent.
    auto sample = SceneSample::make(grid([](int x, int y) {
        bool middle = x >= 40 && x < 56 && y >= 40 && y < 56;
        return middle ? Rgba{220, 30, 30, 255} : Rgba{128, 128, 128, 255};
    }));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->accent, 0xDC1E1Eu);
    EXPECT_EQ(sample->shade, 0x808080u);
    EXPECT_EQ(sample->center, 0xDC1E1Eu);

    // 48 saturated middle pixels are too few for the centre colour.
    auto few = SceneSample::make(grid([](int x, int y) {
        bool middle = y == 40 && x >= 32 && x < 80;
        return middle ? Rgba{30, 200, 60, 255} : Rgba{128, 128, 128, 255};
    }));
    ASSERT_TRUE(few);
    EXPECT_EQ(few->center, few->accent);
}

TEST(SceneSample, SkyPixels) {
    struct Case {
        Rgba top;
        uint8_t sky;
    } cases[] = {
        {{100, 170, 230, 255}, 255},  // blue sky
        {{100, 170, 160, 255}, 0},    // not blue enough, not bright grey
        {{240, 240, 245, 255}, 255},  // cloud
        {{235, 200, 200, 255}, 0},    // chroma 35: not grey
    };
    for (const auto& c : cases) {
        auto sample = SceneSample::make(grid([&](int, int y) { return y < 32 ? c.top : kBlack; }));
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->appearance.sky, c.sky) << int(c.top[0]) << "," << int(c.top[2]);
    }
}

gfx::Image gate(int upperBar, int lowerBar) {
    constexpr Rgba red{220, 20, 20, 255}, green{40, 140, 40, 255};
    return grid([=](int x, int y) {
        bool pillar = (x == 30 || x == 55) && y >= 10 && y < 61;
        bool bar = (y == upperBar || y == lowerBar) && x >= 28 && x < 58;
        return pillar || bar ? red : green;
    });
}

TEST(SceneSample, GateBeams) {
    auto wide = SceneSample::make(gate(12, 20));
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->gateBeams);
    EXPECT_FALSE(wide->redStructure);  // only two rows hold nine red cells

    auto close = SceneSample::make(gate(12, 14));
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->gateBeams);
    EXPECT_FALSE(close->redStructure);
}

}  // namespace
}  // namespace qv

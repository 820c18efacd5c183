#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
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

// A street under a sky: red roof triangles in a row (apexes in row 30, eaves in row 50, each
// `width` wide, `gap` apart), over pale walls.
gfx::Image town(int width, int gap) {
    constexpr Rgba sky{110, 170, 230, 255}, roof{200, 50, 40, 255}, wall{225, 215, 190, 255};
    return grid([=](int x, int y) {
        if (y >= 50) return wall;
        const int step = width + gap, left = x % step, half = width / 2;
        const int depth = y - 30;  // rows under the apex: the roof's half width grows with it
        if (y < 30 || left >= width) return sky;
        return std::abs(left - half) * 20 <= depth * half ? roof : sky;
    });
}

TEST(SceneSample, RedRoofsAreNoGate) {
    struct Case {
        const char* what;
        gfx::Image image;
        bool gateBeams, redStructure;
    } cases[] = {
        {"roofs side by side", town(24, 0), false, false},
        {"roofs apart", town(20, 4), false, false},
        {"wide roofs", town(32, 0), false, false},
        {"a gate still stands", gate(12, 20), true, false},
        {"a thick gate over a path under a sky", grid([](int x, int y) {
             const bool pillar = ((x >= 28 && x < 32) || (x >= 62 && x < 66)) && y >= 14;
             const bool beam = (y >= 14 && y < 18 && x >= 20 && x < 74) ||
                               (y >= 26 && y < 29 && x >= 26 && x < 68);
             if (pillar || beam) return Rgba{210, 40, 30, 255};
             return y < 60 ? Rgba{120, 175, 230, 255} : Rgba{150, 140, 120, 255};
         }),
         true, true},
    };
    for (const Case& c : cases) {
        auto sample = SceneSample::make(c.image);
        ASSERT_TRUE(sample) << c.what;
        EXPECT_EQ(sample->gateBeams, c.gateBeams) << c.what;
        EXPECT_EQ(sample->redStructure, c.redStructure) << c.what;
    }
}

}  // namespace
}  // namespace qv

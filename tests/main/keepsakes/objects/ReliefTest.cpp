#include <gtest/gtest.h>

#include <cmath>

#include "main/keepsakes/objects/Carving.h"

namespace qv {

// The carving keeps its grid transforms to itself; the tests reach them through this friend.
struct CarvingInternals {
    static void smooth(Carving::Field& f, const Carving::CellMask& m, int w, int h) {
        Carving::smooth(f, m, w, h);
    }
    static Carving::Field distanceToEdge(const Carving::CellMask& m, int w, int h) {
        return Carving::distanceToEdge(m, w, h);
    }
    static Carving::Field coveringRadius(const Carving::Field& d, const Carving::CellMask& m, int w,
                                         int h) {
        return Carving::coveringRadius(d, m, w, h);
    }
    static std::optional<gfx::Image> bleed(const gfx::Image& image, int reach) {
        return Carving::bleed(image, reach);
    }
};

namespace {

using I = CarvingInternals;

// A padded mask from rows of '#' (in) and '.' (out).
Carving::CellMask maskOf(const std::vector<std::string>& rows) {
    Carving::CellMask mask;
    for (const auto& row : rows) {
        for (char c : row) mask.push_back(c == '#');
    }
    return mask;
}

TEST(ReliefTest, SmoothKeepsAConstantFieldAndTheCellsOutside) {
    auto mask = maskOf({"......", ".##...", ".####.", "..#.#.", "......"});
    Carving::Field field(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) field[i] = mask[i] ? 2.5f : float(i);
    auto before = field;
    I::smooth(field, mask, 6, 5);
    EXPECT_EQ(field, before);

    // A grid two rows high has no interior: unchanged.
    Carving::Field flat{1, 2, 3, 4, 5, 6};
    I::smooth(flat, Carving::CellMask(6, true), 3, 2);
    EXPECT_EQ(flat, (Carving::Field{1, 2, 3, 4, 5, 6}));
}

TEST(ReliefTest, SmoothReadsOnlyTheOldValues) {
    auto mask = maskOf({".....", ".###.", "....."});
    Carving::Field field{0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    I::smooth(field, mask, 5, 3);
    EXPECT_FLOAT_EQ(field[6], 1.5f);
    EXPECT_FLOAT_EQ(field[7], 1.0f);
    EXPECT_FLOAT_EQ(field[8], 0.0f);  // a scan that saw its own results would give 0.5
}

TEST(ReliefTest, DistanceOfASmallSquareAfterSmoothing) {
    auto mask = maskOf({".....", ".###.", ".###.", ".###.", "....."});
    auto d = I::distanceToEdge(mask, 5, 5);
    // Before smoothing: 0.5 on the ring and 1.5 at the centre.
    EXPECT_NEAR(d[6], 0.674, 1e-3);   // corner
    EXPECT_NEAR(d[7], 0.685, 1e-3);   // edge middle
    EXPECT_NEAR(d[12], 0.698, 1e-3);  // centre
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[24], 0.0f);
}

TEST(ReliefTest, ThinLineIsHalfACellDeepAndCoversOnlyItself) {
    auto mask = maskOf({".......", ".#####.", "......."});
    auto d = I::distanceToEdge(mask, 7, 3);
    auto k = I::coveringRadius(d, mask, 7, 3);
    for (int c = 1; c <= 5; ++c) {
        EXPECT_FLOAT_EQ(d[7 + c], 0.5f);
        EXPECT_FLOAT_EQ(k[7 + c], 0.5f);
    }
}

TEST(ReliefTest, CoveringRadiusCarriesTheInscribedDiskToTheRim) {
    // A 9 × 9 square: cells near its rim are covered by the central disk, so their covering
    // radius exceeds their own distance; no cell is ever covered by less than its distance.
    const int n = 11;
    Carving::CellMask mask(n * n, false);
    for (int r = 1; r <= 9; ++r) {
        for (int c = 1; c <= 9; ++c) mask[r * n + c] = true;
    }
    auto d = I::distanceToEdge(mask, n, n);
    auto k = I::coveringRadius(d, mask, n, n);
    for (int i = 0; i < n * n; ++i) EXPECT_GE(k[i], d[i]);
    int rimMiddle = 2 * n + 5;  // one cell in from the top edge
    EXPECT_GT(k[rimMiddle], d[rimMiddle] + 0.5f);
    EXPECT_EQ(k[0], 0.0f);
}

std::vector<uint8_t> uniform(int w, int h, std::array<uint8_t, 4> px) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), px.begin(), px.end());
    return bytes;
}

TEST(ReliefTest, ContoursRaiseFlatColourRegions) {
    const int w = 40, pw = w + 2;
    auto rgba = uniform(w, w, {60, 120, 180, 255});
    auto field = Carving::contours(rgba, w, w, std::nullopt);
    ASSERT_EQ(field.size(), std::size_t(pw * pw));
    EXPECT_NEAR(field[21 * pw + 21], 1.0f, 1e-4);
    EXPECT_NEAR(field[1 * pw + 20], 0.28f, 0.03f);  // outermost subject cells
    EXPECT_EQ(field[0], 0.0f);
    for (float v : field) EXPECT_TRUE(v >= 0 && v <= 1.0001f);

    // The same colour given as the one to ignore leaves nothing raised.
    auto ignored = Carving::contours(rgba, w, w, geo::Vec3f{60 / 255.f, 120 / 255.f, 180 / 255.f});
    for (float v : ignored) EXPECT_EQ(v, 0.0f);
}

TEST(ReliefTest, ContoursDipWhereTheColourChanges) {
    const int w = 40, pw = w + 2;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < w; ++x) {
            std::array<uint8_t, 4> px = x < 20 ? std::array<uint8_t, 4>{220, 30, 30, 255}
                                               : std::array<uint8_t, 4>{30, 30, 220, 255};
            rgba.insert(rgba.end(), px.begin(), px.end());
        }
    }
    auto field = Carving::contours(rgba, w, w, std::nullopt);
    float seam = field[21 * pw + 21];  // padded columns 20 and 21 straddle the change
    EXPECT_LT(seam, 0.4f);
    EXPECT_GT(field[21 * pw + 10], 0.9f);
    EXPECT_GT(field[21 * pw + 31], 0.9f);
    // Premultiplied colour is read as straight colour: a half-transparent subject pixel of the
    // same hue is the same flat colour.
    auto half = uniform(w, w, {110, 15, 15, 128});
    auto halfField = Carving::contours(half, w, w, std::nullopt);
    EXPECT_NEAR(halfField[21 * pw + 21], 1.0f, 1e-4);
}

TEST(ReliefTest, ContoursOfBadBytesAreFlat) {
    auto field = Carving::contours(std::vector<uint8_t>(10), 4, 4, std::nullopt);
    ASSERT_EQ(field.size(), 36u);
    for (float v : field) EXPECT_EQ(v, 0.0f);
}

gfx::Image imageOf(int w, int h, const std::vector<std::pair<int, std::array<uint8_t, 4>>>& px) {
    std::vector<uint8_t> bytes(4 * w * h, 0);
    for (const auto& [i, p] : px) std::copy(p.begin(), p.end(), bytes.begin() + 4 * i);
    return *gfx::Image::fromRGBA(bytes, w, h);
}

TEST(ReliefTest, BleedGrowsEachColourByItsReachAndFillsTheRestWithTheMean) {
    const int w = 21, h = 9;
    auto image = imageOf(w, h,
                         {{4 * w + 4, {255, 0, 0, 255}},
                          {4 * w + 16, {0, 0, 254, 255}},
                          {0, {9, 9, 9, 100}}});  // below the alpha threshold: open
    auto bled = I::bleed(image, 2);
    ASSERT_TRUE(bled.has_value());
    ASSERT_EQ(bled->width(), w);
    ASSERT_EQ(bled->height(), h);
    using Px = std::array<uint8_t, 4>;
    EXPECT_EQ(bled->pixel(2, 2), (Px{255, 0, 0, 255}));
    EXPECT_EQ(bled->pixel(6, 6), (Px{255, 0, 0, 255}));
    EXPECT_EQ(bled->pixel(18, 4), (Px{0, 0, 254, 255}));
    EXPECT_EQ(bled->pixel(7, 4), (Px{127, 0, 127, 255}));  // reach + 1 away: the mean
    EXPECT_EQ(bled->pixel(0, 0), (Px{127, 0, 127, 255}));
    EXPECT_EQ(bled->pixel(10, 4), (Px{127, 0, 127, 255}));
}

TEST(ReliefTest, BleedUnpremultipliesAndAveragesNeighbours) {
    // Two subject pixels side by side; the pixel below both takes their integer mean.
    auto image = imageOf(3, 2, {{0, {100, 0, 0, 128}}, {1, {0, 200, 0, 255}}});
    auto bled = I::bleed(image, 1);
    ASSERT_TRUE(bled.has_value());
    using Px = std::array<uint8_t, 4>;
    EXPECT_EQ(bled->pixel(0, 0), (Px{199, 0, 0, 255}));  // ⌊100·255/128⌋
    EXPECT_EQ(bled->pixel(0, 1), (Px{99, 100, 0, 255}));
    EXPECT_EQ(bled->pixel(2, 1), (Px{0, 200, 0, 255}));
}

TEST(ReliefTest, BleedOfAClearImageGivesNothing) {
    EXPECT_FALSE(I::bleed(imageOf(4, 4, {{5, {10, 10, 10, 127}}}), 3).has_value());
}

}  // namespace
}  // namespace qv

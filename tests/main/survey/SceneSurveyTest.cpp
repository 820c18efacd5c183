/*
 * Checks the survey that reduces a photo to a grid of 96 x 96 cells and answers questions about
 * it. SceneSurvey::make() draws the picture into the grid and marks the cells to avoid, patches()
 * gathers neighbouring cells that pass a colour test, and recognizesExhibit() looks for one fixed
 * arrangement of colours. Most tests paint a picture from a function of x and y at the size of the
 * grid, so each pixel can be followed into its cell.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "main/survey/SceneSurvey.h"
#include "tests/main/keepsakes/charms/Pictures.h"

namespace qv {
namespace {

using testing::picture;
using testing::Rgba;
using Cell = std::pair<int, int>;

// A 96 x 96 picture draws into the grid as an exact copy.
SceneSurvey surveyOf(const std::function<Rgba(int x, int y)>& pixel,
                     std::optional<std::vector<geo::Rect>> avoiding = std::vector<geo::Rect>{}) {
    // An empty list of areas to avoid, the default here, excludes no cell, while a missing list
    // excludes the whole grid.
    return *SceneSurvey::make(picture(96, 96, pixel), charm::Kind::skyline,
                              {{"building", 0.5f}}, avoiding);
}

const auto black = [](int, int) { return Rgba{0, 0, 0, 255}; };

// Cells are stored row by row, so the index 98 is column 2 of row 1.
std::set<Cell> excludedCells(const SceneSurvey& s) {
    std::set<Cell> cells;
    for (int i = 0; i < SceneSurvey::cellCount; ++i) {
        if (s.excluded[i]) cells.insert({i % 96, i / 96});
    }
    return cells;
}

std::set<Cell> block(int x0, int x1, int y0, int y1) {  // inclusive
    std::set<Cell> cells;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) cells.insert({x, y});
    }
    return cells;
}

TEST(SceneSurvey, KeepsWhatTheAnalysisKnows) {
    const auto s = surveyOf(black);
    EXPECT_EQ(s.kind, charm::Kind::skyline);
    EXPECT_EQ(s.scores, (LabelScores{{"building", 0.5f}}));
    EXPECT_DOUBLE_EQ(s.aspectRatio, 1.0);
}

TEST(SceneSurvey, ExcludedCells) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::optional<std::vector<geo::Rect>> avoiding;
        std::set<Cell> excluded;
    };
    // Rectangles are in fractions of the photo. An x of 0.25 with a width of 0.125 covers columns
    // 24 to 35, and the ring of one cell widens that to 23 to 36. At the corner, -0.5 plus 0.52
    // ends at 1.92 cells, so columns 0 and 1 and the ring's column 2 are excluded. A negative size
    // reaches back from the origin: 0.499 to 0.5 is column 47, with its ring 46 to 48. A rectangle
    // with a NaN or an infinity is ignored.
    const std::vector<Case> cases = {
        {"none given", std::nullopt, block(0, 95, 0, 95)},
        {"empty list", std::vector<geo::Rect>{}, {}},
        {"a speck of one cell and its ring", std::vector<geo::Rect>{{{0.5, 0.5}, {0.001, 0.001}}},
         block(47, 49, 47, 49)},
        {"whole cells and a ring", std::vector<geo::Rect>{{{0.25, 0.5}, {0.125, 0.25}}},
         block(23, 36, 47, 72)},
        {"clipped at the corner", std::vector<geo::Rect>{{{-0.5, -0.5}, {0.52, 0.52}}},
         block(0, 2, 0, 2)},
        {"reaching past the far edges", std::vector<geo::Rect>{{{0.99, 0.99}, {5, 5}}},
         block(94, 95, 94, 95)},
        {"outside even with its ring", std::vector<geo::Rect>{{{1.02, 0.2}, {0.1, 0.1}}}, {}},
        {"touching the grid only after growing",
         std::vector<geo::Rect>{{{-0.1, 0.5}, {0.08, 0.1}}},
         {}},
        {"negative size standardised", std::vector<geo::Rect>{{{0.5, 0.5}, {-0.001, -0.001}}},
         block(46, 48, 46, 48)},
        {"not finite", std::vector<geo::Rect>{{{nan, 0.5}, {0.1, 0.1}}, {{0, 0}, {inf, 0.1}}}, {}},
        {"several, in order",
         std::vector<geo::Rect>{{{0, 0}, {0.001, 0.001}}, {{0.5, 0.5}, {0.001, 0.001}}},
         [] {
             auto cells = block(0, 1, 0, 1);
             cells.merge(block(47, 49, 47, 49));
             return cells;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(excludedCells(surveyOf(black, c.avoiding)), c.excluded) << c.what;
    }
}

TEST(SceneSurvey, WideAndTransparentPhotos) {
    // A 2:1 photo is squashed into the square: its left half fills columns 0 to 47.
    const auto wide =
        *SceneSurvey::make(picture(192, 96,
                                   [](int x, int) {
                                       return x < 96 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
                                   }),
                           std::nullopt, {}, std::vector<geo::Rect>{});
    EXPECT_DOUBLE_EQ(wide.aspectRatio, 2.0);
    // Columns 10 and 85 lie far from the edge at column 48, where scaling could mix the two
    // colours.
    EXPECT_EQ(wide(10, 50), (SceneSurvey::Color{255, 0, 0}));
    EXPECT_EQ(wide(85, 50), (SceneSurvey::Color{0, 0, 255}));
    // A kind that isn't given stays unset.
    EXPECT_FALSE(wide.kind);

    // Colour is stored premultiplied: a half-transparent white reads as mid grey.
    QImage white(96, 96, QImage::Format_ARGB32);
    white.fill(QColor(255, 255, 255, 128));
    const auto faint = *SceneSurvey::make(*gfx::Image::fromQImage(white), std::nullopt, {},
                                          std::vector<geo::Rect>{});
    EXPECT_EQ(faint(40, 40), (SceneSurvey::Color{128, 128, 128}));
    // Each cell takes four bytes with the alpha last, so cell (40, 40) has the index 3,880 and its
    // alpha stands at byte 15,523.
    EXPECT_EQ(faint.data[4 * (96 * 40 + 40) + 3], 128);
}

TEST(SceneSurvey, CellOutsideTheGridIsFatal) {
    const auto s = surveyOf(black);
    // Each coordinate has to be checked by itself: column 96 of row 0 would give the index 96,
    // which is a valid cell, the first one of row 1.
    EXPECT_DEATH(s(96, 0), "outside");
    EXPECT_DEATH(s(0, -1), "outside");
}

bool any(int, int, int) {
    return true;
}
bool reddish(int r, int, int) {
    return r > 100;
}

TEST(SceneSurveyPatches, NoneAndAll) {
    // The values stop at 95, so they fit a byte, and each cell's colour tells its place, which
    // makes the sums below predictable.
    const auto s = surveyOf([](int x, int y) { return Rgba{uint8_t(x), uint8_t(y), 7, 255}; });
    EXPECT_TRUE(s.patches([](int, int, int) { return false; }).empty());

    const auto all = s.patches(any);
    ASSERT_EQ(all.size(), 1u);
    // The box is measured in cells, not in fractions of the photo.
    EXPECT_EQ(all[0].box, (geo::Rect{{0, 0}, {96, 96}}));
    EXPECT_EQ(all[0].count, 9216);
    // Column and row sums: 96 · (0 + … + 95) each, blue 7 per cell.
    EXPECT_EQ(all[0].sum, (std::array<int64_t, 3>{96 * 4560, 96 * 4560, 7 * 9216}));
}

TEST(SceneSurveyPatches, LargestFirstAndEqualSizesInScanOrder) {
    // Three red blocks: 2x2 at the bottom left, 3x1 at the top right, 2x2 at the top left.
    const auto s = surveyOf([](int x, int y) {
        const bool red = (x >= 1 && x <= 2 && y >= 80 && y <= 81) ||
                         (x >= 90 && x <= 92 && y == 5) || (x >= 10 && x <= 11 && y >= 6 && y <= 7);
        return red ? Rgba{200, 0, 0, 255} : Rgba{0, 0, 0, 255};
    });
    // The sizes are 4, 4 and 3 cells. The run of three is met first, in row 5, but comes last by
    // size; of the two equal blocks, the one in row 6 is met before the one in row 80.
    const auto patches = s.patches(reddish);
    ASSERT_EQ(patches.size(), 3u);
    // The scan meets the top-right run first, then the top-left block, then the bottom one.
    EXPECT_EQ(patches[0].box, (geo::Rect{{10, 6}, {2, 2}}));
    EXPECT_EQ(patches[1].box, (geo::Rect{{1, 80}, {2, 2}}));
    EXPECT_EQ(patches[2].box, (geo::Rect{{90, 5}, {3, 1}}));
    EXPECT_EQ(patches[2].count, 3);
}

TEST(SceneSurveyPatches, ColourTruncatesAndSamplesLeaveCellsOut) {
    const auto s = surveyOf([](int x, int y) {
        if (y == 0 && x == 0) return Rgba{255, 0, 0, 255};
        if (y == 0 && x == 1) return Rgba{0, 0, 1, 255};
        return Rgba{0, 0, 0, 255};
    });
    // The two cells touch, so they form one patch with the sums 255, 0 and 1. Halved, these are
    // 127.5, 0 and 0.5, and cutting off the fractions gives 0x7F0000.
    const auto pair = s.patches([](int r, int, int b) { return r > 0 || b > 0; });
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(pair[0].count, 2);
    EXPECT_EQ(pair[0].color(), 0x7F0000u);
    // An empty patch has no cells to divide by, and its colour is defined as black.
    EXPECT_EQ(SceneSurvey::Patch{}.color(), 0u);

    // A sample that leaves out the first column splits nothing but drops that cell, and the
    // test sees the sampled colour, not the cell's own.
    const auto sampled = s.patches(
        [&](int x, int y) -> std::optional<SceneSurvey::Color> {
            if (x == 0) return std::nullopt;
            auto c = s(x, y);
            c.green = 50;
            return c;
        },
        [](int r, int g, int b) { return (r > 0 || b > 0) && g == 50; });
    ASSERT_EQ(sampled.size(), 1u);
    EXPECT_EQ(sampled[0].box, (geo::Rect{{1, 0}, {1, 1}}));
    // Only cell (1, 0) is left. Its blue of 1 is its own, while the green of 50 comes from the
    // sample, so the sum is built from sampled colours as well.
    EXPECT_EQ(sampled[0].sum, (std::array<int64_t, 3>{0, 50, 1}));
}

// White cells touch only at their corners, and corners don't join cells, so half of the 9,216
// cells come out as patches of one. With equal sizes the scan order remains: (0, 0) is black, so
// (1, 0) is first, and (95, 95) is black too, so (94, 95) is last.
TEST(SceneSurveyPatches, CheckerboardGivesEverySingleCell) {
    const auto s = surveyOf([](int x, int y) {
        return (x + y) % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    const auto patches = s.patches([](int r, int, int) { return r > 0; });
    ASSERT_EQ(patches.size(), 4608u);
    EXPECT_EQ(patches.front().box, (geo::Rect{{1, 0}, {1, 1}}));
    EXPECT_EQ(patches.back().box, (geo::Rect{{94, 95}, {1, 1}}));
}

// --- The exhibit landmark ---

constexpr Rgba kRed{200, 0, 0, 255}, kPale{200, 200, 200, 255}, kBlue{0, 0, 200, 255},
    kGolden{200, 150, 50, 255};

// Black but for two red runs in row 50 (columns 10–13, 22–25 and `extra`), pale cells above
// them and a block of 12 blue, 10 golden and 12 red cells in rows 10 to 27.
SceneSurvey exhibit(std::optional<int> extra) {
    return surveyOf([=](int x, int y) {
        // Comparing a column with an empty optional is false, so without an extra cell the row has
        // just its two runs of four.
        if (y == 50 && ((x >= 10 && x <= 13) || (x >= 22 && x <= 25) || x == extra)) return kRed;
        if (y >= 31 && y <= 49 && x >= 10 && x <= 14) return kPale;
        if (y == 10 && x >= 10 && x < 22) return kBlue;
        if (y == 14 && x >= 10 && x < 20) return kGolden;
        if (y == 27 && x >= 21 && x <= 32) return kRed;
        return Rgba{0, 0, 0, 255};
    });
}

// The extra cell brings row 50 from 8 to 9 red cells, which makes the difference between failing
// and passing.
TEST(SceneSurveyExhibit, Landmark) {
    EXPECT_TRUE(exhibit(30).recognizesExhibit());
    EXPECT_TRUE(exhibit(40).recognizesExhibit());  // 9 red cells, 4 of them in columns 22 to 32
    EXPECT_FALSE(exhibit(std::nullopt).recognizesExhibit());  // 8 red cells
    EXPECT_FALSE(surveyOf(black).recognizesExhibit());
}

TEST(SceneSurveyExhibit, EachConditionMatters) {
    struct Case {
        const char* what;
        // Returns the new colour of a cell, or nothing to leave the cell as it is.
        std::function<std::optional<Rgba>(int x, int y)> change;
    };
    // Each case breaks one condition. Filling the gap turns the two runs into a single one over
    // columns 10 to 25. Blackening rows 31 to 40 leaves 9 of the 19 pale rows. Taking one cell
    // leaves 11 blue or 9 golden ones, so 12 and 10 are just enough. The last case adds 46 red
    // cells to the 9 in row 50.
    const std::vector<Case> cases = {
        {"the gap between the runs filled",
         [](int x, int y) {
             return x >= 14 && x <= 21 && y == 50 ? std::optional(kRed) : std::nullopt;
         }},
        {"too few pale rows",
         [](int, int y) {
             return y >= 31 && y <= 40 ? std::optional(Rgba{0, 0, 0, 255}) : std::nullopt;
         }},
        {"too few blue cells",
         [](int x, int y) {
             return y == 10 && x == 10 ? std::optional(Rgba{0, 0, 0, 255}) : std::nullopt;
         }},
        {"too few golden cells",
         [](int x, int y) {
             return y == 14 && x == 10 ? std::optional(Rgba{0, 0, 0, 255}) : std::nullopt;
         }},
        {"too many red cells in the row",
         [](int x, int y) { return y == 50 && x >= 50 ? std::optional(kRed) : std::nullopt; }},
    };
    // The same picture passes in the test above, so a failure below comes from the change alone.
    const SceneSurvey base = exhibit(30);
    for (const auto& c : cases) {
        const auto changed = surveyOf([&](int x, int y) {
            if (auto p = c.change(x, y)) return *p;
            const auto cell = base(x, y);
            // The base picture is opaque, so its stored colours equal the painted ones and can be
            // painted again unchanged.
            return Rgba{uint8_t(cell.red), uint8_t(cell.green), uint8_t(cell.blue), 255};
        });
        EXPECT_FALSE(changed.recognizesExhibit()) << c.what;
    }
    // The golden cells also count as red: 12 blue, 10 golden and only 2 plain red still pass.
    const auto golden = surveyOf([&](int x, int y) {
        // Clears row 27 from column 23 on, which leaves the red cells in columns 21 and 22. With
        // the 10 golden cells, whose red is also 200, that makes 12 again.
        if (y == 27 && x >= 23) return Rgba{0, 0, 0, 255};
        const auto cell = base(x, y);
        return Rgba{uint8_t(cell.red), uint8_t(cell.green), uint8_t(cell.blue), 255};
    });
    EXPECT_TRUE(golden.recognizesExhibit());
}

}  // namespace
}  // namespace qv

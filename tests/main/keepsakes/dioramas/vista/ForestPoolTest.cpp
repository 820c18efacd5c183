/*
 * Tests how VistaFit recognises a reflecting pool in a forest, using surveys painted cell by cell
 * on a 96 by 96 grid. The base fixture meets the detector's conditions together, and the tables
 * vary fresh copies of it around one limit after another. The tests go from the labels through the
 * tree line and the water line to the reflection, whose last row closes the bounds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "tests/main/keepsakes/dioramas/SurveyPainter.h"

namespace qv {
namespace {

using Profile = std::vector<std::int64_t>;
using test::Rgb;
using test::SurveyPainter;

constexpr Rgb grey{170, 170, 170};
constexpr Rgb leaf{60, 120, 60};
constexpr Rgb water{60, 100, 140};
constexpr Rgb lightBlue{120, 160, 200};

// Four leaf cells a band on rows 10...33 (24 rows), water on rows 55...57 under grey rows that
// are clearly greener, and a light-blue reflection over rows 58...70. Reached directly: "outdoor"
// is not above 0.4.
SurveyPainter forestPool() {
    SurveyPainter p(grey);
    p.score("outdoor", 0.38f).score("forest", 0.36f).score("wood_natural", 0.31f);
    p.score("water", 0.16f);
    // The eight bands are 12 columns wide and only their first four columns are leafy, which is
    // just enough: three leaf cells a row already fail below.
    for (int band = 0; band < 8; ++band) p.fill(12 * band, 10, 4, 24, leaf);
    p.fill(0, 55, 96, 3, water).fill(0, 58, 96, 13, lightBlue);
    return p;
}

// Repaints the water and the reflection below it from row `top`.
std::function<void(SurveyPainter&)> waterFrom(int top) {
    // Grey over rows 55 to 70 first wipes the fixture's water and reflection. With `top` 66 the
    // water takes rows 66 to 68 and the reflection rows 69 to 81.
    return [=](SurveyPainter& p) {
        p.fill(0, 55, 96, 16, grey).fill(0, top, 96, 3, water).fill(0, top + 3, 96, 13, lightBlue);
    };
}

bool found(const SurveyPainter& p) {
    return VistaFit::detect(p.survey()).has_value();
}

TEST(ForestPool, TreeLineWaterLineAndReflection) {
    const auto fit = VistaFit::detect(forestPool().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), VistaFit::Kind::reflectingPool);
    // The reflection ends on row 70, so the height is 71 rows of 96; the width is the whole
    // photo's.
    EXPECT_EQ(fit->bounds(), (geo::Rect{{0, 0}, {1, 71.0 / 96}}));
    EXPECT_EQ(fit->paint(), 0x78A0C8);
    EXPECT_EQ(fit->profile(), Profile(8, 10));
    EXPECT_FALSE(fit->boats());
    EXPECT_TRUE(fit->valid());
}

TEST(ForestPool, Labels) {
    struct Case {
        const char* name;
        LabelScores scores;
        bool found;
    };
    const LabelScores base{{"outdoor", 0.38f}, {"forest", 0.36f}};
    // The base scores beside `more`, which wins where both name a label.
    auto with = [&](LabelScores more) {
        more.insert(base.begin(), base.end());
        return more;
    };
    // The limits are exclusive: forest fails at 0.35 and passes at 0.36. Either `wood_natural`
    // above 0.3 or `tree` above 0.15 will do, and likewise one of `water` above 0.15, `fountain`
    // above 0.1 or `wetland` above 0.1.
    const std::vector<Case> cases = {
        {"wood_natural and water", with({{"wood_natural", 0.31f}, {"water", 0.16f}}), true},
        {"no scores", {}, false},
        {"outdoor at 0.35",
         {{"outdoor", 0.35f}, {"forest", 0.36f}, {"wood_natural", 0.31f}, {"water", 0.16f}},
         false},
        {"forest at 0.35",
         {{"outdoor", 0.38f}, {"forest", 0.35f}, {"wood_natural", 0.31f}, {"water", 0.16f}},
         false},
        {"tree decides without wood_natural", with({{"tree", 0.16f}, {"water", 0.16f}}), true},
        {"tree at 0.15", with({{"wood_natural", 0.3f}, {"tree", 0.15f}, {"water", 0.16f}}), false},
        {"wood_natural alone, tree low",
         with({{"wood_natural", 0.31f}, {"tree", 0.01f}, {"water", 0.16f}}), true},
        {"fountain", with({{"tree", 0.16f}, {"fountain", 0.11f}}), true},
        {"wetland", with({{"tree", 0.16f}, {"wetland", 0.11f}}), true},
        {"water at 0.15 and the rest at their thresholds",
         with({{"tree", 0.16f}, {"fountain", 0.1f}, {"wetland", 0.1f}, {"water", 0.15f}}), false},
        // Past "outdoor" 0.4 the cascade runs first and ends here.
        {"at the end of the cascade",
         with({{"outdoor", 0.45f}, {"wood_natural", 0.31f}, {"water", 0.16f}}), true},
    };
    for (const Case& c : cases) {
        SurveyPainter p = forestPool();
        // Replaces the fixture's scores instead of adding to them; otherwise the row without
        // scores would still be found.
        p.scores(c.scores);
        EXPECT_EQ(found(p), c.found) << c.name;
    }
}

TEST(ForestPool, TreeLineNeedsTwentyFourLeafyRowsInSixBands) {
    struct Case {
        const char* name;
        std::function<void(SurveyPainter&)> change;
        std::optional<Profile> profile;
    };
    // Cuts the tree line from its foot: with `rows` 23 only row 33 turns grey, so the first leafy
    // row stays 10.
    auto shorterIn = [](std::vector<int> bands, int rows) {
        return [=](SurveyPainter& p) {
            for (const int band : bands) p.fill(12 * band, 10 + rows, 4, 24 - rows, grey);
        };
    };
    // A band that falls short gets 52 in the profile. Leaf on rows 30 to 53 counts only up to row
    // 51, which is 22 rows and too few. Six bands must remain, so two may fail but not three.
    const std::vector<Case> cases = {
        {"23 rows in two bands", shorterIn({3, 7}, 23), Profile{10, 10, 10, 52, 10, 10, 10, 52}},
        {"23 rows in three bands", shorterIn({0, 3, 7}, 23), std::nullopt},
        {"three leaf cells a row",
         [](SurveyPainter& p) {
             for (const int band : {0, 1, 2}) p.column(12 * band + 3, 10, 33, grey);
         },
         std::nullopt},
        {"tree line from row 0", [](SurveyPainter& p) { p.fill(0, 0, 4, 10, leaf); },
         Profile{0, 10, 10, 10, 10, 10, 10, 10}},
        {"rows past 51 do not count",
         [](SurveyPainter& p) { p.fill(0, 10, 4, 24, grey).fill(0, 30, 4, 24, leaf); },
         Profile{52, 10, 10, 10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SurveyPainter p = forestPool();
        c.change(p);
        const auto fit = VistaFit::detect(p.survey());
        ASSERT_EQ(fit.has_value(), c.profile.has_value()) << c.name;
        if (fit) {
            // The assertion above has matched both optionals, so a fit implies that `c.profile`
            // holds a value.
            EXPECT_EQ(fit->profile(), *c.profile) << c.name;
        }
    }
}

TEST(ForestPool, WaterLineBetweenRows48And62) {
    struct Case {
        const char* name;
        std::function<void(SurveyPainter&)> change;
        bool found;
    };
    // The line lies four rows above the first water row: 66 gives 62, the last row allowed. The
    // edge must show in 74 columns, so excluding 22 of the 96 passes and excluding 23 fails.
    const std::vector<Case> cases = {
        {"water from row 66, line on row 62", waterFrom(66), true},
        {"water from row 67 is too low", waterFrom(67), false},
        {"74 columns", [](SurveyPainter& p) { p.exclude(0, 40, 22, 40); }, true},
        {"73 columns", [](SurveyPainter& p) { p.exclude(0, 40, 23, 40); }, false},
        // Brown rows above the water, no greener than it: only the cell two rows below may
        // still tell the edge, and it must be clearly less blue.
        {"as green as the cells above",
         [](SurveyPainter& p) {
             p.fill(0, 45, 96, 10, {150, 110, 50});
         },
         false},
        {"bluer than two rows below",
         [](SurveyPainter& p) {
             // Water has blue 140 and row 57 now 114, a difference of 26; the next case, with 25,
             // fails.
             p.fill(0, 45, 96, 10, {150, 110, 50}).row(57, 0, 95, {60, 100, 114});
         },
         true},
        {"bluer by 25 is not enough",
         [](SurveyPainter& p) {
             p.fill(0, 45, 96, 10, {150, 110, 50}).row(57, 0, 95, {60, 100, 115});
         },
         false},
        {"excluded cells above the edge", [](SurveyPainter& p) { p.exclude(0, 53, 30, 2); }, false},
    };
    for (const Case& c : cases) {
        SurveyPainter p = forestPool();
        c.change(p);
        EXPECT_EQ(found(p), c.found) << c.name;
    }
}

TEST(ForestPool, ReflectionBeginsMoreThanFourRowsBelowTheWaterLine) {
    // Water over 76 columns from row 55 puts the line on row 51; the other 20 columns are light
    // blue from row `notch`, joining the reflection below. A second reflection on rows 75...80.
    auto notched = [](int notch) {
        SurveyPainter p = forestPool();
        p.fill(76, 55, 20, 3, grey).fill(76, notch, 20, 58 - notch, lightBlue);
        p.fill(0, 75, 96, 6, lightBlue);
        return p;
    };
    // Row 55 is exactly 51 + 4, so the whole joined region is passed over; from row 56 it counts.
    const auto skipped = VistaFit::detect(notched(55).survey());
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->bounds(), (geo::Rect{{0, 0}, {1, 81.0 / 96}}));  // the second one
    const auto taken = VistaFit::detect(notched(56).survey());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->bounds(), (geo::Rect{{0, 0}, {1, 71.0 / 96}}));

    SurveyPainter narrow = forestPool();
    narrow.fill(57, 58, 39, 13, grey);  // 57 columns wide
    EXPECT_TRUE(found(narrow));
    // Leaves 56 columns, one fewer than the reflection needs.
    narrow.column(56, 58, 70, grey);
    EXPECT_FALSE(found(narrow));
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "platform/json/Coding.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"
#include "tests/main/keepsakes/dioramas/garden/GatePainter.h"
#include "tests/main/keepsakes/dioramas/garden/RecordPrinters.h"

namespace qv {
namespace {

using test::GateLayout;
using test::GatePicture;
using test::rect;
using test::Rgba;
using test::Span;

// --- The red test and the red pixels ---

struct RedCase {
    const char* name;
    Rgba pixel;
    bool shaded, sunlit;  // red without and with `sunlit`
};
void PrintTo(const RedCase& c, std::ostream* os) {
    *os << c.name;
}

class RedTest : public testing::TestWithParam<RedCase> {};

TEST_P(RedTest, PassesVermilionAndInSunlightLightOrange) {
    const auto& [name, p, shaded, sunlit] = GetParam();
    EXPECT_EQ(GateFit::isRed(p[0], p[1], p[2], p[3], false), shaded);
    EXPECT_EQ(GateFit::isRed(p[0], p[1], p[2], p[3], true), sunlit);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, RedTest,
    testing::Values(RedCase{"darkestRed", {136, 0, 0, 255}, true, true},
                    RedCase{"tooDark", {135, 0, 0, 255}, false, false},
                    RedCase{"leastOpaque", {200, 40, 30, 221}, true, true},
                    RedCase{"notOpaque", {200, 40, 30, 220}, false, false},
                    // 10 R > 17 max(G, B), strictly.
                    RedCase{"ratioJustAbove", {170, 99, 90, 255}, true, true},
                    RedCase{"ratioEqual", {170, 100, 90, 255}, false, false},
                    // Blue must stay below green + 20, in any light.
                    RedCase{"blueJustBelowGreenPlus20", {200, 50, 69, 255}, true, true},
                    RedCase{"blueAtGreenPlus20", {200, 50, 70, 255}, false, false},
                    RedCase{"sunlitOrange", {230, 150, 110, 255}, false, true},
                    RedCase{"sunlitLeast", {176, 152, 135, 255}, false, true},
                    RedCase{"sunlitTooDark", {175, 151, 134, 255}, false, false},
                    RedCase{"sunlitGreenTooClose", {176, 153, 135, 255}, false, false},
                    RedCase{"sunlitBlueTooClose", {176, 152, 136, 255}, false, false},
                    RedCase{"cleared", {0, 0, 0, 0}, false, false}),
    testing::PrintToStringParamName());

TEST(GateRedPixels, MaskIsRowMajorAndPointsGoInColumnOrder) {
    GatePicture picture(3, 3);
    for (const auto& [x, y] : {std::pair{2, 0}, {0, 2}, {2, 1}, {0, 0}})
        picture.set(x, y, test::shadedPaint);
    picture.set(1, 1, test::sunlitPaint);
    const GateFit::Bitmap bitmap = picture.bitmap();

    const auto shaded = GateFit::redPixels(bitmap, false);
    EXPECT_EQ(shaded.mask, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 1, 1, 0, 0}));
    std::vector<std::pair<int, int>> points;
    for (const auto& p : shaded.points) points.emplace_back(p.x, p.y);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {2, 0}, {2, 1}}));

    EXPECT_EQ(GateFit::redPixels(bitmap, true).points.size(), 5u);
}

TEST(GateRedPixels, BitmapWhoseBytesFallShortHasNoneAndNoGate) {
    GatePicture picture(640, 480);
    picture.drawGate(GateLayout::large());
    GateFit::Bitmap bitmap = picture.bitmap();
    const auto red = GateFit::redPixels(bitmap, false);
    bitmap.rgba = bitmap.rgba.first(bitmap.rgba.size() - 4);
    EXPECT_TRUE(GateFit::redPixels(bitmap, false).mask.empty());
    EXPECT_EQ(GateFit::search(bitmap, red, false, false), std::nullopt);
    bitmap = picture.bitmap();
    bitmap.height = 479;
    EXPECT_EQ(GateFit::search(bitmap, red, false, false), std::nullopt);
}

// --- Measuring a drawn gate ---

// The large gate's record: spacing 480 / 800, diameter 24 / 400, pitch 60 / 400 (top beam row
// 194, lower beam middle row 254), height (459 - 194) / 400 + 0.12, bounds x 87 ..< 553 and
// y 161 ..< 460 when upright.
GateFit largeGate(geo::Rect bounds) {
    return {bounds, 480.0 / 800, 24.0 / 400, 60.0 / 400, 10.0 / 400, 265.0 / 400 + 0.12, 0xBE3228};
}

struct MeasureCase {
    const char* name;
    std::int64_t slant;
    Span lowerRows;
    GateFit expected;
};
void PrintTo(const MeasureCase& c, std::ostream* os) {
    *os << c.name;
}

class GateMeasureTest : public testing::TestWithParam<MeasureCase> {};

TEST_P(GateMeasureTest, FindsTheProportionsOfTheDrawnGate) {
    GateLayout layout = GateLayout::large();
    layout.lowerRows = GetParam().lowerRows;
    GatePicture picture(640, 480);
    picture.drawGate(layout, test::shadedPaint, GetParam().slant);
    for (const bool occluded : {false, true}) {
        SCOPED_TRACE(occluded ? "occluded" : "plain");
        EXPECT_EQ(picture.search(occluded), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gates, GateMeasureTest,
    testing::Values(
        MeasureCase{"upright",
                    0,
                    {250, 260},
                    largeGate(rect(87.0 / 640, 161.0 / 480, 466.0 / 640, 299.0 / 480))},
        // Slanted by 3 / 40 the run's ends lie 15 rows up and 14 rows down.
        MeasureCase{"slantedDown",
                    3,
                    {250, 260},
                    largeGate(rect(87.0 / 640, 146.0 / 480, 466.0 / 640, 328.0 / 480))},
        // Slanted by -5 / 40 the legs reach past the bottom edge of the bounds.
        MeasureCase{"slantedUp",
                    -5,
                    {250, 260},
                    largeGate(rect(87.0 / 640, 137.0 / 480, 466.0 / 640, 343.0 / 480))},
        // The lower beam is measured at its middle row, (top + bottom) / 2.
        MeasureCase{"oddBeam",
                    0,
                    {250, 259},
                    {rect(87.0 / 640, 161.0 / 480, 466.0 / 640, 299.0 / 480), 480.0 / 800,
                     24.0 / 400, 60.0 / 400, 9.0 / 400, 265.0 / 400 + 0.12, 0xBE3228}},
        MeasureCase{"beamOneRowLower",
                    0,
                    {251, 261},
                    {rect(87.0 / 640, 161.0 / 480, 466.0 / 640, 299.0 / 480), 480.0 / 800,
                     24.0 / 400, 61.0 / 400, 10.0 / 400, 265.0 / 400 + 0.12, 0xBE3228}}),
    testing::PrintToStringParamName());

TEST(GateSearch, LowerBeamRunsAtLeast56Pixels) {
    GateLayout layout = GateLayout::small();
    GatePicture picture(160, 120);
    picture.drawGate(layout);
    EXPECT_EQ(picture.search(false),
              (GateFit{rect(48.0 / 160, 58.0 / 120, 64.0 / 160, 52.0 / 120), 72.0 / 112, 4.0 / 56,
                       8.0 / 56, 2.0 / 56, 47.0 / 56 + 0.12, 0xBE3228}));

    layout.lowerBeam.end -= 1;
    GatePicture shorter(160, 120);
    shorter.drawGate(layout);
    EXPECT_EQ(shorter.search(false), std::nullopt);
    EXPECT_EQ(shorter.search(true), std::nullopt);
}

struct PostCase {
    const char* name;
    GateLayout layout;
    std::int64_t width, height;
    std::int64_t postWidth;
    bool found;
};
void PrintTo(const PostCase& c, std::ostream* os) {
    *os << c.name;
}

class GatePostTest : public testing::TestWithParam<PostCase> {};

// A post needs 2 columns below a span of 160 and span / 80 from there on.
TEST_P(GatePostTest, PostNeedsEnoughColumns) {
    GateLayout layout = GetParam().layout;
    layout.leftPost.end = layout.leftPost.begin + GetParam().postWidth;
    layout.rightPost.end = layout.rightPost.begin + GetParam().postWidth;
    GatePicture picture(GetParam().width, GetParam().height);
    picture.drawGate(layout);
    // Tall blocks at the lower beam's ends keep the run of every slant that crosses the beam
    // as long as the upright one, so no slant finds a shorter span needing fewer columns.
    const Span beam = layout.lowerBeam, rows = layout.lowerRows;
    for (const Span end : {Span{beam.begin, beam.begin + 8}, Span{beam.end - 8, beam.end}})
        picture.fill(end, {rows.begin - 30, rows.end + 30}, test::shadedPaint);
    const auto fit = picture.search(false);
    EXPECT_EQ(fit.has_value(), GetParam().found) << testing::PrintToString(fit);
}

GateLayout span159() {
    GateLayout layout = GateLayout::medium();
    layout.lowerBeam.end = 241;
    return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Spans, GatePostTest,
    testing::Values(PostCase{"span159OneColumn", span159(), 320, 240, 1, false},
                    PostCase{"span159TwoColumns", span159(), 320, 240, 2, true},
                    PostCase{"span160OneColumn", GateLayout::medium(), 320, 240, 1, false},
                    PostCase{"span160TwoColumns", GateLayout::medium(), 320, 240, 2, true},
                    PostCase{"span400FourColumns", GateLayout::large(), 640, 480, 4, false},
                    PostCase{"span400FiveColumns", GateLayout::large(), 640, 480, 5, true}),
    testing::PrintToStringParamName());

// A cleared region over the right end of the lower beam and the right post below the strut
// window; the top beam stays in view.
GatePicture occludedGate(const GateLayout& layout = GateLayout::large()) {
    GatePicture picture(640, 480);
    picture.drawGate(layout);
    picture.clear({340, 600}, {232, 480});
    return picture;
}

// Slim posts and strut leave room for holes in the lower beam: n falls while its ends, and so
// the span, stay.
GateLayout slimGate() {
    GateLayout layout = GateLayout::large();
    layout.leftPost = {188, 199};
    layout.strut = {312, 324};
    layout.rightPost = {441, 452};
    return layout;
}

struct CoverageCase {
    const char* name;
    bool occluded, cleared;
    std::vector<Span> holes;  // columns missing from the lower beam
    bool found;
};
void PrintTo(const CoverageCase& c, std::ostream* os) {
    *os << c.name;
}

class GateCoverageTest : public testing::TestWithParam<CoverageCase> {};

// 10 n >= f span: f = 6 for a plain run, 5 for a plain run when repairing and 3 for an
// extended one.
TEST_P(GateCoverageTest, LowerBeamRowMustBeCoveredEnough) {
    const auto& c = GetParam();
    GatePicture picture = c.cleared ? occludedGate(slimGate()) : GatePicture(640, 480);
    if (!c.cleared) picture.drawGate(slimGate());
    for (const Span& hole : c.holes) picture.fill(hole, {250, 260}, test::ground);
    const auto fit = picture.search(c.occluded);
    EXPECT_EQ(fit.has_value(), c.found) << testing::PrintToString(fit);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, GateCoverageTest,
    testing::Values(
        // n = 222 of span 406: below 6 / 10, above 5 / 10.
        CoverageCase{"plain055", false, false, {{199, 312}, {324, 401}}, false},
        CoverageCase{"plainRepairing055", true, false, {{199, 312}, {324, 401}}, true},
        // n = 182 of span 406.
        CoverageCase{"plainRepairing045", true, false, {{199, 312}, {324, 441}}, false},
        // Extended from 116 to 539: n = 150 of span 424, then n = 103 of 425.
        CoverageCase{"extended035", true, true, {{199, 275}}, true},
        CoverageCase{"extended024", true, true, {{199, 312}, {324, 334}}, false}),
    testing::PrintToStringParamName());

TEST(GateSearch, RepairsABeamEndHiddenByAClearedRegion) {
    const GatePicture picture = occludedGate();
    EXPECT_EQ(picture.search(false), std::nullopt);
    // The run 117 ... 336 reaches to the top beam's last column 559 less 480 / 24: span 423.
    // The right post is 428 ..< 452, hidden below the strut window.
    EXPECT_EQ(picture.search(true),
              (GateFit{rect(82.0 / 640, 159.0 / 480, 493.0 / 640, 301.0 / 480), 480.0 / 846,
                       24.0 / 423, 60.0 / 423, 10.0 / 423, 265.0 / 423 + 0.12, 0xBE3228}));
}

TEST(GateSearch, RepairsOnlyToAClearedColumn) {
    // The lower beam ends at 339 beside a thin cleared strip, the right post stands in view:
    // the top beam's reach, column 539, is visible ground, so the run stays short.
    GatePicture picture(640, 480);
    picture.drawGate(GateLayout::large());
    picture.fill({340, 526}, {250, 260}, test::ground);
    picture.clear({340, 346}, {232, 480});
    const auto fit = picture.search(true);
    EXPECT_EQ(fit, std::nullopt);
}

TEST(GateSearch, HiddenPostCountsOnlyBesideARepairedBeam) {
    // The whole lower beam is in view; only the right post below it is cleared.
    GatePicture picture(640, 480);
    picture.drawGate(GateLayout::large());
    picture.clear({420, 460}, {260, 480});
    EXPECT_EQ(picture.search(false), std::nullopt);
    EXPECT_EQ(picture.search(true), std::nullopt);
}

TEST(GateSearch, RepairTakesItsReferenceFromAQuarterOfTheWidthAbove) {
    // A long thin rail 160 rows above the lower beam's middle row is the longer reference; one
    // row higher it is out of reach and the top beam serves.
    GatePicture near = occludedGate();
    near.fill({20, 620}, {94, 95}, test::shadedPaint);
    EXPECT_EQ(near.search(true),
              (GateFit{rect(78.0 / 640, 155.0 / 480, 556.0 / 640, 305.0 / 480), 487.0 / 956,
                       24.0 / 478, 60.0 / 478, 10.0 / 478, 265.0 / 478 + 0.12, 0xBE3228}));

    GatePicture far = occludedGate();
    far.fill({20, 620}, {93, 94}, test::shadedPaint);
    const auto fit = far.search(true);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->spacing(), 480.0 / 846);
}

struct TieCase {
    const char* name;
    std::int64_t upperSlant, lowerSlant;
    double top;  // of the gate kept
};
void PrintTo(const TieCase& c, std::ostream* os) {
    *os << c.name;
}

class GateTieTest : public testing::TestWithParam<TieCase> {};

// Two equal gates at opposite slants score the same: the slant tried first wins, whichever
// gate is higher up.
TEST_P(GateTieTest, FirstSlantKeepsATie) {
    GatePicture picture(320, 480);
    picture.drawGate(GateLayout::medium().moved(-60), test::shadedPaint, GetParam().upperSlant);
    picture.drawGate(GateLayout::medium().moved(200), test::shadedPaint, GetParam().lowerSlant);
    const auto fit = picture.search(false);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->bounds().origin.y, GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(Slants, GateTieTest,
                         // At slant -2 the run's ends lie 4 rows down and 3 up: the top beam row 97
                         // + shift, less 3 and the margin 13.
                         testing::Values(TieCase{"lowerFirst", 2, -2, (297.0 - 3 - 13) / 480},
                                         TieCase{"upperFirst", -2, 2, (37.0 - 3 - 13) / 480}),
                         testing::PrintToStringParamName());

TEST(GateSearch, InvalidCandidateDoesNotRaiseTheBar) {
    // The upper gate scores more (its top beam is longer) but its posts stand too close
    // (spacing 112 / 320); the lower one, tried at a later slant, is still found.
    GateLayout close = GateLayout::medium().moved(-60);
    close.topBeam = {40, 280};
    close.leftPost = {130, 132};
    close.rightPost = {186, 188};
    GatePicture picture(320, 480);
    picture.drawGate(close, test::shadedPaint, -2);
    picture.drawGate(GateLayout::medium().moved(200));
    const auto fit = picture.search(false);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->spacing(), 0.6);
    EXPECT_EQ(fit->bounds().origin.y, (297.0 - 13) / 480);
}

struct PaintCase {
    const char* name;
    bool sunlit;
    Rgba paint;
    std::optional<Span> strongRow;  // columns of the lower beam's bottom row in deep red
    std::int64_t expected;
};
void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << c.name;
}

class GatePaintTest : public testing::TestWithParam<PaintCase> {};

TEST_P(GatePaintTest, PaintIsTheTrimmedRunOrInSunlightItsDeepRed) {
    const auto& c = GetParam();
    GatePicture picture(640, 480);
    picture.drawGate(GateLayout::large(), c.paint);
    // The middle row alternates two reds around (190, 50, 40); the ends the run leaves out
    // are pure red.
    for (std::int64_t x = 114; x < 526; ++x) {
        if (c.paint != test::shadedPaint) break;
        const bool end = x < 120 || x >= 520;
        picture.set(x, 254,
                    end     ? Rgba{255, 0, 0, 255}
                    : x % 2 ? Rgba{180, 40, 30, 255}
                            : Rgba{200, 60, 50, 255});
    }
    if (c.strongRow) picture.fill(*c.strongRow, {259, 260}, {200, 40, 30, 255});
    const auto fit = picture.search(false, c.sunlit);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->paint(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paints, GatePaintTest,
    testing::Values(
        PaintCase{"shaded", false, test::shadedPaint, std::nullopt, 0xBE3228},
        // The run 120 ... 519 (span 400) holds 400 deep red pixels, or 399.
        PaintCase{"sunlitDeepRed", true, test::sunlitPaint, Span{120, 526}, 0xC8281E},
        PaintCase{"sunlitTooLittleDeepRed", true, test::sunlitPaint, Span{121, 526}, 0xE6966E},
        PaintCase{"shadedTakesNoDeepRed", false, test::shadedPaint, Span{114, 526}, 0xBE3228}),
    testing::PrintToStringParamName());

TEST(GateSearch, SunlitPaintNeedsTheSunlitTest) {
    GatePicture picture(640, 480);
    picture.drawGate(GateLayout::large(), test::sunlitPaint);
    EXPECT_EQ(picture.search(false, false), std::nullopt);
    EXPECT_EQ(picture.search(true, false), std::nullopt);
}

struct HeightCase {
    const char* name;
    std::int64_t footEnd;
    std::optional<double> height;
};
void PrintTo(const HeightCase& c, std::ostream* os) {
    *os << c.name;
}

class GateHeightTest : public testing::TestWithParam<HeightCase> {};

TEST_P(GateHeightTest, HeightHasAFloorAndAValidTop) {
    GateLayout layout = GateLayout::medium();
    layout.footEnd = GetParam().footEnd;
    GatePicture picture(320, 300);
    picture.drawGate(layout);
    const auto fit = picture.search(false);
    ASSERT_EQ(fit.has_value(), GetParam().height.has_value());
    if (fit) {
        EXPECT_EQ(fit->height(), *GetParam().height);
    }
}

// Top beam row 97, span 160; legs ending on row 156 give (156 - 97) / 160 + 0.12 < 0.55.
INSTANTIATE_TEST_SUITE_P(Legs, GateHeightTest,
                         testing::Values(HeightCase{"floor", 157, 0.55},
                                         HeightCase{"tallest", 270, 172.0 / 160 + 0.12},
                                         HeightCase{"tooTall", 271, std::nullopt}),
                         testing::PrintToStringParamName());

TEST(GateSearch, SingleRedBlobIsNoGate) {
    GatePicture picture(320, 240);
    picture.fill({60, 260}, {70, 170}, test::shadedPaint);
    EXPECT_EQ(picture.search(false), std::nullopt);
    EXPECT_EQ(picture.search(true), std::nullopt);
}

// --- Helpers of the dark-silhouette search ---

TEST(GateSection, SortKeepsEqualCapsInOrderAndMedianIsTheMiddleOne) {
    const auto section = [](std::int64_t lower, std::int64_t upper) {
        return GateFit::Section{{lower, upper}, {20, 26}};
    };
    std::vector<GateFit::Section> sections{section(5, 9), section(3, 6), section(5, 7)};
    EXPECT_EQ(GateFit::medianSection(sections), section(5, 9));
    GateFit::sortSections(sections);
    EXPECT_EQ(sections, (std::vector{section(3, 6), section(5, 9), section(5, 7)}));
    EXPECT_EQ(section(0, 1).row(), 23);
    EXPECT_EQ(GateFit::medianSection({section(4, 8), section(2, 9)}), section(4, 8));
}

struct TipCase {
    const char* name;
    std::vector<Rgba> row;
    std::int64_t start;
    int step;
    std::int64_t tip;
};
void PrintTo(const TipCase& c, std::ostream* os) {
    *os << c.name;
}

class GateTipTest : public testing::TestWithParam<TipCase> {};

TEST_P(GateTipTest, CountsDarkStepsAlongTheBeam) {
    const auto& c = GetParam();
    GatePicture picture(std::int64_t(c.row.size()), 3);
    for (std::size_t x = 0; x < c.row.size(); ++x) picture.set(std::int64_t(x), 1, c.row[x]);
    EXPECT_EQ(GateFit::tip(picture.bitmap(), 1, c.start, c.step), c.tip);
}

constexpr Rgba dark(std::uint8_t green) {
    return {40, green, 40, 255};
}
constexpr Rgba bright{200, 200, 200, 255};
constexpr Rgba cleared{0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Rows, GateTipTest,
    testing::Values(TipCase{"leftEdge", {dark(90), dark(90)}, 0, -1, 0},
                    TipCase{"rightEdge", {dark(90), dark(90), dark(90)}, 0, 1, 2},
                    TipCase{
                        "stopsAtBright", {dark(90), dark(90), dark(90), bright, dark(90)}, 0, 1, 2},
                    TipCase{"darkIsAtMost125", {dark(125), dark(125), dark(126)}, 0, 1, 1},
                    TipCase{"stepOf32Passes", {dark(100), dark(68), dark(36)}, 0, 1, 2},
                    TipCase{"stepOf33Stops", {dark(100), dark(100), dark(67), dark(67)}, 0, 1, 1},
                    TipCase{"leftward", {dark(60), dark(60), dark(60), dark(60)}, 3, -1, 3},
                    TipCase{"clearedStops", {dark(60), cleared, dark(60)}, 0, 1, 0},
                    // The start pixel is not tested; one that is not opaque has green -1.
                    TipCase{"brightStart", {{200, 110, 110, 255}, dark(90)}, 0, 1, 1},
                    TipCase{"clearedStartNearBlack", {cleared, dark(31), dark(40)}, 0, 1, 2},
                    TipCase{"clearedStart", {cleared, dark(32)}, 0, 1, 0}),
    testing::PrintToStringParamName());

TEST(GateTip, RowOutsideTheBitmapHasNoTip) {
    GatePicture picture(4, 2);
    for (std::int64_t x = 0; x < 4; ++x) picture.set(x, 1, dark(60));
    EXPECT_EQ(GateFit::tip(picture.bitmap(), 1, 0, 1), 3);
    EXPECT_EQ(GateFit::tip(picture.bitmap(), 2, 0, 1), 0);
    EXPECT_EQ(GateFit::tip(picture.bitmap(), -1, 0, 1), 0);
}

}  // namespace
}  // namespace qv

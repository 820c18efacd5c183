/*
 * Checks DessertFit both as a record and as a detector. The record tests start from valid Fields
 * and change one thing at a time to probe titles, ranges and equality. The region helpers are then
 * run on tiny hand-written bitmaps, and the detection tests paint cones and sundaes on grey
 * pictures and compare the measured fit with numbers worked out from the drawing. Those numbers
 * hold exactly only while the picture is at most 384 pixels on its longer side, because larger
 * ones are scaled down first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/food/DessertDetail.h"
#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodTestSupport.h"

namespace qv {
namespace {

using test::Picture;
using test::Rgb;
using Topping = DessertFit::Topping;

constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

// A topping inside every allowed range; the invalid ones are made from it by changing a single
// field through with().
const Topping berry{.x = -0.2f, .y = 0.5f, .radius = 0.06f, .color = 0xDC3C14};

// The defaults form a valid cone: twelve widths, a height, a wafer colour and no toppings. Cases
// name just the fields they change, and these must be named in declaration order.
struct Fields {
    geo::Rect bounds{{0.2, 0.1}, {0.5, 0.6}};
    std::vector<float> profile = std::vector<float>(12, 0.5f);
    float height = 1;
    std::int64_t cream = 0xC8B478;
    std::int64_t wafer = 0xB4783C;
    std::vector<Topping> toppings = {};

    DessertFit fit() const { return {bounds, profile, height, cream, wafer, toppings}; }
};

// A valid sundae's fields.
Fields sundae(std::vector<Topping> toppings = {berry, berry, berry}) {
    // A sundae has no profile, and its height and wafer must be 0; the bounds and cream colour
    // stay those of the cone.
    return {.profile = {}, .height = 0, .wafer = 0, .toppings = std::move(toppings)};
}

// Takes a plain function pointer, so the lambdas passed in can't capture anything.
Topping with(void (*change)(Topping&)) {
    Topping t = berry;
    change(t);
    return t;
}

// --- Record ---

TEST(DessertTitleTest, ToppingsAloneMakeASundae) {
    EXPECT_EQ(Fields{}.fit().title(), "Ice cream cone");
    EXPECT_EQ(sundae().fit().title(), "Sundae");
    // A cone's profile with one topping: invalid, still a sundae by name.
    const DessertFit odd = Fields{.toppings = {berry}}.fit();
    // title() looks only at whether there are toppings and does not need a valid record.
    EXPECT_FALSE(odd.valid());
    EXPECT_EQ(odd.title(), "Sundae");
}

struct ValidityCase {
    const char* name;
    Fields fields;
    bool valid;
};

class DessertValidityTest : public ::testing::TestWithParam<ValidityCase> {};

// The limits have to be compared as floats. 0.48f is about 0.47999999 and 0.04f about 0.039999999,
// so against the double values 0.48 and 0.04 the boundary cases height048 and radius004 would be
// refused.
TEST_P(DessertValidityTest, ChecksEveryRangeInSinglePrecision) {
    EXPECT_EQ(GetParam().fields.fit().valid(), GetParam().valid);
}

std::vector<float> profileWith(std::size_t index, float value) {
    std::vector<float> p(12, 0.5f);
    p[index] = value;
    return p;
}

// Most limits come as a pair, the last accepted value and one just past it. The right edge has a
// tolerance: 0.5 + 0.5000009 passes, 0.5 + 0.50001 does not. The NaN cases matter because every
// ordered comparison with NaN is false, so a check that only looks for values outside the range
// would let them through.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, DessertValidityTest,
    ::testing::Values(
        ValidityCase{"cone", {}, true},
        ValidityCase{
            "reachesTheEdgeWithinAMillionth", {.bounds = {{0.5, 0.5}, {0.5000009, 0.5}}}, true},
        ValidityCase{"pastTheEdge", {.bounds = {{0.5, 0.5}, {0.50001, 0.5}}}, false},
        ValidityCase{"leftOfThePhoto", {.bounds = {{-0.0001, 0.5}, {0.5, 0.5}}}, false},
        ValidityCase{"noWidth", {.bounds = {{0.5, 0.5}, {0, 0.5}}}, false},
        ValidityCase{"creamTooLarge", {.cream = 0x1000000}, false},
        ValidityCase{"waferNegative", {.wafer = -1}, false},
        ValidityCase{"height048", {.height = 0.48f}, true},
        ValidityCase{"heightBelow048", {.height = std::nextafter(0.48f, 0.0f)}, false},
        ValidityCase{"height2", {.height = 2}, true},
        ValidityCase{"heightAbove2", {.height = std::nextafter(2.0f, 3.0f)}, false},
        ValidityCase{"heightNaN", {.height = nanf}, false},
        ValidityCase{"elevenWidths", {.profile = std::vector<float>(11, 0.5f)}, false},
        ValidityCase{"thirteenWidths", {.profile = std::vector<float>(13, 0.5f)}, false},
        ValidityCase{"widthOne", {.profile = profileWith(11, 1)}, true},
        ValidityCase{"widthAboveOne", {.profile = profileWith(11, 1.0001f)}, false},
        ValidityCase{"widthZero", {.profile = profileWith(0, 0)}, false},
        ValidityCase{"widthNaN", {.profile = profileWith(5, nanf)}, false},
        ValidityCase{"sundae", sundae(), true},
        ValidityCase{"sundaeWithProfile",
                     {.profile = std::vector<float>(12, 0.5f),
                      .height = 0,
                      .wafer = 0,
                      .toppings = {berry, berry, berry}},
                     false},
        ValidityCase{
            "sundaeWithHeight", {.height = 0.5f, .toppings = {berry, berry, berry}}, false},
        ValidityCase{"twoToppings", sundae({berry, berry}), false},
        ValidityCase{"twelveToppings", sundae(std::vector<Topping>(12, berry)), true},
        ValidityCase{"thirteenToppings", sundae(std::vector<Topping>(13, berry)), false},
        ValidityCase{"xHalf", sundae({berry, berry, with([](Topping& t) { t.x = -0.5f; })}), true},
        ValidityCase{"xBeyond", sundae({berry, berry, with([](Topping& t) { t.x = 0.5001f; })}),
                     false},
        ValidityCase{"xNaN", sundae({berry, berry, with([](Topping& t) { t.x = nanf; })}), false},
        ValidityCase{"yZero", sundae({berry, berry, with([](Topping& t) { t.y = 0; })}), true},
        ValidityCase{"yBelow", sundae({berry, berry, with([](Topping& t) { t.y = -0.0001f; })}),
                     false},
        ValidityCase{"yOne", sundae({berry, berry, with([](Topping& t) { t.y = 1; })}), true},
        ValidityCase{"yAbove", sundae({berry, berry, with([](Topping& t) { t.y = 1.0001f; })}),
                     false},
        ValidityCase{"radius004",
                     sundae({berry, berry, with([](Topping& t) { t.radius = 0.04f; })}), true},
        ValidityCase{"radiusBelow",
                     sundae({berry, berry, with([](Topping& t) { t.radius = 0.0399f; })}), false},
        ValidityCase{"radius025",
                     sundae({berry, berry, with([](Topping& t) { t.radius = 0.25f; })}), true},
        ValidityCase{"radiusAbove",
                     sundae({berry, berry, with([](Topping& t) { t.radius = 0.2501f; })}), false},
        ValidityCase{"toppingColorNegative",
                     sundae({berry, berry, with([](Topping& t) { t.color = -1; })}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DessertEqualityTest, ComparesAsFloatsAndNaNNeverEqual) {
    EXPECT_EQ(Fields{}.fit(), Fields{}.fit());
    EXPECT_EQ(sundae().fit(), sundae().fit());
    // Tiny differences count, as equality has no tolerance.
    EXPECT_NE(Fields{}.fit(), Fields{.profile = profileWith(3, 0.50001f)}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.profile = std::vector<float>(11, 0.5f)}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.height = 1.0001f}.fit());
    EXPECT_NE(Fields{}.fit(), Fields{.wafer = 0}.fit());
    EXPECT_NE(sundae().fit(), sundae({berry, berry, with([](Topping& t) { t.color = 0; })}).fit());
    for (const DessertFit& fit :
         {Fields{.height = nanf}.fit(), Fields{.profile = profileWith(0, nanf)}.fit(),
          sundae({berry, berry, with([](Topping& t) { t.radius = nanf; })}).fit()}) {
        // Both sides are the same object, so a shortcut that compares addresses or raw bytes would
        // wrongly find them equal.
        EXPECT_NE(fit, fit);
    }
}

// --- The region helpers ---

TEST(DessertComponentTest, BreadthFirstWithinOneColumnAndTakesWhatItLists) {
    // Index 2 ends row 0 and index 3 starts row 1: next to each other in memory, not on the
    // picture, so index 2 is not part of the region.
    std::vector<std::uint8_t> labels{
        1, 0, 1,  //
        1, 0, 0,  //
        1, 1, 1,  //
        0, 2, 1,  //
    };
    // From 0 the region goes down through 3 to 6, right through 7 to 8, then down to 11. Index 10
    // lies below 7 but carries another label, so it stays out.
    EXPECT_EQ(food::detail::component(0, labels, 3), (std::vector<int>{0, 3, 6, 7, 8, 11}));
    // Listed pixels are set to 0, which keeps a later scan from finding the same region again;
    // index 2 and the other label are untouched.
    EXPECT_EQ(labels, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0}));
    // A taken pixel starts nothing.
    EXPECT_TRUE(food::detail::component(0, labels, 3).empty());
    // The region takes the label of its starting pixel, here 2, and not a fixed value.
    EXPECT_EQ(food::detail::component(10, labels, 3), (std::vector<int>{10}));
}

TEST(DessertColorTest, TakesTheValueTwoThirdsUpEachChannel) {
    // Red 10, 30, 20 sorted 10, 20, 30: position 2 of 3, not the median.
    const std::vector<std::uint8_t> rgba{10, 7, 0, 255, 30, 1, 0, 255, 20, 4, 200, 255};
    // Each channel is sorted by itself, so the result can be a colour that no pixel has: red comes
    // from the second pixel, green from the first and blue from the third.
    EXPECT_EQ(food::detail::color(std::vector<int>{0, 1, 2}, rgba), 30 << 16 | 7 << 8 | 200);
    // Four pixels: position 8 / 3 = 2.
    const std::vector<std::uint8_t> four{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 255, 255, 0};
    EXPECT_EQ(food::detail::color(std::vector<int>{0, 1, 2, 3}, four), 3 << 16);
    // A single pixel gives position 2 / 3 = 0, the pixel itself. Its alpha of 0 plays no part.
    EXPECT_EQ(food::detail::color(std::vector<int>{3}, four), 4 << 16 | 0xFFFF);
}

// --- Detection ---

constexpr Rgb grey{128, 128, 128};
// The regions are painted in flat colours, so the measured colour must equal the painted one
// exactly.
constexpr Rgb cream{200, 180, 120};  // the lighter tan
constexpr Rgb wafer{180, 120, 60};
constexpr Rgb berryRed{220, 60, 20};  // toppings: none of them tan
constexpr Rgb chocolate{100, 50, 30};
constexpr Rgb mango{240, 200, 100};

// A tan disc on a wafer cone drawn first beneath it.
Picture cone(int width, int height, int cx, int cy, int radius) {
    // The wafer begins ten rows above the disc's lowest row and the disc is painted over it, which
    // leaves no grey gap between them.
    Picture p(width, height, grey);
    p.downTriangle(cx, cy + radius - 10, height - 10, radius * 4 / 5, wafer);
    p.disc(cx, cy, radius, cream);
    return p;
}

// Converts a rectangle in pixels to the photo's unit square, where DessertFit keeps its bounds.
geo::Rect unit(double x, double y, double w, double h, double width, double height) {
    return {{x / width, y / height}, {w / width, h / height}};
}

TEST(DessertDetectTest, ConeFromADiscOverAWafer) {
    // The disc covers columns and rows 50 to 150, 101 each way. The bounds end one scoop width
    // below the last row, 150 + 101 = 251, which makes them 251 - 50 = 201 high. The height is the
    // scoop's rows over its columns, 101 / 101 = 1.
    const auto fit = DessertFit::detect(cone(200, 300, 100, 100, 50).image());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->title(), "Ice cream cone");
    // The scoop and one scoop width below it.
    EXPECT_EQ(fit->bounds(), unit(50, 50, 101, 201, 200, 300));
    EXPECT_EQ(fit->height(), 1.0f);
    EXPECT_EQ(fit->cream(), 0xC8B478);
    EXPECT_EQ(fit->wafer(), 0xB4783C);
    EXPECT_TRUE(fit->toppings().empty());
    ASSERT_EQ(fit->profile().size(), 12u);
    // A disc is narrower in its top band than near its middle.
    EXPECT_LT(fit->profile()[0], fit->profile()[5]);
    EXPECT_TRUE(fit->valid());
}

TEST(DessertDetectTest, ConeProfileIsTrimmedWidthsOverTheSpan) {
    // A stepped scoop: ten rows 50 wide over 110 rows 100 wide, 12 bands of 10 rows. The band
    // of ten 50-column rows drops 16 of its 500 columns each side: 48 columns; a full band
    // drops 33 of 1,000: 94.
    Picture p(200, 300, grey);
    p.downTriangle(99, 165, 290, 45, wafer);
    p.rect(75, 50, 124, 59, cream).rect(50, 60, 149, 169, cream);
    const auto fit = DessertFit::detect(p.image());
    ASSERT_TRUE(fit);
    // Each column of a band holds ten pixels. Skipping 33 from either side lands in the fourth
    // column, so three are lost on each side and 94 of 100 remain. Skipping 16 lands in the
    // second, which leaves 48 of 50, and 48 / 100 = 0.48 because widths are relative to the whole
    // scoop.
    std::vector<float> expected(12, 0.94f);
    expected[0] = 0.48f;
    EXPECT_EQ(fit->profile(), expected);
    // 120 rows over 100 columns.
    EXPECT_EQ(fit->height(), 1.2f);
    EXPECT_EQ(fit->bounds(), unit(50, 50, 100, 219, 200, 300));
}

TEST(DessertDetectTest, ConeNearTheBottomKeepsItsBoundsInThePicture) {
    const auto fit = DessertFit::detect(cone(300, 380, 150, 300, 40).image());
    ASSERT_TRUE(fit);
    // One scoop width below the last row would be 340 + 81 = 421, past the picture, so the bounds
    // stop at 380 and are 380 - 260 = 120 high.
    EXPECT_EQ(fit->bounds(), unit(110, 260, 81, 120, 300, 380));
}

TEST(DessertDetectTest, RegionMustStayOffTheSidesAndNearTheMiddle) {
    // This disc covers columns 2 to 118, just clear of the last column, 119.
    EXPECT_TRUE(DessertFit::detect(cone(120, 300, 60, 100, 58).image()));
    // Columns 1…119: the last column of the bitmap.
    EXPECT_FALSE(DessertFit::detect(cone(120, 300, 60, 100, 59).image()));
    EXPECT_FALSE(DessertFit::detect(cone(120, 300, 60, 100, 60).image()));
    // Centre column 149 of 200 is within a quarter of the middle, 150 is not.
    EXPECT_TRUE(DessertFit::detect(cone(200, 300, 149, 100, 30).image()));
    // The limit is exclusive: 150 is exactly 50 columns from the middle at 100, a full quarter of
    // 200.
    EXPECT_FALSE(DessertFit::detect(cone(200, 300, 150, 100, 30).image()));
}

TEST(DessertDetectTest, NeedsTheWaferBelowTheScoop) {
    Picture p(200, 300, grey);
    p.disc(100, 100, 50, cream);
    // The scoop is the same as in the first cone, so the missing wafer alone makes the difference.
    EXPECT_FALSE(DessertFit::detect(p.image()));
}

struct Blob {
    int x, y;
    Rgb color;
};

// On grey, 300 x 380: a tan band 100 wide in rows 120–139 with toppings above it, and a cone
// below that the scan reaches only after the band.
Picture sundaeOverCone(const std::vector<Blob>& toppings, bool withCone = true) {
    // The cone's scoop begins at row 200, well below the band, so a rejected band still leaves
    // something for the scan to find.
    Picture p = withCone ? cone(300, 380, 150, 240, 40) : Picture(300, 380, grey);
    p.rect(100, 120, 199, 139, cream);
    for (const Blob& b : toppings) p.disc(b.x, b.y, 6, b.color);
    return p;
}

// Offsets from the band's centre column 149 are 0, -25 and 25, and heights above its last row 139
// are 59, 39 and 39. Divided by the band's width of 100 they give the x and y of the expected
// toppings.
const Blob high{149, 80, berryRed}, left{124, 100, chocolate}, right{174, 100, mango};
// The cone's bounds when the band plays no part: rows 200 to 280 plus one width of 81, so 161
// high.
const geo::Rect belowCone = unit(110, 200, 81, 161, 300, 380);

TEST(DessertDetectTest, SundaeFromABandWithToppingsLeftRightAndHigh) {
    const auto fit = DessertFit::detect(sundaeOverCone({high, left, right}).image());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->title(), "Sundae");
    // Toppings in scan order; from the top of the highest to half a width below the band.
    const DessertFit expected{unit(100, 74, 100, 115, 300, 380),
                              {},
                              0,
                              0xC8B478,
                              0,
                              {{0, 0.59f, 0.065f, 0xDC3C14},
                               {-0.25f, 0.39f, 0.065f, 0x64321E},
                               {0.25f, 0.39f, 0.065f, 0xF0C864}}};
    // A disc of radius 6 is 13 pixels wide, so its topping radius is 13 / 2 / 100 = 0.065. The
    // bounds run from row 80 - 6 = 74 to 139 + 50 = 189, which is 115 rows.
    EXPECT_EQ(*fit, expected);
}

struct ScanCase {
    const char* name;
    std::vector<Blob> toppings;
    bool sundae;
};

class DessertScanTest : public ::testing::TestWithParam<ScanCase> {};

// Blobs of the 12- and 13-topping sundaes: two full rows of six and one more.
std::vector<Blob> grid(int count) {
    std::vector<Blob> blobs;
    // Discs are 13 pixels wide and 15 apart, so two grey columns keep them separate regions; if
    // they touched, they would count as one topping. The columns 107 to 182 all lie over the band.
    for (int k = 0; k < count; ++k) blobs.push_back({107 + 15 * (k % 6), 50 + 20 * (k / 6), mango});
    return blobs;
}

TEST_P(DessertScanTest, ABandThatIsNoSundaeLeavesTheScanGoing) {
    const auto fit = DessertFit::detect(sundaeOverCone(GetParam().toppings).image());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->title(), GetParam().sundae ? "Sundae" : "Ice cream cone");
    if (GetParam().sundae) {
        EXPECT_EQ(fit->toppings().size(), GetParam().toppings.size());
    } else {
        // Matching the cone's own bounds shows that nothing of the rejected band or its toppings
        // leaked into the result.
        EXPECT_EQ(fit->bounds(), belowCone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, DessertScanTest,
    ::testing::Values(ScanCase{"noHighTopping", {left, right}, false},
                      ScanCase{"noLeftTopping", {high, right}, false},
                      // One topping both left and high: the band stands, but two are too few.
                      ScanCase{"twoToppings", {{124, 80, chocolate}, right}, false},
                      ScanCase{"threeToppings", {high, left, right}, true},
                      ScanCase{"twelveToppings", grid(12), true},
                      ScanCase{"thirteenToppings", grid(13), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DessertDetectTest, TooSmallOrTooFlatPhotosGiveNothing) {
    // 1000 x 150 works at 384 x 57.
    Picture wide(1000, 150, grey);
    // A scoop with wafer below it is painted here, yet the short side of 57 pixels after scaling
    // is too little to work with.
    wide.disc(500, 60, 50, cream).rect(480, 111, 520, 149, wafer);
    EXPECT_FALSE(DessertFit::detect(wide.image()));
    EXPECT_FALSE(DessertFit::detect(Picture(59, 200, cream).image()));
}

TEST(DessertDetectTest, LargePhotosAreMeasuredAt384Pixels) {
    // The first cone drawn twice as large: 400 x 600 becomes 256 x 384.
    const auto fit = DessertFit::detect(cone(400, 600, 200, 200, 100).image());
    ASSERT_TRUE(fit);
    // Scaling by 0.64 blurs the edges, so the fit is only close to the drawing; 0.01 allows about
    // two and a half of the 256 columns.
    EXPECT_NEAR(fit->bounds().minX(), 0.25, 0.01);
    EXPECT_NEAR(fit->bounds().minY(), 1.0 / 6, 0.01);
    EXPECT_NEAR(fit->bounds().width(), 0.5, 0.01);
    EXPECT_NEAR(fit->height(), 1, 0.03);
}

}  // namespace
}  // namespace qv

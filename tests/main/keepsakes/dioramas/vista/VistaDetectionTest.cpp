/*
 * Tests VistaFit::detect on painted surveys, grids of 96 x 96 cells with label scores, for the
 * kinds deck, path, pond, overlook, harbor and suncatcher. Each kind has a fixture that is just
 * good enough to be found; one test checks the measured fit in detail, and tables then change the
 * fixture to stand on either side of a limit. expectCases runs such a table, painting a fresh
 * fixture for each row so that no change leaks into the next. Some rows add another kind's labels,
 * which pins what happens when more than one search could apply.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "tests/main/keepsakes/dioramas/SurveyPainter.h"

namespace qv {
namespace {

using Kind = VistaFit::Kind;
using Profile = std::vector<std::int64_t>;
using test::expectCells;
using test::Rgb;
using test::SurveyPainter;

// Passes no cell test of the vista searches.
constexpr Rgb grey{170, 170, 170};
// The painted colors stand out from grey for particular searches: dimBlue for deck towers, shade
// for profile rows, pale for pond shores. Some serve twice, as green does for stems and leaves and
// skyBlue for sky and water, so changing one can move several tests.
constexpr Rgb dimBlue{60, 70, 110};
constexpr Rgb shade{100, 100, 100};
constexpr Rgb green{60, 120, 60};
constexpr Rgb pale{150, 160, 180};
constexpr Rgb orange{220, 140, 40};
constexpr Rgb skyBlue{100, 150, 220};
constexpr Rgb hillside{70, 100, 60};
constexpr Rgb dark{30, 30, 30};
constexpr Rgb warm{220, 150, 90};
constexpr Rgb wood{140, 90, 50};
constexpr Rgb bright{230, 230, 230};
constexpr Rgb deepBlue{40, 60, 200};

// A case changes a painted fixture and says which kind the detector answers, if any.
struct Case {
    const char* name;
    std::function<void(SurveyPainter&)> change;
    // Empty when the change must leave the detector without any answer, not merely with another
    // kind.
    std::optional<Kind> found;
};

// Takes the fixture as a function rather than a painter, because each case alters what it is
// given.
void expectCases(const std::function<SurveyPainter()>& fixture, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SurveyPainter painter = fixture();
        c.change(painter);
        const auto fit = VistaFit::detect(painter.survey());
        // Reduces the fit to its kind before comparing, so an absent fit and a wrong kind both
        // fail with the case's name.
        EXPECT_EQ(fit ? std::optional(fit->kind()) : std::nullopt, c.found) << c.name;
    }
}

// Runs a fixture as it stands, as the accepted side of a limit that the following row crosses.
const auto unchanged = [](SurveyPainter&) {};

// --- Deck

// Two tall dim blue towers side by side in rows 14...34, under unshaded top rows.
SurveyPainter deck() {
    SurveyPainter p(grey);
    p.score("outdoor", 0.45f)
        .score("cityscape", 0.31f)
        .score("fence", 0.31f)
        .score("building", 0.31f);
    // The tops are one row apart and six columns lie between the towers, well inside the limits
    // that DeckPairs tries.
    p.fill(10, 14, 4, 20, dimBlue).fill(20, 15, 4, 20, dimBlue);
    return p;
}

// Leaves a band of the deck's top 12 rows with only five usable rows: unmeasured.
void unmeasured(SurveyPainter& p, int band) {
    // The excluded block is six columns wide, so rows 0...6 keep six usable cells of twelve, too
    // few for a row to count. Rows 7...11 remain whole, which gives the five.
    p.exclude(12 * band, 0, 6, 7);
}

// A hollow orange frame of 174 cells, 20 x 15, and the lookout's labels.
void lookout(SurveyPainter& p) {
    p.score("hill", 0.56f).score("wood_processed", 0.21f).score("fence", 0.31f);
    // The hole leaves a border three cells thick: 20 x 15 = 300 cells less 14 x 9 = 126 makes 174.
    p.fill(40, 50, 20, 15, orange).fill(43, 53, 14, 9, grey);
}

TEST(VistaDetection, DeckOfTwoTowersWithItsShadeProfile) {
    const auto fit = VistaFit::detect(deck().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::deck);
    // The bounds span the full width and run from the top edge down to the end of the lower tower,
    // row 34, hence 35 rows.
    expectCells(fit->bounds(), 0, 0, 96, 35);
    EXPECT_EQ(fit->paint(), 0x3C466E);
    // Eight bands of twelve columns, each at the full depth of 80.
    EXPECT_EQ(fit->profile(), Profile(8, 80));  // no shade in the top rows
    EXPECT_FALSE(fit->boats());
    EXPECT_TRUE(fit->valid());
}

TEST(VistaDetection, DeckPairs) {
    // Repaints the second tower only. The first stays at columns 10...13 with its top on row 14,
    // so x = 17 leaves columns 14, 15 and 16 between them, and y = 17 puts the tops three rows
    // apart.
    auto moveB = [](int x, int y) {
        return [=](SurveyPainter& p) { p.fill(20, 15, 4, 20, grey).fill(x, y, 4, 20, dimBlue); };
    };
    // Both towers 14 rows high: 56 cells each, or one cell fewer in the first.
    auto fourteenRows = [](bool shorter) {
        // Four columns by 14 rows make 56 cells. Greying the corner at (10, 33) takes one cell
        // away without splitting the tower.
        return [=](SurveyPainter& p) {
            p.fill(10, 14, 4, 20, grey).fill(10, 20, 4, 14, dimBlue);
            p.fill(20, 15, 4, 20, grey).fill(20, 21, 4, 14, dimBlue);
            if (shorter) p.cell(10, 33, grey);
        };
    };
    // The label limit is exclusive: building passes at 0.31 in the fixture and fails at 0.3.
    expectCases(deck, {
                          {"tops 3 apart", moveB(20, 17), Kind::deck},
                          {"tops 4 apart", moveB(20, 18), std::nullopt},
                          {"3 columns between", moveB(17, 15), Kind::deck},
                          {"2 columns between", moveB(16, 15), std::nullopt},
                          {"56 cells", fourteenRows(false), Kind::deck},
                          {"55 cells", fourteenRows(true), std::nullopt},
                          {"no scores", [](SurveyPainter& p) { p.scores({}); }, std::nullopt},
                          {"building at 0.3", [](SurveyPainter& p) { p.score("building", 0.3f); },
                           std::nullopt},
                      });
}

// A band's value is its shaded row scaled from the 12 top rows to 80 and cut to a whole number:
// row 3 gives 80 * 3 / 12 = 20, row 5 gives 33 and row 7 gives 46. A band without shade gets 80.
// An unmeasured band takes the smaller of its two neighbours' values, with 80 standing in for a
// neighbour that does not exist.
TEST(VistaDetection, FitStepProfileFillsUnmeasuredBandsFromTheirNeighbours) {
    struct ProfileCase {
        const char* name;
        std::function<void(SurveyPainter&)> paint;
        Profile profile;
    };
    // Shades the row from the band's left edge; twelve cells fill the band exactly, and fewer test
    // how many are needed.
    auto shadeRow = [](SurveyPainter& p, int band, int y, int cells = 12) {
        p.row(y, 12 * band, 12 * band + cells - 1, shade);
    };
    // In the first row, band 1 lies between 20 and 33 and takes 20, and band 6 lies between 0 and
    // 46 and takes 0. In the second, band 0 has 80 for its left side and 26 on its right, so it
    // takes 26.
    const std::vector<ProfileCase> cases = {
        {"measured, unmeasured and full depth",
         [&](SurveyPainter& p) {
             shadeRow(p, 0, 3);
             unmeasured(p, 1);
             p.row(2, 18, 23, shade);  // shade in a row of six usable cells does not count
             shadeRow(p, 2, 5);
             p.exclude(36, 0, 6, 6);  // six usable rows are enough for the full depth
             shadeRow(p, 5, 0);
             unmeasured(p, 6);
             shadeRow(p, 7, 7);
         },
         {20, 20, 33, 80, 80, 0, 0, 46}},
        {"no left neighbour counts as the full depth",
         [&](SurveyPainter& p) {
             unmeasured(p, 0);
             shadeRow(p, 1, 4);
         },
         {26, 26, 80, 80, 80, 80, 80, 80}},
        {"seven shaded cells are enough, six are not",
         [&](SurveyPainter& p) {
             shadeRow(p, 0, 2, 7);
             shadeRow(p, 1, 2, 6);
         },
         {13, 80, 80, 80, 80, 80, 80, 80}},
        {"excluded cells are not shaded",
         [&](SurveyPainter& p) {
             // Twelve shaded cells less six excluded ones leave six, below the seven that a shaded
             // row needs.
             shadeRow(p, 0, 2);
             p.exclude(0, 2, 6, 1);
         },
         {80, 80, 80, 80, 80, 80, 80, 80}},
    };
    for (const ProfileCase& c : cases) {
        SurveyPainter p = deck();
        c.paint(p);
        const auto fit = VistaFit::detect(p.survey());
        ASSERT_TRUE(fit) << c.name;
        EXPECT_EQ(fit->profile(), c.profile) << c.name;
    }
}

// Six measured bands are enough for a deck, five are not. Once the towers are found, too few bands
// end the detection with no answer, even though a complete lookout is painted in the same survey.
TEST(VistaDetection, DeckWithFiveMeasuredBandsAnswersNothingAtAll) {
    auto threeUnmeasured = [](SurveyPainter& p) {
        lookout(p);
        for (const int band : {1, 3, 6}) unmeasured(p, band);
    };
    expectCases(deck, {
                          {"two unmeasured",
                           [](SurveyPainter& p) {
                               lookout(p);
                               unmeasured(p, 1);
                               unmeasured(p, 3);
                           },
                           Kind::deck},
                          {"three unmeasured", threeUnmeasured, std::nullopt},
                          {"the lookout without the deck's labels",
                           [&](SurveyPainter& p) {
                               // Taking away the cityscape score keeps the deck from claiming the
                               // survey, so the lookout that was there all along is found. This
                               // proves that the row above failed because of the deck, not because
                               // of a faulty frame.
                               threeUnmeasured(p);
                               p.score("cityscape", 0);
                           },
                           Kind::overlook},
                      });
}

// --- Walkway

// Three green stems from the top, the first slightly lighter.
SurveyPainter walkway() {
    SurveyPainter p(grey);
    p.score("outdoor", 0.45f).score("forest", 0.46f).score("fence", 0.21f);
    // All three stems have 80 cells, so size cannot decide which one supplies the paint; the
    // lighter first stem makes the choice visible.
    p.fill(5, 0, 4, 20, {61, 121, 61}).fill(30, 0, 4, 20, green).fill(60, 0, 4, 20, green);
    return p;
}

TEST(VistaDetection, WalkwayOfThreeStems) {
    const auto fit = VistaFit::detect(walkway().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::path);
    // The bounds enclose the stems, from column 5 through column 63, which is 59 columns.
    expectCells(fit->bounds(), 5, 0, 59, 20);
    EXPECT_EQ(fit->paint(), 0x3D793D);  // the first of the equal stems
    EXPECT_TRUE(fit->profile().empty());
    EXPECT_TRUE(fit->valid());
}

TEST(VistaDetection, WalkwayStems) {
    // Only the third stem moves, so the span is measured from the fixed left edge at column 5: a
    // stem at x = 54 ends on column 57, giving 53 columns.
    auto third = [](int x, int y, int width, int height) {
        return
            [=](SurveyPainter& p) { p.fill(60, 0, 4, 20, grey).fill(x, y, width, height, green); };
    };
    // Each row keeps the other limits satisfied. The 14-row stem is six wide and has 84 cells, so
    // its height alone rejects it, and the 2 x 35 stem is tall enough but has only 70 cells. The
    // score rows show that outdoor must exceed 0.4, and that added cityscape and building scores
    // do not hide a walkway.
    expectCases(walkway,
                {
                    {"53 wide", third(54, 0, 4, 20), Kind::path},
                    {"52 wide", third(53, 0, 4, 20), std::nullopt},
                    {"starting on row 3", third(60, 3, 4, 20), Kind::path},
                    {"starting on row 4", third(60, 4, 4, 20), std::nullopt},
                    {"15 high", third(55, 0, 6, 15), Kind::path},
                    {"14 high", third(55, 0, 6, 14), std::nullopt},
                    {"71 cells",
                     [&](SurveyPainter& p) {
                         third(60, 0, 2, 35)(p);
                         // The extra cell touches the stem's right side at column 61, so it joins
                         // the patch and brings it to 71.
                         p.cell(62, 0, green);
                     },
                     Kind::path},
                    {"70 cells", third(60, 0, 2, 35), std::nullopt},
                    {"excluded cells join no stem",
                     [](SurveyPainter& p) { p.exclude(60, 0, 4, 20); }, std::nullopt},
                    {"outdoor at 0.4 goes to the forest pool",
                     [](SurveyPainter& p) { p.score("outdoor", 0.4f); }, std::nullopt},
                    {"outdoor just above 0.4", [](SurveyPainter& p) { p.score("outdoor", 0.41f); },
                     Kind::path},
                    {"after the deck's labels",
                     [](SurveyPainter& p) { p.score("cityscape", 0.31f).score("building", 0.31f); },
                     Kind::path},
                });
}

// --- Pond

// A wide pale far shore at the top and a pale near shore below its middle.
SurveyPainter pond() {
    SurveyPainter p(grey);
    p.score("outdoor", 0.45f).score("lake", 0.46f).score("structure", 0.31f);
    // The shores differ by two units in each channel, so the expected paint tells which of them
    // was sampled.
    p.fill(10, 0, 60, 6, pale).fill(20, 46, 30, 20, {152, 162, 182});
    return p;
}

// The far shore's middle is row 0 + 3 and the near shore's is 46 + 10 = 56. The pond runs between
// these middles across the full width, so it is 53 rows high, and its paint comes from the near
// shore.
TEST(VistaDetection, PondBetweenItsShores) {
    SurveyPainter p = pond();
    // Shades the first band only. The profile here is scaled over 36 rows, so row 9 gives 80 * 9 /
    // 36 = 20.
    p.row(9, 0, 11, shade);
    const auto fit = VistaFit::detect(p.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::pond);
    expectCells(fit->bounds(), 0, 3, 96, 53);
    EXPECT_EQ(fit->paint(), 0x98A2B6);
    EXPECT_EQ(fit->profile(), (Profile{20, 80, 80, 80, 80, 80, 80, 80}));  // row 9 of 36
}

TEST(VistaDetection, PondShores) {
    // Replaces the near shore and leaves the far one on columns 10...69, the span against which
    // the near shore's centre is tested.
    auto near = [](int x, int y, int width, int height) {
        return
            [=](SurveyPainter& p) { p.fill(20, 46, 30, 20, grey).fill(x, y, width, height, pale); };
    };
    // A near shore at x = 55 is centred on 55 + 15 = 70, just at the far shore's end at 10 + 60;
    // one column further it fails. The size limit falls between 21 x 11 = 231 cells and one fewer.
    // A shore over rows 40...59 has its middle on row 50, which is still too high.
    expectCases(
        pond, {
                  {"near shore centred at the far shore's end", near(55, 46, 30, 20), Kind::pond},
                  {"near shore centred past it", near(56, 46, 30, 20), std::nullopt},
                  {"231 cells", near(20, 56, 21, 11), Kind::pond},
                  {"230 cells",
                   [&](SurveyPainter& p) {
                       near(20, 56, 21, 11)(p);
                       p.cell(20, 56, grey);
                   },
                   std::nullopt},
                  {"middle on row 50", near(20, 40, 30, 20), std::nullopt},
                  {"far shore 44 wide", [](SurveyPainter& p) { p.fill(54, 0, 16, 6, grey); },
                   std::nullopt},
                  {"far shore from row 5", [](SurveyPainter& p) { p.fill(10, 0, 60, 5, grey); },
                   std::nullopt},
                  // Only the first wide top patch is tried as the far shore.
                  {"a second far shore does not help",
                   [](SurveyPainter& p) {
                       // Two top patches, each 47 columns wide, with columns 47 and 48 between
                       // them to keep them apart. The near shore is centred on column 75, under
                       // the second patch but beyond the first.
                       p.fill(10, 0, 60, 6, grey).fill(0, 0, 47, 3, pale).fill(49, 0, 47, 2, pale);
                       p.fill(20, 46, 30, 20, grey).fill(60, 46, 30, 20, pale);
                   },
                   std::nullopt},
                  {"the same without the first",
                   [](SurveyPainter& p) {
                       // The second patch and the near shore are as before, so the answer changes
                       // only because the first patch is gone.
                       p.fill(10, 0, 60, 6, grey).fill(49, 0, 47, 2, pale);
                       p.fill(20, 46, 30, 20, grey).fill(60, 46, 30, 20, pale);
                   },
                   Kind::pond},
              });
}

// --- Lookout

SurveyPainter overlook() {
    SurveyPainter p(grey);
    p.score("outdoor", 0.45f);
    lookout(p);
    return p;
}

// Unlike the deck and the pond, the bounds are those of the patch itself, hole included, and there
// is no profile.
TEST(VistaDetection, LookoutOnTheOrangeFrame) {
    const auto fit = VistaFit::detect(overlook().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::overlook);
    expectCells(fit->bounds(), 40, 50, 20, 15);
    EXPECT_EQ(fit->paint(), 0xDC8C28);
    EXPECT_TRUE(fit->profile().empty());
}

TEST(VistaDetection, LookoutLooksAtTheLargestPatchOnly) {
    // A 20 x 20 frame from row y instead.
    auto frame = [](int y) {
        // Moves a 20 x 20 frame with a 14 x 14 hole, 204 cells. Its middle is y + 10, so y = 25
        // and y = 26 stand on either side of the limit.
        return [=](SurveyPainter& p) {
            p.fill(40, 50, 20, 15, grey).fill(40, y, 20, 20, orange).fill(43, y + 3, 14, 14, grey);
        };
    };
    // The 30 x 30 block outgrows the 174-cell frame and is rejected for being solid, and the frame
    // is not tried after it; the 10 x 10 block is too small to take its place. The aspect
    // stretches cells: 15 / (20 * 0.46875) = 1.6 is still accepted, while 0.46 gives about 1.63.
    expectCases(
        overlook,
        {
            {"a larger solid block first", [](SurveyPainter& p) { p.fill(0, 0, 30, 30, orange); },
             std::nullopt},
            {"a smaller solid block after it",
             [](SurveyPainter& p) { p.fill(0, 0, 10, 10, orange); }, Kind::overlook},
            {"upright 1.6", [](SurveyPainter& p) { p.aspect(0.46875); }, Kind::overlook},
            {"upright past 1.6", [](SurveyPainter& p) { p.aspect(0.46); }, std::nullopt},
            {"middle on row 35", frame(25), std::nullopt},
            {"middle on row 36", frame(26), Kind::overlook},
            {"filled", [](SurveyPainter& p) { p.fill(40, 50, 20, 15, orange); }, std::nullopt},
            {"after the pond's labels",
             [](SurveyPainter& p) { p.score("lake", 0.46f).score("structure", 0.31f); },
             Kind::overlook},
        });
}

// --- Harbor

// Sky on the top ten rows, a hillside over rows 20...49 and the water over rows 50...85 with
// two boats on it, 16 columns apart.
SurveyPainter harbor() {
    SurveyPainter p(grey);
    p.score("outdoor", 0.51f).score("lake", 0.51f).score("hill", 0.41f).score("boat", 0.16f);
    // Sky and water share a color, so the grey rows 10...19 and the hillside are what keep them
    // apart.
    p.fill(0, 0, 96, 10, skyBlue).fill(0, 20, 96, 30, hillside).fill(0, 50, 96, 36, skyBlue);
    p.fill(24, 66, 8, 2, dark).fill(40, 66, 8, 2, dark);
    return p;
}

TEST(VistaDetection, HarborWithItsBoats) {
    const auto fit = VistaFit::detect(harbor().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::harbor);
    // The harbor starts at the hill's top row and reaches the bottom edge, although the water
    // stops at row 85.
    EXPECT_EQ(fit->bounds(), (geo::Rect{{0, 20.0 / 96}, {1, 1 - 20.0 / 96}}));
    EXPECT_EQ(fit->paint(), 0x6496DC);
    // Here the profile holds grid rows, not the scaled depths of the deck: the hill starts on row
    // 20 in every band.
    EXPECT_EQ(fit->profile(), Profile(8, 20));
    EXPECT_EQ(fit->boats(),
              (std::vector<geo::Point>{{28.0 / 96, 67.0 / 96}, {44.0 / 96, 67.0 / 96}}));
    EXPECT_TRUE(fit->valid());
}

// A harbor needs two acceptable boats that lie apart, so spoiling the second boat is enough to
// lose the answer.
TEST(VistaDetection, HarborBoatSpacing) {
    // The first boat is centred on (28, 67); the second one moves.
    auto second = [](int x, int y, int width = 8, int height = 2) {
        return [=](SurveyPainter& p) {
            p.fill(40, 66, 8, 2, skyBlue).fill(x, y, width, height, dark);
        };
    };
    // Spacing is judged on each axis alone: 16 / 96 across or 12 / 96 down suffices. The second
    // row fails both, though its straight-line distance of about 0.177 exceeds the 0.167 accepted
    // above it. The later rows test a boat's shape and the water around it: four grey cells of the
    // eight below reject it, three do not.
    expectCases(harbor, {
                            {"0.167 across", second(40, 66), Kind::harbor},
                            {"0.156 across and 0.083 down is close", second(39, 74), std::nullopt},
                            {"0.125 down", second(24, 78), Kind::harbor},
                            {"0.115 down is close", second(24, 77), std::nullopt},
                            {"one row high", second(40, 66, 8, 1), std::nullopt},
                            {"five wide", second(40, 66, 5, 2), std::nullopt},
                            {"upright", second(40, 66, 6, 6), std::nullopt},
                            {"touching the water's top row", second(40, 50), std::nullopt},
                            {"half the row below is no water",
                             [](SurveyPainter& p) { p.row(68, 40, 43, grey); }, std::nullopt},
                            {"less than half", [](SurveyPainter& p) { p.row(68, 40, 42, grey); },
                             Kind::harbor},
                            {"the row above is no water",
                             [](SurveyPainter& p) { p.row(65, 40, 47, grey); }, std::nullopt},
                        });
}

// Five boats lie 20 columns apart, all well spaced. The four leftmost are returned in order and
// the one at column 84 is dropped.
TEST(VistaDetection, HarborTakesFourBoatsAtMost) {
    SurveyPainter p = harbor();
    p.fill(24, 66, 24, 2, skyBlue);
    for (const int x : {4, 24, 44, 64, 84}) p.fill(x, 60, 8, 2, dark);
    const auto fit = VistaFit::detect(p.survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->boats(), (std::vector<geo::Point>{{8.0 / 96, 61.0 / 96},
                                                     {28.0 / 96, 61.0 / 96},
                                                     {48.0 / 96, 61.0 / 96},
                                                     {68.0 / 96, 61.0 / 96}}));
}

// The hill is cut at band edges: grey from column 72 leaves six bands, from column 60 only five.
// Either boat or watercraft can supply the boat score, but one of them is needed.
TEST(VistaDetection, HarborSkyWaterAndHill) {
    expectCases(
        harbor,
        {
            {"8 sky rows", [](SurveyPainter& p) { p.fill(0, 8, 96, 2, grey); }, Kind::harbor},
            {"7 sky rows", [](SurveyPainter& p) { p.fill(0, 7, 96, 3, grey); }, std::nullopt},
            {"59 sky cells a row", [](SurveyPainter& p) { p.fill(59, 0, 37, 10, grey); },
             std::nullopt},
            {"hill in six bands", [](SurveyPainter& p) { p.fill(72, 20, 24, 30, grey); },
             Kind::harbor},
            {"hill in five bands", [](SurveyPainter& p) { p.fill(60, 20, 36, 30, grey); },
             std::nullopt},
            {"hill of six rows", [](SurveyPainter& p) { p.fill(0, 20, 96, 24, grey); },
             std::nullopt},
            {"no boat label", [](SurveyPainter& p) { p.score("boat", 0); }, std::nullopt},
            {"watercraft instead",
             [](SurveyPainter& p) { p.score("boat", 0).score("watercraft", 0.16f); }, Kind::harbor},
        });
}

// Detection does not filter by valid(), so a caller has to check the fit it receives.
TEST(VistaDetection, HarborMeasuredBelowRow80IsReturnedInvalid) {
    SurveyPainter p(grey);
    p.score("outdoor", 0.51f).score("lake", 0.51f).score("hill", 0.41f).score("boat", 0.16f);
    // The hill covers columns 0...71, which gives the six bands a harbor needs; the last two bands
    // have no hill.
    p.fill(0, 0, 96, 10, skyBlue).fill(0, 20, 72, 62, hillside).fill(0, 82, 96, 14, skyBlue);
    p.fill(24, 86, 8, 2, dark).fill(40, 86, 8, 2, dark);
    const auto fit = VistaFit::detect(p.survey());
    ASSERT_TRUE(fit);
    // Bands without a hill take the water's top row instead, here 82, which is past the largest
    // valid value of 80.
    EXPECT_EQ(fit->profile(), (Profile{20, 20, 20, 20, 20, 20, 82, 82}));
    EXPECT_FALSE(fit->valid());
}

// --- Suncatcher

// A warm floor, eight rows of wood with leaves beside four of them, and a bright spot over a
// deep blue cell above the floor.
SurveyPainter suncatcher() {
    SurveyPainter p(grey);
    p.score("outdoor", 0.51f).score("wood_processed", 0.51f).score("furniture", 0.26f);
    p.score("table", 0.26f).score("fence", 0.31f);
    // Wood and leaves share rows 30...33, with 70 wood cells and 26 leaf cells filling the width.
    p.fill(10, 70, 50, 9, warm).fill(0, 30, 70, 8, wood).fill(70, 30, 26, 4, green);
    p.fill(30, 50, 3, 2, bright).cell(31, 53, deepBlue);
    return p;
}

TEST(VistaDetection, SuncatcherOverItsFloor) {
    const auto fit = VistaFit::detect(suncatcher().survey());
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->kind(), Kind::suncatcher);
    // Columns come from the floor, 10...59. Rows run from the top of the bright spot at 50 to the
    // floor's last row at 78, so 29 rows.
    expectCells(fit->bounds(), 10, 50, 50, 29);
    EXPECT_EQ(fit->paint(), 0xDC965A);
    EXPECT_TRUE(fit->profile().empty());
    EXPECT_FALSE(fit->boats());
}

// Rows come mostly in pairs around a limit, with the fixture itself as the accepted side where a
// single row is shown.
TEST(VistaDetection, SuncatcherTests) {
    // The wood is measured from first row to last, 37 - 30 = 7, so eight painted rows count as
    // seven. Distances below the spot count from row 52, the first one under it: deep blue on row
    // 54 is two below and passes, on row 55 it is three below and fails.
    expectCases(
        suncatcher,
        {
            {"7 rows from top to bottom wood row", unchanged, Kind::suncatcher},
            {"6 rows", [](SurveyPainter& p) { p.row(37, 0, 69, grey); }, std::nullopt},
            {"63 wood cells a row", [](SurveyPainter& p) { p.fill(63, 30, 7, 8, grey); },
             std::nullopt},
            {"3 leaf rows", [](SurveyPainter& p) { p.row(33, 70, 95, grey); }, std::nullopt},
            {"deep blue two rows below the spot",
             [](SurveyPainter& p) { p.cell(31, 53, grey).cell(32, 54, deepBlue); },
             Kind::suncatcher},
            {"deep blue three rows below",
             [](SurveyPainter& p) { p.cell(31, 53, grey).cell(31, 55, deepBlue); }, std::nullopt},
            {"spot ending 4 rows above the floor",
             [](SurveyPainter& p) {
                 // Moves the spot and its blue cell together, so that only the gap to the floor
                 // changes. The spot ends before row 66, and 70 - 66 = 4 is too close.
                 p.fill(30, 50, 3, 2, grey)
                     .cell(31, 53, grey)
                     .fill(30, 64, 3, 2, bright)
                     .cell(31, 66, deepBlue);
             },
             std::nullopt},
            {"spot ending 5 rows above the floor",
             [](SurveyPainter& p) {
                 // One row higher, the gap is 70 - 65 = 5 and the spot is accepted.
                 p.fill(30, 50, 3, 2, grey)
                     .cell(31, 53, grey)
                     .fill(30, 63, 3, 2, bright)
                     .cell(31, 65, deepBlue);
             },
             Kind::suncatcher},
            {"floor of 8 rows", [](SurveyPainter& p) { p.row(78, 10, 59, grey); }, std::nullopt},
            {"table at 0.25", [](SurveyPainter& p) { p.score("table", 0.25f); }, std::nullopt},
        });
}

}  // namespace
}  // namespace qv

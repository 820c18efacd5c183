// The street landscape on painted photos without a theme: the railway crossing and the
// riverside under an open sky, then which search the street start and the labels allow.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/LandscapeScenes.h"

namespace qv {
namespace {

using test::cells;
using test::Rgb;
using test::SurveyPainter;
using Structure = StreetscapeFit::Structure;

// --- Railway crossing ---

constexpr Rgb signalLight{230, 180, 60};

// A lamp (a short run of signal cells) at row 20, columns 40...44, a second one `dy` rows below
// and `dx` columns over, and a level bar of signal cells `gap` rows below the first.
struct Crossing {
    // The cases below name only the fields they change. Designated initializers must follow
    // declaration order, so moving aspect ahead of gap would stop {.gap = 42, .aspect = 0.05} from
    // compiling.
    int dy = 2, dx = 0, gap = 9;
    int lampEnd = 44;  // the lamps' last column (before dx)
    bool secondLamp = true;
    bool litBelowFirst = false;  // a lit cell under the first lamp's middle
    double aspect = 1;

    SceneSurvey survey() const {
        SurveyPainter p({40, 40, 40});
        // The end column is inclusive, so the default lamp covers five cells, 40 to 44. The second
        // lamp has the same length and is only shifted: dy = 1 and dx = 2 put it on row 21,
        // columns 42 to 46.
        p.row(20, 40, lampEnd, signalLight);
        // Grey rather than the signal colour, so the cell under the lamp stops being dark without
        // adding another signal run.
        if (litBelowFirst) p.row(21, 40, 44, {150, 150, 150});
        if (secondLamp) p.row(20 + dy, 40 + dx, lampEnd + dx, signalLight);
        // The bar runs from column 20 to 60, a span of 40, well past the 22 that the cases still
        // accept for a lamp. With the default gap it lies on row 29.
        p.row(20 + gap, 20, 60, signalLight);
        // Each score sits 0.1 above the value at which NeedsItsLabelsUnderAnOpenSky expects a
        // refusal, so a missing record in the geometry cases comes from the painted shapes and not
        // from the labels.
        p.score("outdoor", 0.7f)
            .score("sky", 0.5f)
            .score("railroad", 0.4f)
            .score("traffic_light", 0.5f);
        return p.aspect(aspect).survey();
    }
};

struct CrossingCase {
    const char* name;
    Crossing crossing;
    bool found;
};
// GoogleTest finds this overload through the argument's namespace, and PrintToStringParamName
// builds the test's name from it. Case names must therefore be unique and made of letters, digits
// and underscores only.
void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.name;
}

class RailwayCrossingTest : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(RailwayCrossingTest, PairsTwoSignalPostsAboveTheBar) {
    const auto fit = StreetscapeFit::landscape(GetParam().crossing.survey(), 96);
    EXPECT_EQ(fit.has_value(), GetParam().found);
}

// The cases stand in pairs on either side of a limit. The bar may lie 9 to 42 rows below the first
// lamp, and the second lamp up to 5 rows lower and 2 columns over. The number in the lampOf names
// is lampEnd minus 40, the distance from first to last column: 4 (the default) and 22 pass, 3 and
// 23 do not.
INSTANTIATE_TEST_SUITE_P(
    Posts, RailwayCrossingTest,
    ::testing::Values(CrossingCase{"barNineBelow", {}, true},
                      CrossingCase{"barEightBelow", {.gap = 8}, false},
                      CrossingCase{"bar42Below", {.gap = 42}, true},
                      CrossingCase{"bar43Below", {.gap = 43}, false},
                      CrossingCase{"secondPostFiveBelow", {.dy = 5}, true},
                      CrossingCase{"secondPostSixBelow", {.dy = 6}, false},
                      CrossingCase{"secondPostRightBelowTwoOver", {.dy = 1, .dx = 2}, true},
                      CrossingCase{"secondPostThreeOver", {.dx = 3}, false},
                      CrossingCase{"singlePost", {.secondLamp = false}, false},
                      // A lamp lit all round is no post.
                      CrossingCase{"firstLampLitAllRound", {.litBelowFirst = true}, false},
                      CrossingCase{"lampOf22Columns", {.lampEnd = 62}, true},
                      CrossingCase{"lampOf23Columns", {.lampEnd = 63}, false},
                      CrossingCase{"lampOf3Columns", {.lampEnd = 43}, false}),
    ::testing::PrintToStringParamName());

// The expected box starts at the first lamp's row, 20, and is 19 rows high, so it ends ten rows
// below the bar's row 29. It takes the full width of 96 columns although the bar is narrower. At
// aspect 1 the rise is that height over the grid, 19 / 96. A plain TEST can share the fixture's
// name because the parameterized suite is registered with the prefix Posts.
TEST(RailwayCrossingTest, SpansFromThePostToBelowTheBar) {
    const auto fit = StreetscapeFit::landscape(Crossing{}.survey(), 96);
    ASSERT_TRUE(fit);
    // The dark street is non-sky everywhere, so every band's roof is row 0.
    EXPECT_EQ(*fit, StreetscapeFit(Structure::railSignal, cells(0, 20, 96, 19), 0xF5B925,
                                   std::vector<std::int64_t>(8, 0), std::nullopt, 19 / 96.0));
    // A very wide photo gives a flat crossing: returned as measured, and invalid.
    const auto wide = StreetscapeFit::landscape(Crossing{.aspect = 6}.survey(), 96);
    ASSERT_TRUE(wide);
    // The aspect divides the rise: 19 / 96 is about 0.198, and a sixth of that is about 0.033. A
    // record still comes back, so callers have to ask valid() and cannot rely on the optional
    // alone.
    EXPECT_DOUBLE_EQ(*wide->rise(), 19 / 96.0 / 6);
    EXPECT_FALSE(wide->valid());
    // A tall one stops at 4.
    EXPECT_EQ(*StreetscapeFit::landscape(Crossing{.gap = 42, .aspect = 0.05}.survey(), 96)->rise(),
              4);
}

TEST(RailwayCrossingTest, NeedsItsLabelsUnderAnOpenSky) {
    // One label at a time drops to a value that is just not enough, while the other three keep
    // their passing scores. The survey is rebuilt on each turn so that an earlier lowered label
    // cannot cause the refusal.
    for (auto [label, value] : std::vector<std::pair<const char*, float>>{
             {"outdoor", 0.6f}, {"sky", 0.4f}, {"railroad", 0.3f}, {"traffic_light", 0.4f}}) {
        SceneSurvey survey = Crossing{}.survey();
        survey.scores[label] = value;
        EXPECT_FALSE(StreetscapeFit::landscape(survey, 96)) << label;
    }
}

// --- Riverside ---

constexpr Rgb water{100, 130, 140};

// Blocks from the given rows (no band lower than row 50) with daylight runs in rows 52 and 68.
struct River {
    // One roof row for each of eight bands, 12 columns wide, and a smaller row means a taller
    // block. Roofs must stay above row 52, otherwise the runs would be painted on open sky instead
    // of between buildings.
    std::array<int, 8> heights{30, 30, 35, 35, 40, 40, 45, 45};
    // Nine cells, the narrowest upper channel the cases accept. The run in row 68 has 17, the
    // narrowest lower one.
    std::vector<std::pair<int, int>> row52{{40, 49}};  // runs [start, end)
    std::vector<std::pair<int, int>> row68{{30, 47}};
    LabelScores scores{{"outdoor", 0.7f}, {"sky", 0.5f}, {"river", 0.5f}, {"building", 0.4f}};

    SceneSurvey survey() const {
        SurveyPainter p({150, 170, 200});
        for (int j = 0; j < 8; ++j) p.fill(12 * j, heights[j], 12, 96 - heights[j], {60, 60, 70});
        // Runs are half open but the painter takes an inclusive last column, hence b - 1: {40, 49}
        // paints columns 40 to 48. The blocks must be filled first, or they would cover the water.
        for (auto [a, b] : row52) p.row(52, a, b - 1, water);
        for (auto [a, b] : row68) p.row(68, a, b - 1, water);
        return p.scores(scores).survey();
    }
};

// The box reaches from the highest roof, row 30, down 50 rows to row 80, twelve below the lower
// channel. Its colour 0x64828C is the painted water, 100, 130, 140, and the roofs come back band
// by band. Here the rise is a width, not a height: the lower run of 47 - 30 = 17 columns over 96.
TEST(RiversideTest, MeasuresTheWideningChannel) {
    const auto fit = StreetscapeFit::landscape(River{}.survey(), 96);
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, StreetscapeFit(Structure::river, cells(0, 30, 96, 50), 0x64828C,
                                   {30, 30, 35, 35, 40, 40, 45, 45}, std::nullopt, 17 / 96.0));
}

struct RiverCase {
    const char* name;
    River river;
    std::optional<double> rise;  // the record's rise, nothing for no record
};
void PrintTo(const RiverCase& c, std::ostream* os) {
    *os << c.name;
}

class RiverChannelTest : public ::testing::TestWithParam<RiverCase> {};

TEST_P(RiverChannelTest, NeedsAWiderChannelBelowTheMiddleOfTheUpperOne) {
    const auto fit = StreetscapeFit::landscape(GetParam().river.survey(), 96);
    // This has to be an ASSERT: it stops a case whose record is unexpectedly present or missing
    // before the rises are compared.
    ASSERT_EQ(fit.has_value(), GetParam().rise.has_value());
    if (fit) {
        // Compared exactly, with no tolerance, so the cases write the expected rise as the same
        // quotient. The 96.0 matters, since 17 / 96 in integers would be 0.
        EXPECT_EQ(fit->rise(), GetParam().rise);
    }
}

// The upper run {40, 49} has its middle at (40 + 49) / 2 = 44, and the lower run must contain that
// column: {44, 61} does, {27, 44} ends just before it. In equalRunsTakeTheLeft both runs have 17
// columns, and choosing the right one would give a record, so the expected nothing proves the left
// was taken. In the roof cases the highest roof must be above row 44, and roofs differing by only
// 4 rows are too even.
INSTANTIATE_TEST_SUITE_P(
    Channels, RiverChannelTest,
    ::testing::Values(
        RiverCase{"upperOf8", {.row52 = {{40, 48}}}, std::nullopt},
        RiverCase{"lowerOf16", {.row68 = {{30, 46}}}, std::nullopt},
        RiverCase{"lowerOf85", {.row68 = {{5, 90}}}, 85 / 96.0},
        RiverCase{"lowerOf86", {.row68 = {{5, 91}}}, std::nullopt},
        // The upper channel's middle is column 44.
        RiverCase{"lowerStartsAtTheMiddle", {.row68 = {{44, 61}}}, 17 / 96.0},
        RiverCase{"lowerStartsPastTheMiddle", {.row68 = {{45, 62}}}, std::nullopt},
        RiverCase{"lowerEndsAtTheMiddle", {.row68 = {{27, 44}}}, std::nullopt},
        // Of two equal runs the left one is the channel; a longer one wins wherever it is.
        RiverCase{"equalRunsTakeTheLeft", {.row68 = {{5, 22}, {40, 57}}}, std::nullopt},
        RiverCase{"longerRunOnTheRight", {.row68 = {{5, 22}, {40, 58}}}, 18 / 96.0},
        RiverCase{"upperRunsTakeTheLeft", {.row52 = {{10, 19}, {40, 49}}}, std::nullopt},
        RiverCase{"highestRoofAt44", {.heights = {44, 44, 50, 50, 50, 50, 50, 50}}, std::nullopt},
        RiverCase{"highestRoofAt43", {.heights = {43, 44, 50, 50, 50, 50, 50, 50}}, 17 / 96.0},
        RiverCase{"roofsWithin4", {.heights = {40, 40, 44, 44, 44, 44, 44, 44}}, std::nullopt},
        RiverCase{
            "apartmentsInsteadOfBuildings",
            {.scores = {{"outdoor", 0.7f}, {"sky", 0.5f}, {"river", 0.5f}, {"apartment", 0.36f}}},
            17 / 96.0},
        RiverCase{"buildingsAt035",
                  {.scores = {{"outdoor", 0.7f},
                              {"sky", 0.5f},
                              {"river", 0.5f},
                              {"building", 0.35f},
                              {"apartment", 0.2f}}},
                  std::nullopt}),
    ::testing::PrintToStringParamName());

// --- The street start and the labels of step 2 ---

enum class Scene { stairs, stairsAt20, stairsAt26, stairsAt79, track, shop };

// Paints the chosen scene and gives it the case's labels, so shape and scores vary independently.
// That lets a case put stairs labels on a railway picture.
SceneSurvey scene(Scene s, const LabelScores& scores) {
    auto paint = [&]() -> SurveyPainter {
        switch (s) {
            case Scene::stairs:
                return test::Stairs{}.paint();
            case Scene::stairsAt20:
                return test::Stairs{.j = 20}.paint();
            case Scene::stairsAt26:
                return test::Stairs{.j = 26}.paint();
            case Scene::stairsAt79:
                return test::Stairs{.j = 79}.paint();
            case Scene::track:
                return test::Track{}.paint();
            case Scene::shop:
                // The shop leaves the switch and is painted by the return after it, which gives
                // every path a value. A new enumerator without its own case would silently be
                // painted as a shop too.
                break;
        }
        return test::Shop{}.paint();
    };
    return paint().scores(scores).survey();
}

// Takes the base scores by value, so the shared label constants stay unchanged. Entries in more
// replace those with the same label or are added; the remaining ones are kept.
LabelScores with(LabelScores scores, const LabelScores& more) {
    for (const auto& [label, value] : more) scores[label] = value;
    return scores;
}

struct StartCase {
    const char* name;
    Scene scene;
    LabelScores scores;
    // The second argument of landscape(), a row of the 96-row grid. 0 searches from the top, and
    // 96 lies just past the last row, 95.
    int streetStart;
    std::optional<Structure> found;
};
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class StreetStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StreetStartTest, ChoosesTheSearch) {
    const StartCase& c = GetParam();
    const auto fit = StreetscapeFit::landscape(scene(c.scene, c.scores), c.streetStart);
    // Only the kind of structure is compared, not its box or rise. An empty fit becomes an empty
    // optional, so one comparison covers both finding nothing and finding the wrong thing.
    EXPECT_EQ(fit ? std::optional(fit->structure()) : std::nullopt, c.found);
}

using test::kRailwayLabels;
using test::kShopLabels;
using test::kStairsLabels;

// The start matters differently per scene: the stairs are still found from 79, while the railway
// is lost from 30 and the shop already from 5. Outdoor also weighs differently: 0.45 is enough for
// the shop but not for the stairs, and 0.4 is too little for the shop as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreetStartTest,
    ::testing::Values(
        StartCase{"stairsFrom0", Scene::stairs, kStairsLabels, 0, Structure::stairs},
        // 96, the usual start: nothing below it.
        StartCase{"stairsFrom96", Scene::stairs, kStairsLabels, 96, std::nullopt},
        StartCase{"stairsFrom80", Scene::stairsAt79, kStairsLabels, 80, std::nullopt},
        StartCase{"stairsFrom79", Scene::stairsAt79, kStairsLabels, 79, Structure::stairs},
        // The search starts at the street start, and never above row 24.
        StartCase{"stairsAt26From10", Scene::stairsAt26, kStairsLabels, 10, Structure::stairs},
        StartCase{"stairsAt20From10", Scene::stairsAt20, kStairsLabels, 10, std::nullopt},
        StartCase{"stairsAt26From26", Scene::stairsAt26, kStairsLabels, 26, Structure::stairs},
        StartCase{"stairsAt26From27", Scene::stairsAt26, kStairsLabels, 27, std::nullopt},
        StartCase{"stairsNeedStructure", Scene::stairs, with(kStairsLabels, {{"structure", 0.5f}}),
                  0, std::nullopt},
        // People block only a search from the top.
        StartCase{"people030From0", Scene::stairs, with(kStairsLabels, {{"people", 0.3f}}), 0,
                  std::nullopt},
        StartCase{"people029From0", Scene::stairs, with(kStairsLabels, {{"people", 0.29f}}), 0,
                  Structure::stairs},
        StartCase{"people090From30", Scene::stairs, with(kStairsLabels, {{"people", 0.9f}}), 30,
                  Structure::stairs},
        StartCase{"railwayFrom0", Scene::track, kRailwayLabels, 0, Structure::track},
        StartCase{"railwayFrom30", Scene::track, kRailwayLabels, 30, std::nullopt},
        StartCase{"railwayPeople030", Scene::track, with(kRailwayLabels, {{"people", 0.3f}}), 0,
                  std::nullopt},
        // The stairs labels choose the stairs search; its nothing is the answer.
        StartCase{"stairsLabelsOnTheRailway", Scene::track, with(kRailwayLabels, kStairsLabels), 0,
                  std::nullopt},
        StartCase{"railwayNeedsTrackRail", Scene::track,
                  with(kRailwayLabels, {{"track_rail", 0.5f}}), 0, std::nullopt},
        StartCase{"outdoor051Shop", Scene::shop, with(kShopLabels, {{"outdoor", 0.51f}}), 0,
                  Structure::storefront},
        StartCase{"outdoor050Shop", Scene::shop, with(kShopLabels, {{"outdoor", 0.5f}}), 0,
                  Structure::storefront},
        StartCase{"outdoor045Shop", Scene::shop, kShopLabels, 0, Structure::storefront},
        StartCase{"outdoor045ShopFrom5", Scene::shop, kShopLabels, 5, std::nullopt},
        StartCase{"outdoor040Shop", Scene::shop, with(kShopLabels, {{"outdoor", 0.4f}}), 0,
                  std::nullopt},
        StartCase{"outdoor045Stairs", Scene::stairs, with(kStairsLabels, {{"outdoor", 0.45f}}), 0,
                  std::nullopt},
        StartCase{"outdoorMissingShop",
                  Scene::shop,
                  {{"street", 0.4f}, {"window", 0.5f}, {"storefront", 0.3f}, {"building", 0.3f}},
                  0,
                  std::nullopt},
        StartCase{"outdoorMissingStairsFrom30",
                  Scene::stairs,
                  {{"stairs", 0.6f}, {"structure", 0.6f}},
                  30,
                  std::nullopt},
        StartCase{"outdoorZeroStairsFrom30", Scene::stairs,
                  with(kStairsLabels, {{"outdoor", 0.0f}}), 30, std::nullopt}),
    ::testing::PrintToStringParamName());

// Each label is set to exactly its threshold, so equality must be refused too. The case
// outdoor045Shop finds the storefront with the unchanged labels from the same start, which pins
// each refusal here on the one lowered label.
TEST(StreetStartTest, ShopGateNeedsEveryLabelAboveItsThreshold) {
    for (const auto& [label, threshold] : LabelScores{
             {"street", 0.35f}, {"window", 0.4f}, {"storefront", 0.25f}, {"building", 0.25f}}) {
        EXPECT_FALSE(StreetscapeFit::landscape(
            scene(Scene::shop, with(kShopLabels, {{label, threshold}})), 0))
            << label;
    }
}

}  // namespace
}  // namespace qv

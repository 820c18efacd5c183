/*
 * Checks how label scores and a photo become a scene charm. The first tests call the theme and
 * detail rules directly with tables of scores placed just above and at the thresholds. The later
 * ones run the whole recognition on a scripted vision service, which returns prepared observations
 * and records its calls, and on small drawn pictures whose colours are known exactly. Together
 * they cover the path from the size check through classification, score merging, colour sampling
 * and gate hint to the finished charm, and the points where it stops without a result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stop_token>
#include <vector>

#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/graphics/Image.h"
#include "testing/platform/ScriptedService.h"
#include "tests/main/keepsakes/charms/Pictures.h"

namespace qv {
namespace {

using Kind = SceneCharm::Kind;
using Detail = SceneCharm::Detail;

// One row of the theme table; an empty theme means that no step holds for these scores and this
// gate hint.
struct ThemeCase {
    LabelScores scores;
    bool gate;
    std::optional<Kind> theme;
};

// The rules are tried in order and the first that holds decides, so many rows carry a strong score
// for a later theme to show that it is passed over. Other rows come in pairs around a limit: "roe"
// at 0.16 with "sushi" at 0.31 gives roe, but at 0.15 the roe step fails and the same "sushi"
// score gives sushi. A score equal to the limit is not enough in such pairs.
TEST(SceneTheme, FirstHoldingStepWins) {
    const std::vector<ThemeCase> cases = {
        {{}, false, std::nullopt},
        {{}, true, std::nullopt},
        // Wildlife stops before every theme.
        {{{"animal", 0.45f}, {"ice_cream", 0.9f}}, false, std::nullopt},
        {{{"bird", 0.3f}, {"gull", 0.25f}, {"outdoor", 0.9f}}, true, std::nullopt},
        {{{"animal", 0.44f}, {"ice_cream", 0.9f}}, false, Kind::cone},
        // The gate hint with "outdoor" comes before any other theme.
        {{{"outdoor", 0.41f}, {"grill", 0.9f}, {"cookware", 0.9f}}, true, Kind::gate},
        {{{"outdoor", 0.4f}}, true, std::nullopt},
        {{{"outdoor", 0.9f}}, false, std::nullopt},
        {{{"grill", 0.61f}, {"cookware", 0.61f}}, false, Kind::grill},
        {{{"grill", 0.6f}, {"cookware", 0.9f}}, false, std::nullopt},
        {{{"illustrations", 0.31f}, {"sign", 0.26f}}, false, Kind::palette},
        {{{"illustrations", 0.31f}, {"sign", 0.25f}}, false, std::nullopt},
        {{{"crosswalk", 0.66f}, {"outdoor", 0.71f}}, false, Kind::skyline},
        {{{"crosswalk", 0.66f}, {"outdoor", 0.7f}}, false, std::nullopt},
        {{{"tulip", 0.51f}, {"blossom", 0.9f}}, false, Kind::parasol},
        // Step 7 before step 9; "grass" exactly at its threshold fails.
        {{{"blossom", 0.9f}, {"grass", 0.6f}}, false, Kind::parasol},
        {{{"blossom", 0.9f}, {"grass", 0.5f}}, false, Kind::fan},
        {{{"statue", 0.61f}, {"wood_processed", 0.61f}}, false, Kind::lantern},
        {{{"flower_arrangement", 0.61f}}, false, Kind::fan},
        {{{"flower_arrangement", 0.6f}}, false, std::nullopt},
        {{{"balloon", 0.56f}}, false, Kind::balloons},
        {{{"balloon", 0.55f}}, false, std::nullopt},
        {{{"costume", 0.19f}, {"celebration", 0.19f}, {"headgear", 0.11f}}, false, Kind::balloons},
        {{{"costume", 0.19f}, {"celebration", 0.19f}, {"headgear", 0.1f}}, false, std::nullopt},
        {{{"ice_cream", 0.4f}}, false, std::nullopt},
        {{{"roe", 0.2f}, {"salmon", 0.2f}}, false, Kind::roe},
        {{{"roe", 0.16f}, {"sushi", 0.31f}}, false, Kind::roe},
        {{{"roe", 0.15f}, {"sushi", 0.31f}}, false, Kind::sushi},
        {{{"sushi", 0.3f}}, false, std::nullopt},
        {{{"tableware", 0.66f}, {"plate", 0.51f}}, false, Kind::tea},
        {{{"tableware", 0.65f}, {"plate", 0.51f}}, false, std::nullopt},
        {{{"cableway", 0.46f}}, false, Kind::cableCar},
        {{{"watercraft", 0.31f}, {"water", 0.36f}}, false, Kind::sailboat},
        {{{"watercraft", 0.31f}, {"water", 0.35f}}, false, std::nullopt},
        {{{"sunset_sunrise", 0.51f}}, false, Kind::sunset},
        {{{"cityscape", 0.46f}}, false, Kind::skyline},
        {{{"building", 0.21f}, {"billboards", 0.36f}}, false, Kind::skyline},
        {{{"building", 0.21f}, {"sky", 0.81f}}, false, Kind::skyline},
        {{{"building", 0.2f}, {"sky", 1.0f}}, false, std::nullopt},
        // Step 24: "barrel" and "container" must both stay below 0.5; a missing one counts as 0.
        {{{"wood_processed", 0.8f}, {"lantern", 0.9f}}, false, Kind::lantern},
        {{{"wood_processed", 0.8f}, {"barrel", 0.5f}, {"lantern", 0.9f}}, false, std::nullopt},
        {{{"wood_processed", 0.8f}, {"container", 0.49f}, {"lantern", 0.9f}}, false, Kind::lantern},
        {{{"wood_processed", 0.7f}, {"lantern", 0.9f}}, false, std::nullopt},
        {{{"wood_processed", 0.8f}, {"window", 0.56f}}, false, Kind::lantern},
        {{{"wood_processed", 0.8f}, {"structure", 0.51f}, {"path", 0.31f}}, false, Kind::lantern},
        {{{"wood_processed", 0.8f}, {"structure", 0.51f}, {"decorative_plant", 0.51f}},
         false,
         Kind::lantern},
        {{{"wood_processed", 0.8f}, {"structure", 0.51f}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Spells out the scores for the failure message, since the rows have no names of their
        // own.
        std::string labels;
        for (const auto& [label, value] : c.scores)
            labels += label + "=" + std::to_string(value) + " ";
        EXPECT_EQ(SceneCharm::theme(c.scores, c.gate), c.theme) << labels << "gate " << c.gate;
    }
}

// One row of the detail table; the kind is given directly, so the scores need not be ones that
// would lead to that theme.
struct DetailCase {
    Kind kind;
    LabelScores scores;
    std::optional<Detail> detail;
};

// Details are also chosen by the first match within a theme. For the skyline, "crosswalk" beats
// "storefront", which beats "hill", which beats "billboards", even when the later label scores
// higher. The roe rows show a detail that another label can block: "salmon" at 0.2 counts with
// "seaweed" at 0.1 or missing, but not with "seaweed" at 0.15.
TEST(SceneTheme, Details) {
    const std::vector<DetailCase> cases = {
        {Kind::gate, {{"lake", 0.36f}}, Detail::lake},
        {Kind::gate, {{"lake", 0.35f}}, std::nullopt},
        {Kind::skyline, {{"crosswalk", 0.66f}, {"storefront", 0.9f}}, Detail::crossing},
        {Kind::skyline, {{"storefront", 0.26f}, {"hill", 0.9f}}, Detail::shop},
        {Kind::skyline, {{"hill", 0.56f}, {"billboards", 0.9f}}, Detail::hill},
        {Kind::skyline, {{"billboards", 0.36f}}, Detail::street},
        {Kind::skyline, {{"building", 0.89f}, {"sky", 1.0f}}, std::nullopt},
        {Kind::sunset, {{"storefront", 0.26f}}, Detail::shop},
        {Kind::sunset, {{"storefront", 0.25f}}, std::nullopt},
        {Kind::balloons, {{"costume", 0.19f}}, Detail::celebration},
        {Kind::lantern, {{"statue", 0.61f}, {"rocks", 0.9f}}, Detail::statue},
        {Kind::lantern, {{"rocks", 0.51f}, {"window", 0.9f}}, Detail::stone},
        {Kind::lantern, {{"window", 0.56f}}, Detail::window},
        {Kind::lantern, {{"window", 0.55f}}, std::nullopt},
        {Kind::sushi, {{"wasabi", 0.56f}}, Detail::chopsticks},
        {Kind::cone, {{"drinking_glass", 0.41f}}, Detail::glass},
        {Kind::tea, {{"spoon", 0.36f}}, Detail::spoon},
        {Kind::tea, {{"spoon", 0.35f}}, std::nullopt},
        {Kind::parasol, {{"tulip", 0.51f}}, Detail::tulip},
        {Kind::roe, {{"salmon", 0.2f}, {"seaweed", 0.1f}}, Detail::salmon},
        {Kind::roe, {{"salmon", 0.2f}}, Detail::salmon},
        {Kind::roe, {{"salmon", 0.2f}, {"seaweed", 0.15f}}, std::nullopt},
        {Kind::roe, {{"salmon", 0.15f}}, std::nullopt},
        // Themes without details, whatever the scores hold.
        {Kind::fan, {{"lake", 1.0f}, {"tulip", 1.0f}, {"costume", 1.0f}}, std::nullopt},
        {Kind::sailboat, {{"lake", 1.0f}, {"storefront", 1.0f}}, std::nullopt},
        {Kind::cableCar, {{"hill", 1.0f}}, std::nullopt},
        {Kind::grill, {{"spoon", 1.0f}}, std::nullopt},
        {Kind::palette, {{"statue", 1.0f}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SceneCharm::detail(c.kind, c.scores), c.detail) << SceneCharm::rawValue(c.kind);
    }
}

// --- recognize on the scripted service ---

using testing::picture;
using testing::Rgba;

// Grey with a red square in the middle: the accent is the red, the centre a mix of the red and
// a blue ring around it.
gfx::Image twoTone(int width = 96, int height = 96) {
    // Coordinates are scaled to a 96 x 96 grid first, so the pattern keeps its proportions at any
    // size. In that grid an 8 x 8 blue block (64 cells) sits inside a 48 x 48 red square (2240
    // cells left red), and the other 6912 cells are grey. The blue test must come first, because
    // its block also satisfies the red one.
    return picture(width, height, [=](int x, int y) {
        const int cx = x * 96 / width, cy = y * 96 / height;
        if (cx >= 44 && cx < 52 && cy >= 44 && cy < 52) return Rgba{40, 60, 220, 255};
        if (cx >= 24 && cx < 72 && cy >= 24 && cy < 72) return Rgba{220, 30, 30, 255};
        return Rgba{128, 128, 128, 255};
    });
}

// Passes the scores on one by one as the observations a classifier would return.
std::vector<vision::ClassificationObservation> observations(const LabelScores& scores) {
    std::vector<vision::ClassificationObservation> list;
    for (const auto& [label, value] : scores) list.push_back({label, value});
    return list;
}

// Takes a raw observation list instead of scores, so that a test can repeat a label or pass an
// empty list.
vision::ScriptedService::Script answering(std::vector<vision::ClassificationObservation> list) {
    vision::ScriptedService::Script script;
    script.classification = std::move(list);
    return script;
}

// The service is built directly in the caller's variable, since a returned temporary is not copied
// or moved.
vision::ScriptedService classifying(const LabelScores& scores) {
    return vision::ScriptedService(answering(observations(scores)));
}

// Both sides must reach 96: a side of 95 is refused even when the other is 4000.
TEST(SceneRecognition, TooSmallPhotosAreNotClassified) {
    auto vision = classifying({{"ice_cream", 0.9f}});
    EXPECT_FALSE(SceneCharm::recognize(vision, twoTone(95, 4000)));
    EXPECT_FALSE(SceneCharm::recognize(vision, twoTone(4000, 95)));
    // No recorded call means that the size is checked before the classifier is asked.
    EXPECT_TRUE(vision.calls().empty());

    auto recognition = SceneCharm::recognize(vision, twoTone(96, 96));
    ASSERT_TRUE(recognition);
    const auto calls = vision.calls();
    // The call log runs on from the refused photos, so exactly one entry belongs to the 96 x 96
    // photo.
    ASSERT_EQ(calls.size(), 1u);
    const auto& requests = calls[0].requests;
    EXPECT_TRUE(requests.classification);
    // Recognition asks for labels alone; none of these other requests may be made along with them.
    EXPECT_FALSE(requests.foregroundInstanceMask || requests.personSegmentation ||
                 requests.animalRecognition);
}

// Three ways to end without a recognition: the service reports a failure, the caller has
// cancelled, or the results hold no classification at all. The photo and the scores used would
// otherwise give a charm.
TEST(SceneRecognition, FailedCancelledOrListlessClassificationGivesNothing) {
    vision::ScriptedService::Script failure;
    failure.failure = "no model";
    vision::ScriptedService failing(failure);
    EXPECT_FALSE(SceneCharm::recognize(failing, twoTone()));

    auto vision = classifying({{"ice_cream", 0.9f}});
    std::stop_source stop;
    // Stop is requested before the call, which makes the outcome independent of timing.
    stop.request_stop();
    EXPECT_FALSE(SceneCharm::recognize(vision, twoTone(), stop.get_token()));
    EXPECT_EQ(vision.calls().size(), 1u);  // cancellation is read after classifying

    // A handler that answers without a classification list.
    vision::ScriptedService listless(vision::ScriptedService::Handler(
        [](const vision::Requests&, const gfx::Image&) { return vision::Results{}; }));
    EXPECT_FALSE(SceneCharm::recognize(listless, twoTone()));
}

// An empty list is an answer, unlike a missing one: the recognition exists, with no scores and no
// charm. Callers can thus tell "classified, no theme" from "not classified".
TEST(SceneRecognition, EmptyListIsClassifiedWithoutTheme) {
    vision::ScriptedService empty(answering({}));
    auto recognition = SceneCharm::recognize(empty, twoTone());
    ASSERT_TRUE(recognition);
    EXPECT_FALSE(recognition->charm);
    EXPECT_TRUE(recognition->scores.empty());
}

// Both photos are larger than the minimum and the label is strong enough for a cone, so the
// refusal comes from the pixels. One photo has a single colour throughout; the other is fully
// transparent in its left half.
TEST(SceneRecognition, UnsampleablePhotoGivesNothing) {
    auto vision = classifying({{"ice_cream", 0.9f}});
    const auto flat = picture(120, 120, [](int, int) { return Rgba{10, 200, 90, 255}; });
    EXPECT_FALSE(SceneCharm::recognize(vision, flat));
    const auto seeThrough = picture(120, 120, [](int x, int) {
        return x < 60 ? Rgba{0, 0, 0, 0} : Rgba{200, 20, 20, 255};
    });
    EXPECT_FALSE(SceneCharm::recognize(vision, seeThrough));
}

TEST(SceneRecognition, ScoresKeepTheLargerOfRepeatedLabels) {
    // The largest value stands in the middle, so keeping the first or the last would fail, as
    // would adding them up. It also decides the theme: 0.5 is enough for sushi, while 0.2 or 0.1
    // is not.
    vision::ScriptedService vision(answering({{"sushi", 0.2f}, {"sushi", 0.5f}, {"sushi", 0.1f}}));
    auto recognition = SceneCharm::recognize(vision, twoTone());
    ASSERT_TRUE(recognition);
    EXPECT_EQ(recognition->scores, (LabelScores{{"sushi", 0.5f}}));
    ASSERT_TRUE(recognition->charm);
    EXPECT_EQ(recognition->charm->kind, Kind::sushi);
}

// One photo is recognized under two themes to show that the accent depends on the theme while the
// shade does not. For sushi the accent is the pure red 220, 30, 30 and the shade is the grey that
// fills most of the picture.
TEST(SceneRecognition, CharmTakesTheSampleAndTheDetail) {
    const auto photo = twoTone();
    auto vision = classifying({{"sushi", 0.9f}, {"wasabi", 0.6f}});
    auto recognition = SceneCharm::recognize(vision, photo);
    // Checked before the reference below is bound, because it points into the recognition, which
    // must outlive it.
    ASSERT_TRUE(recognition && recognition->charm);
    const SceneCharm& charm = *recognition->charm;
    EXPECT_EQ(charm.accent, 0xDC1E1Eu);  // the most colourful frequent colour
    EXPECT_EQ(charm.shade, 0x808080u);
    ASSERT_TRUE(charm.appearance);
    EXPECT_EQ(charm.appearance->detail, Detail::chopsticks);

    // The cone takes the centre's colour instead: the red and blue of the middle block.
    auto cone = classifying({{"ice_cream", 0.9f}});
    auto sundae = SceneCharm::recognize(cone, photo);
    ASSERT_TRUE(sundae && sundae->charm);
    EXPECT_EQ(sundae->charm->kind, Kind::cone);
    EXPECT_NE(sundae->charm->accent, charm.accent);
    // 960 red and 64 blue pixels in the middle block: (208.75, 31.875, 41.875) truncated.
    EXPECT_EQ(sundae->charm->accent, 0xD01F29u);
    EXPECT_EQ(sundae->charm->shade, charm.shade);
}

// A red gate on green: two pillars 25 columns apart and bars in the given rows.
gfx::Image gate(std::vector<int> bars) {
    // The pillars are one pixel wide and 51 rows high, from row 10 to 60. Each bar is one row high
    // and 30 columns wide, reaching two columns beyond either pillar. The picture is 96 x 96 so
    // that these thin lines are not blurred or lost by scaling.
    constexpr Rgba red{220, 20, 20, 255}, green{40, 140, 40, 255};
    return picture(96, 96, [=](int x, int y) {
        const bool pillar = (x == 30 || x == 55) && y >= 10 && y < 61;
        const bool bar = std::find(bars.begin(), bars.end(), y) != bars.end() && x >= 28 && x < 58;
        return pillar || bar ? red : green;
    });
}

// The hint is read from the photo and then combined with the scores. Two bars eight rows apart
// count as beams and need only "outdoor" above 0.4. A weaker red structure also needs "lake" above
// 0.35, and without either pattern even strong scores give no gate.
TEST(SceneRecognition, GateHint) {
    struct Case {
        std::vector<int> bars;
        LabelScores scores;
        std::optional<Kind> theme;
        std::optional<Detail> detail;
    };
    const std::vector<Case> cases = {
        // Beams: bars 8 rows apart.
        {{12, 20}, {{"outdoor", 0.41f}}, Kind::gate, std::nullopt},
        {{12, 20}, {{"outdoor", 0.41f}, {"lake", 0.36f}}, Kind::gate, Detail::lake},
        {{12, 20}, {{"outdoor", 0.4f}}, std::nullopt, std::nullopt},
        // Red structure alone (three adjacent bars, no beam pair) needs "lake" above 0.35.
        {{12, 13, 14}, {{"outdoor", 0.41f}}, std::nullopt, std::nullopt},
        {{12, 13, 14}, {{"outdoor", 0.41f}, {"lake", 0.35f}}, std::nullopt, std::nullopt},
        {{12, 13, 14}, {{"outdoor", 0.41f}, {"lake", 0.36f}}, Kind::gate, Detail::lake},
        // No red structure at all: bars too close and only two of them.
        {{12, 14}, {{"outdoor", 0.9f}, {"lake", 0.9f}}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto vision = classifying(c.scores);
        auto recognition = SceneCharm::recognize(vision, gate(c.bars));
        // A recognition is expected in every row, including those without a theme; only the charm
        // inside it may be missing.
        ASSERT_TRUE(recognition);
        // Must stop the test on a mismatch, since the lines below read the charm whenever a theme
        // is expected.
        ASSERT_EQ(recognition->charm.has_value(), c.theme.has_value()) << c.bars.size();
        if (!c.theme) continue;
        EXPECT_EQ(recognition->charm->kind, *c.theme);
        EXPECT_EQ(recognition->charm->appearance->detail, c.detail);
    }
}

}  // namespace
}  // namespace qv

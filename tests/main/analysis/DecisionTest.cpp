// The keepsake decision's order through its real steps with scripted inputs: which readings run,
// in what order, and which result or reason wins.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <stop_token>
#include <string>
#include <vector>

#include "main/analysis/DecisionDetail.h"
#include "main/analysis/Sculptor.h"
#include "tests/main/analysis/MeasuredSamples.h"
#include "tests/main/analysis/ScriptedVision.h"

namespace qv {
namespace {

using Kind = charm::Kind;
using Case = Sculpture::Origin::Case;

// Stands in for a finished cut-out keepsake: an empty scene node, default pixels and a tiny
// picture. The tests look only at its origin kind and its bounds, so nothing else in it has to be
// realistic.
Sculpture cutoutKeepsake(geo::Rect bounds = {{0.1, 0.1}, {0.5, 0.5}}) {
    return Sculpture{
        scene::Node::make(),
        Sculpture::Origin(Sculpture::Origin::Cutout{SubjectPixels{}, test::photo(4, 4)}), bounds};
}

// Taken from the first sample of oneOfEachCase, which must hold a GateFit: std::get throws if the
// samples are reordered. The static keeps the returned reference valid for the whole run.
const GateFit& sampleGate() {
    static const GateFit gate = std::get<GateFit>(test::oneOfEachCase()[0].record());
    return gate;
}

// A dessert record with no measurements in it. As a MeasuredObject it reports itself not valid,
// which the tests use to see what the decision does with a reading that answered but cannot be
// used.
DessertFit invalidDessert() {
    return DessertFit({{0.2, 0.2}, {0.4, 0.4}}, {}, 0.0f, 0, 0, {});
}

// A decision whose every reading finds nothing and logs itself; the cut-out fails with
// `noSubject`. Tests replace what they need.
struct Scripted {
    // Names of the scripted readings in call order. It grows across decisions, so a test that
    // decides more than once clears it when it wants to judge a single round.
    std::vector<std::string> log;
    // Read when select runs, not when the script is built, so a test can change it between two
    // decisions.
    SkipReason cutoutReason = SkipReason::noSubject;
    // Empty means that the recogniser recognised nothing; recognise() fills it. It is returned as
    // a copy, so one setting serves several decisions.
    std::optional<SceneCharm::Recognition> recognition;
    detail::Inputs inputs;
    // What the gate detector and the survey were handed.
    std::vector<std::vector<geo::Rect>> gateAvoid;
    // One entry for each survey call. An entry without a value means that no avoid list could be
    // given, which is different from an empty list, where there is simply nothing to avoid.
    std::vector<std::optional<std::vector<geo::Rect>>> surveyAvoid;

    // The lambdas hold `this`, so a Scripted must stay where it was built: a copy's readings would
    // still write to the log of the first object.
    Scripted() {
        using Scan = Sculptor::PhotoScan;
        using Source = const imageio::ImageSource*;
        // A frame choice answers with its own reason whatever cutoutReason says. No path here
        // returns a cut-out, so a test that wants the shape step to run must replace this reading.
        inputs.select = [this](const SubjectLifter&, const gfx::Image&, const SubjectChoice& choice,
                               std::stop_token) -> Skippable<SubjectLifter::Cutout> {
            log.push_back("select");
            if (choice.kind() == SubjectChoice::Case::frame) return SkipReason::frame;
            return cutoutReason;
        };
        // Answers unsupported, a reason that differs from the default noSubject, so a test can
        // tell a failed shape from a failed selection.
        inputs.shape = [this](SubjectLifter::Cutout, Scan&, const SubjectChoice&,
                              Source) -> Skippable<Sculpture> {
            log.push_back("shape");
            return SkipReason::unsupported;
        };
        inputs.recover = [this](const Sculptor&, Scan&, Source, SkipReason) {
            log.push_back("recover");
            return std::optional<Sculpture>();
        };
        inputs.recognize = [this](vision::Service&, const gfx::Image&, std::stop_token) {
            log.push_back("recognize");
            return recognition;
        };
        // The span only borrows its elements, so they are copied to be compared after the decision
        // has ended.
        inputs.gate = [this](const gfx::Image&, std::span<const geo::Rect> avoid, bool) {
            log.push_back("gate");
            gateAvoid.emplace_back(avoid.begin(), avoid.end());
            return std::optional<GateFit>();
        };
        inputs.dessert = [this](const gfx::Image&) {
            log.push_back("dessert");
            return std::optional<DessertFit>();
        };
        inputs.closeUp = [this](const Sculptor&, Scan&, Source, Kind) {
            log.push_back("closeUp");
            return std::optional<Sculpture>();
        };
        inputs.survey = [this](const gfx::Image&, std::optional<Kind>, LabelScores,
                               const std::optional<std::vector<geo::Rect>>& avoid) {
            log.push_back("survey");
            surveyAvoid.push_back(avoid);
            return std::optional<SceneSurvey>();
        };
        inputs.streetStart = [this](Scan&, const SceneSurvey&) {
            log.push_back("streetStart");
            return 96;
        };
        inputs.match = [this](const SceneSurvey&, int) {
            log.push_back("match");
            return std::optional<MeasuredObject>();
        };
        // Logs itself like the others, but the tests that supply a horizon replace it with a
        // lambda that does not log. That is why "horizon" is absent from their expected logs.
        inputs.horizon = [this](const SceneSurvey&) {
            log.push_back("horizon");
            return std::optional<double>();
        };
        inputs.allowsGeneralScene = [this](const Sculptor&,
                                           const std::optional<Sculptor::Evidence>&, SkipReason,
                                           Source, std::stop_token) {
            log.push_back("allows");
            return true;
        };
        // Gives a small picture without reading the source, so the log counts how often an upright
        // copy is really made.
        inputs.upright = [this](const imageio::ImageSource&, std::int64_t) {
            log.push_back("upright");
            return std::optional<gfx::Image>(test::photo(8, 8));
        };
        // The bounds cover the whole photo. The tests recognise a postcard by them, because its
        // origin is a cut-out like that of cutoutKeepsake.
        inputs.postcard = [this](const gfx::Image&, double, std::stop_token) {
            log.push_back("postcard");
            return std::optional<Sculpture>(cutoutKeepsake({{0, 0}, {1, 1}}));
        };
    }

    // Starts from a fresh Recognition, so nothing of an earlier call remains. Without a theme the
    // charm stays empty: there are scores to judge by, but no charm to fall back on.
    void recognise(LabelScores scores, std::optional<Kind> theme = std::nullopt) {
        recognition = SceneCharm::Recognition{};
        recognition->scores = std::move(scores);
        if (!theme) return;
        recognition->charm.emplace();
        recognition->charm->kind = *theme;
    }
    // A survey is made; match answers `object`.
    void surveyed(std::optional<MeasuredObject> object) {
        // Builds a real survey from the arguments that the decision passes, since the later steps
        // need one to work on. It still logs itself and records the avoid list as the default
        // reading does.
        inputs.survey = [this](const gfx::Image& photo, std::optional<Kind> kind, LabelScores s,
                               const std::optional<std::vector<geo::Rect>>& avoid) {
            log.push_back("survey");
            surveyAvoid.push_back(avoid);
            return SceneSurvey::make(photo, kind, std::move(s), avoid);
        };
        // The object is captured by value because this lambda outlives the call that sets it. An
        // empty object means that the survey was made but nothing in it matched.
        inputs.match = [this, object](const SceneSurvey&, int) {
            log.push_back("match");
            return object;
        };
    }
    // True if the reading ran at least once since the log was last cleared, which may span several
    // decisions. A replaced reading counts only if its lambda logs itself.
    bool ran(std::string_view reading) const {
        return std::ranges::find(log, reading) != log.end();
    }
};

// The members are built in this order, and the sculptor needs the service that is declared before
// it. The service answers that it saw nothing, so evidence exists but holds no findings, unlike in
// a test with a failing service.
struct DecisionTest : ::testing::Test {
    vision::ScriptedService service{test::nothingSeen()};
    Sculptor sculptor{service};
    Scripted scripted;
    gfx::Image photo = test::photo(120, 90);

    // Runs the real steps on the scripted readings. The source is null here, so a test that needs
    // an upright copy of the photo calls the sculptor itself with photoFile().
    Skippable<Sculpture> decide(SubjectChoice choice = SubjectChoice::automatic(),
                                std::stop_token stop = {}, DecisionTrace* trace = nullptr) {
        return sculptor.decide(detail::steps(), scripted.inputs, photo, choice, nullptr, stop,
                               trace);
    }

    // The photo as a PNG file, for the steps that read its upright copy.
    std::optional<imageio::ImageSource> photoFile() const {
        // The photo is encoded in memory, so no file on disk is needed. The result may be empty,
        // and the callers assert it before they take its address.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.qimage().save(&buffer, "PNG");
        return imageio::ImageSource::open(png);
    }
};

// The script recognises tea, which would end in a charm if the decision went on. A failure with
// only "select" in the log therefore shows that the frame choice stopped it.
TEST_F(DecisionTest, FrameChoiceEndsBeforeAnySceneReading) {
    scripted.recognise({{"outdoor", 0.9f}}, Kind::tea);
    const auto result = decide(SubjectChoice::frame());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.reason(), SkipReason::frame);
    EXPECT_EQ(scripted.log, (std::vector<std::string>{"select"}));
    // The photo's evidence must not be gathered for a frame choice either, so the service has no
    // calls at all.
    EXPECT_TRUE(service.calls().empty());
}

// The same rule through the public entry point, which takes no scripted inputs, so the real
// readings are the ones under test.
TEST_F(DecisionTest, RealReadingsTakeTheFrameChoiceWithoutVision) {
    const auto result = sculptor.collectible(photo, SubjectChoice::frame(), nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.reason(), SkipReason::frame);
    EXPECT_TRUE(service.calls().empty());
}

// With an automatic choice cutOff would be retried and the recognised tea would give a charm. When
// the user has pointed at something, neither happens: the log ends at "select" and the reason
// comes back unchanged.
TEST_F(DecisionTest, ClickOrCropThatFailsKeepsItsOwnReason) {
    scripted.recognise({{"outdoor", 0.9f}}, Kind::tea);
    scripted.cutoutReason = SkipReason::cutOff;
    for (const SubjectChoice& choice :
         {SubjectChoice::subject({0.5, 0.5}), SubjectChoice::crop({{0.1, 0.1}, {0.5, 0.5}})}) {
        // Both choices share one log, so each round must start with an empty one.
        scripted.log.clear();
        const auto result = decide(choice);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.reason(), SkipReason::cutOff);
        EXPECT_EQ(scripted.log, (std::vector<std::string>{"select"}));
    }
}

struct Retry {
    SkipReason reason;
    bool retried;
};
// The suite takes its test names from this output, so each reason's name has to be unique among
// the rows and made of letters, digits or underscores.
void PrintTo(const Retry& r, std::ostream* os) {
    *os << name(r.reason);
}

struct RecoveryRetry : DecisionTest, ::testing::WithParamInterface<Retry> {};

// The scripted recovery finds nothing, so the first reason must survive whether or not it was
// tried. Recognition follows in both cases, since a failed cut-out does not end an automatic
// decision.
TEST_P(RecoveryRetry, OnlyDetectionFailuresAreRetriedOnSalientRegions) {
    scripted.cutoutReason = GetParam().reason;
    const auto result = decide();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.reason(), GetParam().reason);
    EXPECT_EQ(scripted.ran("recover"), GetParam().retried);
    EXPECT_TRUE(scripted.ran("recognize"));
}

// In the first three rows a subject was found and turned down for what it is, so looking elsewhere
// is not tried. In the last three the search or the shaping failed, and a salient region may do
// better.
INSTANTIATE_TEST_SUITE_P(
    Reasons, RecoveryRetry,
    ::testing::Values(Retry{SkipReason::size, false}, Retry{SkipReason::people, false},
                      Retry{SkipReason::living, false}, Retry{SkipReason::noSubject, true},
                      Retry{SkipReason::cutOff, true}, Retry{SkipReason::unsupported, true}),
    ::testing::PrintToStringParamName());

TEST_F(DecisionTest, ShapeFailureIsRetriedAndARecoveredKeepsakeWins) {
    // Returns a cut-out so that the decision reaches the shape step. It does not log itself, so
    // the expected log begins with "shape".
    scripted.inputs.select = [](const SubjectLifter&, const gfx::Image&, const SubjectChoice&,
                                std::stop_token) -> Skippable<SubjectLifter::Cutout> {
        return SubjectLifter::Cutout{test::photo(4, 4), {}, false, {{0, 0}, {1, 1}}};
    };
    scripted.inputs.recover = [this](const Sculptor&, Sculptor::PhotoScan&,
                                     const imageio::ImageSource*, SkipReason reason) {
        // The reason is logged as well, to show that recovery receives the shape step's
        // unsupported and not a reason from the selection.
        scripted.log.push_back("recover " + std::string(name(reason)));
        return std::optional(cutoutKeepsake());
    };
    const auto result = decide();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->origin.kind(), Case::cutout);
    EXPECT_EQ(scripted.log, (std::vector<std::string>{"shape", "recover unsupported"}));
}

// Tea is indoors here, so the gate is not tried; the close-up and the survey run first and find
// nothing, and only then does the charm win. Its bounds start at 0.25 with size 0.5, which puts
// their centre at 0.5 on both axes.
TEST_F(DecisionTest, ThemeGivesItsCharmWithTheCentredHalfEvenAfterPeople) {
    scripted.cutoutReason = SkipReason::people;
    scripted.recognise({{"tea", 0.9f}}, Kind::tea);
    const auto result = decide();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->origin.kind(), Case::charm);
    EXPECT_EQ(result->origin.get<SceneCharm>()->kind, Kind::tea);
    EXPECT_EQ(result->bounds, (geo::Rect{{0.25, 0.25}, {0.5, 0.5}}));
    ASSERT_TRUE(result->model);
    EXPECT_EQ(result->model->name(), "tea");
    EXPECT_EQ(scripted.log, (std::vector<std::string>{"select", "recognize", "closeUp", "survey"}));
    // `people` is not retried on salient regions.
}

// The animal score replaces noSubject with living, but people is kept because it is the stronger
// reason already found. There is no theme, so no charm can turn either round into a keepsake.
TEST_F(DecisionTest, AnimalScoresWithoutThemeGiveLivingUnlessPeopleCameFirst) {
    scripted.recognise({{"animal", 0.9f}});
    for (const auto& [first, expected] : {std::pair{SkipReason::people, SkipReason::people},
                                          std::pair{SkipReason::noSubject, SkipReason::living}}) {
        scripted.cutoutReason = first;
        const auto result = decide();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.reason(), expected);
    }
    // Wildlife also keeps the gate detector away.
    EXPECT_FALSE(scripted.ran("gate"));
}

// The recognition is left empty, so there is no theme and no score to act on. The log must end
// there, and cutOff is returned although the recovery was tried after it.
TEST_F(DecisionTest, NothingRecognisedEndsWithTheFirstReason) {
    scripted.cutoutReason = SkipReason::cutOff;
    const auto result = decide();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.reason(), SkipReason::cutOff);
    EXPECT_EQ(scripted.log.back(), "recognize");
}

// One row: the scores, an optional theme, and whether the gate reading is expected to run.
struct GateScores {
    const char* name;
    LabelScores scores;
    std::optional<Kind> theme;
    bool tried;
};
void PrintTo(const GateScores& g, std::ostream* os) {
    *os << g.name;
}

struct GateTry : DecisionTest, ::testing::WithParamInterface<GateScores> {};

// Only the log matters, so the result is dropped. The scripted gate finds nothing, and each row
// ends later in its own way.
TEST_P(GateTry, OpensAtOutdoorQuarterOrStructureAboveHalf) {
    scripted.recognise(GetParam().scores, GetParam().theme);
    (void)decide();
    EXPECT_EQ(scripted.ran("gate"), GetParam().tried);
}

// The rows sit on both sides of each limit: structure must exceed 0.5, while outdoor at exactly
// 0.25 is enough. Both limits are exact as floats, so rounding cannot move a row across. A gate
// theme opens the reading without either score; a tea theme does not, and still needs outdoor.
INSTANTIATE_TEST_SUITE_P(
    Scores, GateTry,
    ::testing::Values(GateScores{"structureAtHalf", {{"structure", 0.5f}}, {}, false},
                      GateScores{"structureAbove", {{"structure", 0.51f}}, {}, true},
                      GateScores{"outdoorAtQuarter", {{"outdoor", 0.25f}}, {}, true},
                      GateScores{"outdoorBelow", {{"outdoor", 0.24f}}, {}, false},
                      GateScores{"noOutdoor", {{"cup", 0.9f}}, {}, false},
                      GateScores{"gateTheme", {{"cup", 0.9f}}, Kind::gate, true},
                      GateScores{"teaIndoors", {{"cup", 0.9f}}, Kind::tea, false},
                      GateScores{"teaOutdoors", {{"outdoor", 0.3f}}, Kind::tea, true}),
    ::testing::PrintToStringParamName());

TEST_F(DecisionTest, GateRecordBecomesTheFittedKeepsakeAvoidingPeopleAndPets) {
    scripted.recognise({{"outdoor", 0.9f}, {"structure", 0.9f}, {"sky", 0.9f}});
    bool silhouette = false;
    // Starts as false and is captured by reference, so true after the decision can only come from
    // the flag passed to the gate reading.
    scripted.inputs.gate = [&](const gfx::Image&, std::span<const geo::Rect>, bool s) {
        silhouette = s;
        return std::optional(sampleGate());
    };
    const auto result = decide();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->origin.kind(), Case::fitted);
    EXPECT_EQ(result->origin.get<MeasuredObject>()->caseName(), "gate");
    EXPECT_EQ(result->bounds, sampleGate().bounds());
    EXPECT_TRUE(silhouette);
}

// A service that fails leaves the scan without evidence. The fixture's sculptor is bound to a
// working service, so this test builds its own.
TEST_F(DecisionTest, WithoutEvidenceTheGateIsSkippedAndTheSurveyExcludesEverything) {
    vision::ScriptedService::Script failure;
    failure.failure = "no models";
    vision::ScriptedService failing{failure};
    Sculptor blind(failing);
    scripted.recognise({{"outdoor", 0.9f}});
    const auto result =
        blind.decide(detail::steps(), scripted.inputs, photo, SubjectChoice::automatic(), nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.reason(), SkipReason::noSubject);
    // An outdoor score of 0.9 would open the gate reading, so the missing evidence is what holds
    // it back.
    EXPECT_FALSE(scripted.ran("gate"));
    ASSERT_EQ(scripted.surveyAvoid.size(), 1u);
    // No value, rather than an empty list: the survey has to be able to tell "people unknown" from
    // "nobody there".
    EXPECT_FALSE(scripted.surveyAvoid[0].has_value());
}

// The counterpart of the test without evidence: the list now has a value, and the gate and the
// survey must receive the same one. The sizes and the value are asserted first, because the
// comparison reads through them.
TEST_F(DecisionTest, EvidenceGivesTheSurveyItsAvoidList) {
    scripted.recognise({{"outdoor", 0.9f}});
    (void)decide();
    ASSERT_EQ(scripted.surveyAvoid.size(), 1u);
    ASSERT_TRUE(scripted.surveyAvoid[0].has_value());
    ASSERT_EQ(scripted.gateAvoid.size(), 1u);
    EXPECT_EQ(*scripted.surveyAvoid[0], scripted.gateAvoid[0]);
}

// The first round shows that an unusable dessert is treated as not found: the close-up and the
// survey still run, and the cone charm is what remains. The second changes only the reading's
// answer, and the dessert itself becomes the keepsake.
TEST_F(DecisionTest, InvalidDessertGoesOnToTheCloseUpAndAValidOneIsKept) {
    scripted.recognise({{"ice_cream", 0.9f}}, Kind::cone);
    scripted.inputs.dessert = [this](const gfx::Image&) {
        scripted.log.push_back("dessert");
        return std::optional(invalidDessert());
    };
    auto result = decide();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->origin.kind(), Case::charm);
    EXPECT_EQ(scripted.log, (std::vector<std::string>{"select", "recover", "recognize", "dessert",
                                                      "closeUp", "survey"}));

    // The second sample must hold a DessertFit. The lambda refers to this local, which outlives
    // the decision that uses it.
    const auto valid = std::get<DessertFit>(test::oneOfEachCase()[1].record());
    scripted.inputs.dessert = [&](const gfx::Image&) { return std::optional(valid); };
    result = decide();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->origin.kind(), Case::fitted);
    EXPECT_EQ(result->origin.get<MeasuredObject>()->caseName(), "dessert");
    EXPECT_EQ(result->bounds, valid.bounds());
}

// The tea charm would also give a keepsake, so the cut-out origin shows that the close-up outranks
// it, and the log shows that the survey is not made.
TEST_F(DecisionTest, CloseUpDishWinsBeforeTheSurvey) {
    scripted.recognise({{"tea", 0.9f}}, Kind::tea);
    scripted.inputs.closeUp = [](const Sculptor&, Sculptor::PhotoScan&, const imageio::ImageSource*,
                                 Kind kind) {
        EXPECT_EQ(kind, Kind::tea);
        return std::optional(cutoutKeepsake());
    };
    const auto result = decide();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->origin.kind(), Case::cutout);
    EXPECT_FALSE(scripted.ran("survey"));
}

// No theme is recognised, so the result can only come from the match. The sample is picked by its
// position, and the whole object is compared to show that it arrives unchanged.
TEST_F(DecisionTest, ValidMeasuredObjectIsTheKeepsake) {
    scripted.recognise({{"cup", 0.9f}});
    const MeasuredObject trail = test::oneOfEachCase()[10];
    scripted.surveyed(trail);
    const auto result = decide();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->origin.kind(), Case::fitted);
    EXPECT_EQ(*result->origin.get<MeasuredObject>(), trail);
    EXPECT_EQ(result->bounds, trail.bounds());
}

// An object that matched but is not valid still settles what the photo shows, so no horizon is
// looked for. Without a theme the decision then fails; with the skyline theme its charm is the
// result.
TEST_F(DecisionTest, InvalidMeasuredObjectSkipsThePostcard) {
    const MeasuredObject invalid(invalidDessert());
    ASSERT_FALSE(invalid.valid());
    scripted.surveyed(invalid);
    for (const std::optional<Kind> theme : {std::optional<Kind>(), std::optional(Kind::skyline)}) {
        scripted.log.clear();
        scripted.recognise({{"cup", 0.9f}}, theme);
        const auto result = decide();
        EXPECT_FALSE(scripted.ran("horizon"));
        EXPECT_EQ(bool(result), theme.has_value());
    }
}

// The same script is run twice, and only the source differs. The first round has a horizon and a
// permitted scene but no file to take an upright copy from, so the postcard is never made.
TEST_F(DecisionTest, PostcardNeedsAHorizonTheGeneralSceneAndTheSource) {
    scripted.recognise({{"cup", 0.9f}});
    scripted.surveyed(std::nullopt);
    scripted.inputs.horizon = [](const SceneSurvey&) { return std::optional(0.6); };
    EXPECT_FALSE(decide());  // no source, no upright copy
    EXPECT_FALSE(scripted.ran("postcard"));

    const auto source = photoFile();
    ASSERT_TRUE(source);
    scripted.log.clear();
    const auto result = sculptor.decide(detail::steps(), scripted.inputs, photo,
                                        SubjectChoice::automatic(), &*source);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bounds, (geo::Rect{{0, 0}, {1, 1}}));
    // The postcard comes last: the match finds nothing, the general scene is allowed, and then the
    // upright copy is made. No theme was recognised, so no close-up appears between recognition
    // and survey.
    EXPECT_EQ(scripted.log,
              (std::vector<std::string>{"select", "recover", "recognize", "survey", "streetStart",
                                        "match", "allows", "upright", "postcard"}));
}

// The skyline theme makes the close-up run, and the supplied horizon leads on to the postcard, so
// both ask for the copy in a single decision.
TEST_F(DecisionTest, TheCloseUpAndThePostcardShareOneUprightCopy) {
    scripted.recognise({{"outdoor", 0.9f}}, Kind::skyline);
    scripted.surveyed(std::nullopt);
    scripted.inputs.horizon = [](const SceneSurvey&) { return std::optional(0.6); };
    scripted.inputs.closeUp = [&](const Sculptor&, Sculptor::PhotoScan& scan,
                                  const imageio::ImageSource* source, Kind) {
        scripted.log.push_back("closeUp");
        // Asks through the scan with the same scripted function that the decision uses, so a
        // second copy would appear in the log as a second "upright".
        EXPECT_TRUE(scan.upright(*source, scripted.inputs.upright));
        return std::optional<Sculpture>();
    };
    const auto source = photoFile();
    ASSERT_TRUE(source);
    const auto result = sculptor.decide(detail::steps(), scripted.inputs, photo,
                                        SubjectChoice::automatic(), &*source);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bounds, (geo::Rect{{0, 0}, {1, 1}}));
    // One entry, although the close-up and the postcard both used the copy: the scan keeps the
    // first one.
    EXPECT_EQ(std::ranges::count(scripted.log, std::string("upright")), 1);
    EXPECT_TRUE(scripted.ran("postcard"));
}

// The stop arrives while select is running. Otherwise noSubject would be retried and the animal
// score would turn it into living; instead nothing more runs, and the reason becomes unavailable
// so that a cancel is not taken for a verdict on the photo.
TEST_F(DecisionTest, CancelAfterTheSubjectHalfIsUnavailable) {
    std::stop_source stop;
    scripted.recognise({{"animal", 0.9f}});
    scripted.inputs.select = [&](const SubjectLifter&, const gfx::Image&, const SubjectChoice&,
                                 std::stop_token) -> Skippable<SubjectLifter::Cutout> {
        stop.request_stop();
        return SkipReason::noSubject;
    };
    const auto result = decide(SubjectChoice::automatic(), stop.get_token());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.reason(), SkipReason::unavailable);
    EXPECT_FALSE(scripted.ran("recognize"));
    EXPECT_FALSE(scripted.ran("recover"));
}

// The stop arrives during the last reading before the survey. The tea theme is already known, yet
// no charm is given: a cancelled decision does not fall back on what it has so far.
TEST_F(DecisionTest, CancelledBeforeTheSurveyIsUnavailable) {
    std::stop_source stop;
    scripted.recognise({{"tea", 0.9f}}, Kind::tea);
    scripted.inputs.closeUp = [&](const Sculptor&, Sculptor::PhotoScan&,
                                  const imageio::ImageSource*, Kind) {
        stop.request_stop();
        return std::optional<Sculpture>();
    };
    const auto result = decide(SubjectChoice::automatic(), stop.get_token());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.reason(), SkipReason::unavailable);
    EXPECT_FALSE(scripted.ran("survey"));
}

// The outdoor score opens the gate and the skyline theme brings the close-up, so many stages run
// while their readings find nothing. The trace pointer is optional, and the other tests leave it
// out.
TEST_F(DecisionTest, TraceRecordsEveryReadingInRunOrder) {
    scripted.recognise({{"outdoor", 0.9f}}, Kind::skyline);
    DecisionTrace trace;
    const auto result = decide(SubjectChoice::automatic(), {}, &trace);
    ASSERT_TRUE(result);
    std::vector<std::string> stages, outcomes;
    for (const auto& s : trace.stages) {
        stages.emplace_back(s.stage);
        outcomes.push_back(s.outcome);
        // A scripted reading may take no measurable time, so zero is allowed.
        EXPECT_GE(s.ms, 0);
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"evidence", "cutout", "recovery", "recognition",
                                                "gate", "closeUp", "survey", "charm"}));
    // Each outcome belongs to the stage at the same position. A failed cut-out records its reason,
    // the recognition its theme, and the last stage the keepsake that won.
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{"found", "noSubject", "nothing", "skyline", "nothing",
                                        "nothing", "nothing", "charm skyline"}));
}

}  // namespace
}  // namespace qv

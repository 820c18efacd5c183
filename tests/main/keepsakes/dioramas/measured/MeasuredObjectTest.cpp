/*
 * Pins down a variant wrapper around measured records and the order in which detectors are tried
 * to fill it. The first tests take one sample per case and check the JSON form, equality, validity
 * and the values forwarded from the held record. The dispatch tests swap the real detectors for
 * fakes that log their names, run one table row at a time through detail::match, and compare both
 * the log and the case found. Sample order matters throughout: sample i must hold case i, and the
 * decoding tests take the first sample as the gate and the last as the trail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "main/keepsakes/dioramas/measured/MeasuredObjectDetail.h"
#include "main/survey/SceneSurvey.h"
#include "tests/main/analysis/MeasuredSamples.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"

namespace qv {
namespace {

using test::oneOfEachCase;
using test::unitRect;

// Encodes the held record without its wrapper, so that expected JSON can be assembled by hand
// around it.
std::string recordText(const MeasuredObject& object) {
    return std::visit([](const auto& fit) { return json::encode(fit); }, object.record());
}

TEST(MeasuredObject, EveryCaseCodesAsItsNameHoldingTheRecord) {
    const std::vector<MeasuredObject> samples = oneOfEachCase();
    // Stops the test on a mismatch, because the loop indexes caseNames with the position in
    // samples.
    ASSERT_EQ(samples.size(), MeasuredObject::caseNames.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const MeasuredObject& object = samples[i];
        const std::string_view name = MeasuredObject::caseNames[i];
        EXPECT_EQ(object.record().index(), i) << name;
        EXPECT_EQ(object.caseName(), name);
        // The case name is the single outer key and the record sits under "_0", as in
        // {"trail":{"_0":{...}}}.
        EXPECT_EQ(json::encode(object),
                  "{\"" + std::string(name) + "\":{\"_0\":" + recordText(object) + "}}");
        test::expectRoundTrip(object);
        EXPECT_TRUE(object.valid()) << name;
        std::visit(
            [&](const auto& fit) {
                EXPECT_EQ(object.title(), fit.title()) << name;
                EXPECT_EQ(object.bounds(), fit.bounds()) << name;
            },
            object.record());
    }
}

TEST(MeasuredObject, ReadsExactlyOneCaseName) {
    const std::vector<MeasuredObject> samples = oneOfEachCase();
    // These fragments carry no outer braces, so one or both can be joined into an object below.
    const std::string gate = "\"gate\":{\"_0\":" + recordText(samples.front()) + "}";
    const std::string trail = "\"trail\":{\"_0\":" + recordText(samples.back()) + "}";
    const std::string twoCases = "{" + gate + "," + trail + "}";
    using Kind = json::Error::Kind;
    // Two known names, an empty object and an unknown name share this message: only known names
    // count, so "tram" leaves zero keys, just as {} does.
    constexpr const char* oneKey = "Invalid number of keys found, expected one.";
    const test::Failure failures[] = {
        {"two cases", twoCases.c_str(), Kind::typeMismatch, "", oneKey},
        {"no member", "{}", Kind::typeMismatch, "", oneKey},
        {"no case name", "{\"tram\":{\"_0\":{}}}", Kind::typeMismatch, "", oneKey},
        {"no payload", "{\"trail\":{}}", Kind::keyNotFound, "trail._0"},
        {"not an object", "[]", Kind::typeMismatch, ""},
    };
    for (const test::Failure& f : failures) {
        SCOPED_TRACE(f.name);
        test::expectFailure<MeasuredObject>(f);
    }
    // Members that are no case name are ignored, beside the case and inside it.
    EXPECT_EQ(json::decode<MeasuredObject>("{" + gate + ",\"note\":{\"_0\":1}}"), samples.front());
    EXPECT_EQ(json::decode<MeasuredObject>(
                  "{\"trail\":{\"x\":[],\"_0\":" + recordText(samples.back()) + "}}"),
              samples.back());
}

TEST(MeasuredObject, DecodingLeavesValidityToTheCaller) {
    // A trail that fails its own test decodes; only the street record's decoder refuses.
    const MeasuredObject steep(TrailFit(unitRect(0.1, 0.2, 0.5, 0.4), 3));
    EXPECT_FALSE(steep.valid());
    EXPECT_EQ(json::decode<MeasuredObject>(json::encode(steep)), steep);
    // 0x1000000 is one above 0xFFFFFF, the largest value that fits 24 bits.
    const MeasuredObject street(test::Fields{.paint = 0x1000000}.fit());
    EXPECT_FALSE(street.valid());
    EXPECT_THROW(json::decode<MeasuredObject>(json::encode(street)), json::Error);
}

TEST(MeasuredObject, IsValidOnlyWithAreaInsideTheUnitSquare) {
    // Every ordered comparison with NaN is false, so a check that only rejects width <= 0 would
    // let this width through.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        geo::Rect bounds;
        bool valid;
    };
    // The trail record leaves its bounds to the wrapper, so these rows test the wrapper alone.
    const Case cases[] = {
        {"inside", unitRect(0.2, 0.1, 0.6, 0.8), true},
        {"touching every edge", unitRect(0, 0, 1, 1), true},
        {"touching the right and bottom edges", unitRect(0.5, 0.5, 0.5, 0.5), true},
        {"zero width", unitRect(0.2, 0.1, 0, 0.5), false},
        {"zero height", unitRect(0.2, 0.1, 0.5, 0), false},
        {"past the right edge", unitRect(0.5, 0.1, 0.6, 0.5), false},
        {"past the bottom edge", unitRect(0.1, 0.5, 0.5, 0.6), false},
        {"above the top", unitRect(0.1, -0.1, 0.5, 0.5), false},
        {"NaN width", unitRect(0.1, 0.1, nan, 0.5), false},
    };
    for (const Case& c : cases) {
        const TrailFit trail(c.bounds, 0.25);
        // The record must pass by itself first; otherwise a false from the wrapper would not show
        // that the bounds caused it.
        ASSERT_TRUE(trail.valid()) << c.what;
        EXPECT_EQ(MeasuredObject(trail).valid(), c.valid) << c.what;
    }
    // The record's own test comes first.
    EXPECT_FALSE(MeasuredObject(TrailFit(unitRect(0.2, 0.1, 0.6, 0.8), -1.5)).valid());
}

TEST(MeasuredObject, ValuesOfDifferentCasesAreNeverEqual) {
    // Two separate sample lists make the diagonal compare distinct objects, so equality has to
    // come from the values and not from identity.
    const std::vector<MeasuredObject> a = oneOfEachCase(), b = oneOfEachCase();
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) EXPECT_EQ(a[i] == b[j], i == j) << i << j;
    }
    // Same case, different record.
    EXPECT_NE(MeasuredObject(TrailFit(unitRect(0.1, 0.2, 0.5, 0.4), 0.25)),
              MeasuredObject(TrailFit(unitRect(0.1, 0.2, 0.5, 0.4), 0.5)));
}

TEST(MeasuredObject, ModelIsTheRecordsOwn) {
    const MeasuredObject arch(test::Fields{.structure = test::Structure::arch}.fit());
    const auto model = arch.model();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "Shopping street arch");
    EXPECT_NE(arch.model(), model);  // a new node every time
}

// --- Dispatch ---------------------------------------------------------------------------------

using Theme = charm::Kind;

// Detectors that note that they ran and find the sample record when the row names them.
struct Fakes {
    // Names of the fakes that succeed; a fake not listed here still logs its run but returns
    // nothing.
    std::set<std::string> finding;
    // Names in call order, misses included, so a test can see both the sequence and where it
    // stopped.
    std::vector<std::string> ran;
    // Stays -1 until the landscape fake runs, then holds the start value it was given.
    int streetStart = -1;

    template <class Fit>
    detail::SurveyDetector<Fit> fake(const char* name) {
        // The lambda keeps a pointer to this object, so the Fakes must outlive the detectors made
        // from it and must not be moved meanwhile.
        return [this, name](const SceneSurvey&) -> std::optional<Fit> {
            ran.emplace_back(name);
            if (!finding.count(name)) return std::nullopt;
            // Picks the sample whose variant holds Fit. "street" and "landscape" both use
            // StreetscapeFit and so return the same record; only the log in ran tells them apart.
            for (const MeasuredObject& sample : oneOfEachCase()) {
                if (const Fit* fit = std::get_if<Fit>(&sample.record())) return *fit;
            }
            return std::nullopt;
        };
    }

    detail::SurveyDetectors detectors() {
        detail::SurveyDetectors d{
            .garden = fake<GardenFit>("garden"),
            .street = fake<StreetscapeFit>("street"),
            .landscape = nullptr,
            .prop = fake<PropFit>("prop"),
            .meal = fake<MealFit>("meal"),
            .takeout = fake<TakeoutFit>("takeout"),
            .platter = fake<PlatterFit>("platter"),
            .memento = fake<MementoFit>("memento"),
            .vista = fake<VistaFit>("vista"),
            .trail = fake<TrailFit>("trail"),
        };
        const auto street = fake<StreetscapeFit>("landscape");
        // The landscape detector takes a start value as well, so it can't come straight from
        // fake(). This wrapper notes the value and then calls the ordinary fake, which it holds by
        // copy because the local is gone once detectors() returns.
        d.landscape = [this, street](const SceneSurvey& survey, int start) {
            streetStart = start;
            return street(survey);
        };
        return d;
    }
};

// One row: the survey's theme and scores, the fakes that would succeed, and the exact calls and
// result expected.
struct DispatchCase {
    const char* name;
    std::optional<Theme> theme;
    LabelScores scores;
    std::set<std::string> finding;
    std::vector<std::string> ran;
    const char* found;  // the case name, or "" for nothing
};

// The sets and lists from here on must stay above dispatchCases, which copies them while
// file-level objects are initialised in order of definition.
const std::set<std::string> everything{"garden",  "street",  "landscape", "prop",  "meal",
                                       "takeout", "platter", "memento",   "vista", "trail"};
// The full sequence for a survey without a theme when nothing before the last detector succeeds.
// Garden, street, prop and meal are absent, since they run only for a theme.
const std::vector<std::string> withoutTheme{"trail",   "landscape", "takeout",
                                            "platter", "memento",   "vista"};
// With an animal label, every detector after the trail would succeed if called, so an empty result
// shows that the search ended there.
const std::set<std::string> everythingButTheTrail{"garden",  "street",  "landscape", "prop", "meal",
                                                  "takeout", "platter", "memento",   "vista"};
const LabelScores animal{{"animal", 0.45f}};

// Rows whose finding holds more than the expected detector prove that the search stops. In
// "takeout", trail and landscape miss, takeout succeeds, and platter, though able to succeed, is
// not called. A theme's detector that misses has no fallback: "parasol" logs garden alone and
// finds nothing.
const DispatchCase dispatchCases[] = {
    {"fan", Theme::fan, {}, everything, {"garden"}, "garden"},
    {"parasol", Theme::parasol, {}, {}, {"garden"}, ""},
    {"skyline", Theme::skyline, {}, everything, {"street"}, "street"},
    {"sunset", Theme::sunset, {}, {"street"}, {"street"}, "street"},
    {"balloons", Theme::balloons, {}, everything, {"prop"}, "prop"},
    {"cableCar", Theme::cableCar, {}, {"prop"}, {"prop"}, "prop"},
    {"lantern", Theme::lantern, {}, {"prop"}, {"prop"}, "prop"},
    {"palette", Theme::palette, {}, {}, {"prop"}, ""},
    {"sushi", Theme::sushi, {}, everything, {"meal"}, "meal"},
    {"grill", Theme::grill, {}, {"meal"}, {"meal"}, "meal"},
    {"roe", Theme::roe, {}, {"meal"}, {"meal"}, "meal"},
    {"gate", Theme::gate, {}, everything, {}, ""},
    {"sailboat", Theme::sailboat, {}, everything, {}, ""},
    {"cone", Theme::cone, {}, everything, {}, ""},
    {"tea", Theme::tea, {}, everything, {}, ""},
    {"trail first", std::nullopt, {}, everything, {"trail"}, "trail"},
    {"street landscape second",
     std::nullopt,
     {},
     {"landscape", "vista"},
     {"trail", "landscape"},
     "street"},
    {"takeout",
     std::nullopt,
     {},
     {"takeout", "platter"},
     {"trail", "landscape", "takeout"},
     "takeout"},
    {"platter",
     std::nullopt,
     {},
     {"platter", "memento"},
     {"trail", "landscape", "takeout", "platter"},
     "platter"},
    {"memento",
     std::nullopt,
     {},
     {"memento", "vista"},
     {"trail", "landscape", "takeout", "platter", "memento"},
     "memento"},
    {"vista last", std::nullopt, {}, {"vista", "garden", "prop"}, withoutTheme, "vista"},
    {"nothing", std::nullopt, {}, {"garden", "street", "prop", "meal"}, withoutTheme, ""},
    {"animal without a trail", std::nullopt, animal, everythingButTheTrail, {"trail"}, ""},
    {"animal on a trail", std::nullopt, animal, {"trail"}, {"trail"}, "trail"},
};

TEST(MeasuredObjectDispatch, TriesTheThemesFamiliesInOrder) {
    for (const DispatchCase& c : dispatchCases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, because ran and streetStart would otherwise carry over from the row
        // before.
        Fakes fakes;
        fakes.finding = c.finding;
        SceneSurvey survey;
        survey.kind = c.theme;
        survey.scores = c.scores;
        const auto found = detail::match(survey, 37, fakes.detectors());
        EXPECT_EQ(fakes.ran, c.ran);
        EXPECT_EQ(found ? std::string(found->caseName()) : "", c.found);
        // Rows that never reach the landscape detector have no start value to check; in the others
        // the 37 given to match must arrive unchanged.
        if (fakes.streetStart != -1) {
            EXPECT_EQ(fakes.streetStart, 37);
        }
    }
}

TEST(MeasuredObjectDispatch, ThemesReadOnThePhotoMatchNothingHere) {
    // The real detectors: a cone or a gate is the decision's own reading of the photo.
    for (const Theme theme : {Theme::cone, Theme::gate}) {
        SceneSurvey survey;
        survey.kind = theme;
        // High scores make sure that the empty result comes from the theme and not from a lack of
        // labels.
        survey.scores = {{"outdoor", 0.9f}, {"structure", 0.9f}, {"ice_cream", 0.9f}};
        EXPECT_FALSE(MeasuredObject::match(survey, 96));
    }
}

}  // namespace
}  // namespace qv

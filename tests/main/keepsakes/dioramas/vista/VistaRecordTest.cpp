/*
 * Tests which field values VistaFit::valid() accepts, how two records compare, and how a record is
 * written to and read from JSON. Test rows start from the valid walkway in Fields or from
 * harbor(), change what they test, and call fit() to get the record. Building, comparing and
 * decoding a record do not check its ranges; valid() is a separate step, so several tests use
 * records that it refuses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"

namespace qv {
namespace {

using Kind = VistaFit::Kind;
using Boats = std::vector<geo::Point>;
using Profile = std::vector<std::int64_t>;
using test::rect;
// NaN makes ordered comparisons false and is unequal even to itself. Rows with it check that a
// range test refuses it instead of letting it slip past.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Eight is the profile length that the deck and harbor rows need, and 40 lies well inside the
// accepted 0 … 80, so a row using this can fail for other reasons only.
const Profile eight(8, 40);

// A record's fields with valid defaults (a walkway), so that a table row names only what it
// changes.
struct Fields {
    // Rows set these members with designated initializers, which must follow declaration order, so
    // reordering the members stops the rows from compiling.
    Kind kind = Kind::path;
    geo::Rect bounds = rect(0.1, 0.2, 0.5, 0.5);
    std::int64_t paint = 0;
    // Empty because a walkway must have no profile: even eight zeros make it invalid.
    Profile profile = {};
    // Absent is not the same as an empty list, for validity, equality and JSON alike, so the
    // optional must be kept all the way into the record.
    std::optional<Boats> boats = std::nullopt;

    // Hands the fields over unchecked, which lets rows build records that are out of range.
    VistaFit fit() const { return {kind, bounds, paint, profile, boats}; }
};

// A harbor over (0, 0.2)...(1, 0.7).
Fields harbor(std::optional<Boats> boats) {
    // The optional is passed on as it is, so a caller can ask for no boats, an empty list or a
    // filled one. Paint keeps its default of 0.
    return {.kind = Kind::harbor, .bounds = rect(0, 0.2, 1, 0.5), .profile = eight, .boats = boats};
}

TEST(VistaFit, TitleIsTheKindsRawValue) {
    const std::pair<Kind, const char*> titles[] = {
        {Kind::deck, "Harbor observation deck"},
        {Kind::path, "Bamboo walkway"},
        {Kind::overlook, "Hilltop lookout"},
        {Kind::pond, "Pond and boathouses"},
        {Kind::harbor, "Lakeside harbor"},
        {Kind::suncatcher, "Veranda suncatcher"},
        {Kind::reflectingPool, "Forest reflecting pool"},
    };
    // A paint of −1 makes each of these records invalid, which shows that the title does not
    // depend on validity. The titles are also the text stored under "kind" in JSON, so rewording
    // one changes the stored format.
    for (const auto& [kind, title] : titles) {
        EXPECT_EQ((Fields{.kind = kind, .paint = -1}.fit().title()), title);
    }
}

// The name becomes part of the test's name, where GoogleTest wants unique names of letters, digits
// and underscores; hence "width004" for 0.04.
struct ValidityCase {
    const char* name;
    Fields fields;
    bool valid;
};

class VistaValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(VistaValidity, TestsBoatsBoundsPaintAndProfile) {
    EXPECT_EQ(GetParam().fields.fit().valid(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, VistaValidity,
    testing::Values(
        ValidityCase{"walkway", {}, true},
        ValidityCase{"walkwayWithAProfile", {.profile = Profile(8, 0)}, false},
        ValidityCase{"deck", {.kind = Kind::deck, .profile = eight}, true},
        ValidityCase{"deckWithSeven", {.kind = Kind::deck, .profile = Profile(7, 40)}, false},
        ValidityCase{"deckWithNine", {.kind = Kind::deck, .profile = Profile(9, 40)}, false},
        ValidityCase{
            "deckAt80", {.kind = Kind::deck, .profile = {0, 80, 80, 80, 80, 80, 80, 80}}, true},
        ValidityCase{"deckAt81", {.kind = Kind::deck, .profile = {0, 0, 0, 0, 0, 0, 0, 81}}, false},
        ValidityCase{
            "deckNegative", {.kind = Kind::deck, .profile = {0, 0, 0, -1, 0, 0, 0, 0}}, false},
        ValidityCase{"pondNeedsEight", {.kind = Kind::pond}, false},
        ValidityCase{"poolNeedsEight", {.kind = Kind::reflectingPool}, false},
        ValidityCase{"overlookWithout", {.kind = Kind::overlook}, true},
        ValidityCase{"harborTwoBoats", harbor(Boats{{0.1, 0.3}, {0.9, 0.6}}), true},
        ValidityCase{"harborFourBoats",
                     harbor(Boats{{0.1, 0.3}, {0.3, 0.3}, {0.5, 0.3}, {0.7, 0.3}}), true},
        ValidityCase{"harborOneBoat", harbor(Boats{{0.1, 0.3}}), false},
        ValidityCase{"harborFiveBoats",
                     harbor(Boats{{0.1, 0.3}, {0.3, 0.3}, {0.5, 0.3}, {0.7, 0.3}, {0.9, 0.3}}),
                     false},
        ValidityCase{"harborEmptyBoats", harbor(Boats{}), false},
        ValidityCase{"harborNoBoats", harbor(std::nullopt), false},
        ValidityCase{"harborBoatOnTopAndLeftEdges", harbor(Boats{{0, 0.2}, {0.5, 0.2}}), true},
        ValidityCase{"harborBoatOnBottomEdge", harbor(Boats{{0.1, 0.3}, {0.5, 0.7}}), false},
        ValidityCase{"harborBoatOnRightEdge", harbor(Boats{{0.1, 0.3}, {1, 0.5}}), false},
        ValidityCase{"harborBoatNaN", harbor(Boats{{0.1, 0.3}, {nan, 0.5}}), false},
        ValidityCase{"suncatcherWithBoats",
                     {.kind = Kind::suncatcher, .boats = Boats{{0.2, 0.3}, {0.4, 0.4}}},
                     false},
        ValidityCase{
            "suncatcherWithEmptyBoats", {.kind = Kind::suncatcher, .boats = Boats{}}, false},
        ValidityCase{"width004", {.bounds = rect(0.1, 0.2, 0.04, 0.5)}, true},
        ValidityCase{"width0039", {.bounds = rect(0.1, 0.2, 0.039, 0.5)}, false},
        ValidityCase{"height0039", {.bounds = rect(0.1, 0.2, 0.5, 0.039)}, false},
        ValidityCase{"widthNaN", {.bounds = rect(0.1, 0.2, nan, 0.5)}, false},
        ValidityCase{"wholePhoto", {.bounds = rect(0, 0, 1, 1)}, true},
        ValidityCase{"pastTheRightEdge", {.bounds = rect(0.6, 0.2, 0.5, 0.5)}, false},
        ValidityCase{"pastTheBottomEdge", {.bounds = rect(0.1, 0.6, 0.5, 0.5)}, false},
        ValidityCase{"paintTop", {.paint = 0xFFFFFF}, true},
        ValidityCase{"paintPast24Bits", {.paint = 0x1000000}, false},
        ValidityCase{"paintNegative", {.paint = -1}, false}),
    [](const auto& info) { return info.param.name; });

TEST(VistaFit, EqualityTellsAbsentBoatsFromAnEmptyList) {
    const Fields walk;
    EXPECT_EQ(walk.fit(), walk.fit());
    EXPECT_NE(walk.fit(), (Fields{.boats = Boats{}}.fit()));
    // This record is invalid, as a walkway takes no profile, yet it still compares by its fields.
    EXPECT_NE(walk.fit(), (Fields{.profile = {0}}.fit()));
    EXPECT_NE(walk.fit(), (Fields{.kind = Kind::overlook}.fit()));
    // The same two boats in another order make a different record, so the order must survive
    // storage.
    const Boats two{{0.1, 0.3}, {0.9, 0.6}};
    const Boats swapped{{0.9, 0.6}, {0.1, 0.3}};
    EXPECT_EQ(harbor(two).fit(), harbor(two).fit());
    EXPECT_NE(harbor(two).fit(), harbor(swapped).fit());
    // Comparing the record with itself shows that equality goes down to the coordinates: a
    // shortcut for identical objects would call these equal.
    const VistaFit withNaN = harbor(Boats{{nan, 0.3}, {0.9, 0.6}}).fit();
    EXPECT_NE(withNaN, withNaN);
}

TEST(VistaFit, WritesBoatsOnlyWhenPresent) {
    // The text is compared exactly, so member order counts. Without boats the key is left out, not
    // written as null. The second pair of the bounds is width and height, not the far corner.
    EXPECT_EQ(json::encode(Fields{}.fit()),
              R"({"kind":"Bamboo walkway","bounds":[[0.1,0.2],[0.5,0.5]],"paint":0,)"
              R"("profile":[]})");
    const VistaFit withBoats = harbor(Boats{{0.5, 0.25}, {0.75, 0.5}}).fit();
    // Coordinates are written as floating-point numbers, so 0 becomes 0.0, while paint and profile
    // stay integers.
    EXPECT_EQ(json::encode(withBoats),
              R"({"kind":"Lakeside harbor","bounds":[[0.0,0.2],[1.0,0.5]],"paint":0,)"
              R"("profile":[40,40,40,40,40,40,40,40],"boats":[[0.5,0.25],[0.75,0.5]]})");
    test::expectRoundTrip(Fields{}.fit());
    test::expectRoundTrip(withBoats);
    // A harbor with an empty list is invalid but must still come back with an empty list, not an
    // absent one.
    test::expectRoundTrip(harbor(Boats{}).fit());
}

TEST(VistaFit, ReadsWithoutTestingValidity) {
    // Two things make this record invalid: it has one boat where two are needed, and that boat's y
    // of 0.9 lies below the bottom edge at 0.7. Decoding takes it all the same and skips the
    // unknown member "note".
    const VistaFit fit = json::decode<VistaFit>(
        R"({"kind": "Lakeside harbor", "bounds": [[0, 0.2], [1, 0.5]], "paint": 1,
            "profile": [1, 2, 3, 4, 5, 6, 7, 8], "boats": [[0.5, 0.9]], "note": "ignored"})");
    EXPECT_EQ(fit, VistaFit(Kind::harbor, rect(0, 0.2, 1, 0.5), 1, {1, 2, 3, 4, 5, 6, 7, 8},
                            Boats{{0.5, 0.9}}));
    EXPECT_FALSE(fit.valid());
    // A null for boats reads as absent, just like a missing key; a null for kind is an error.
    const VistaFit nullBoats = json::decode<VistaFit>(
        R"({"kind": "Hilltop lookout", "bounds": [[0, 0], [1, 1]], "paint": 1, "profile": [],
            "boats": null})");
    EXPECT_FALSE(nullBoats.boats());
}

class VistaDecodingFailure : public testing::TestWithParam<test::Failure> {};

TEST_P(VistaDecodingFailure, NamesTheMember) {
    test::expectFailure<VistaFit>(GetParam());
}

// Each row gives the JSON, the expected kind of error and the path to the member at fault, with
// indexes for list elements. Rows holding just a bad kind show that it is reported ahead of the
// missing members. Kind matches the title exactly, case included, and not the enumerator's name. A
// fraction among the profile's integers is corrupted data, whereas text for paint is a type
// mismatch. A boat with one number lacks its second, hence boats[0][1].
INSTANTIATE_TEST_SUITE_P(
    Members, VistaDecodingFailure,
    testing::Values(
        test::Failure{"kindInAnotherCase", R"({"kind": "Lakeside Harbor"})",
                      json::Error::Kind::dataCorrupted, "kind"},
        test::Failure{"kindCaseName", R"({"kind": "harbor"})", json::Error::Kind::dataCorrupted,
                      "kind"},
        test::Failure{"noKind", R"({"bounds": [[0, 0], [1, 1]]})", json::Error::Kind::keyNotFound,
                      "kind"},
        test::Failure{"kindNull", R"({"kind": null})", json::Error::Kind::valueNotFound, "kind"},
        test::Failure{"noProfile",
                      R"({"kind": "Bamboo walkway", "bounds": [[0, 0], [1, 1]], "paint": 1})",
                      json::Error::Kind::keyNotFound, "profile"},
        test::Failure{"profileOfNumbers",
                      R"({"kind": "Bamboo walkway", "bounds": [[0, 0], [1, 1]], "paint": 1,
                          "profile": [1, 2.5]})",
                      json::Error::Kind::dataCorrupted, "profile[1]"},
        test::Failure{"paintText",
                      R"({"kind": "Bamboo walkway", "bounds": [[0, 0], [1, 1]], "paint": "1"})",
                      json::Error::Kind::typeMismatch, "paint"},
        test::Failure{"boatOfOneNumber",
                      R"({"kind": "Lakeside harbor", "bounds": [[0, 0], [1, 1]], "paint": 1,
                          "profile": [], "boats": [[0.5]]})",
                      json::Error::Kind::valueNotFound, "boats[0][1]"},
        test::Failure{"boatsAnObject",
                      R"({"kind": "Lakeside harbor", "bounds": [[0, 0], [1, 1]], "paint": 1,
                          "profile": [], "boats": {}})",
                      json::Error::Kind::typeMismatch, "boats"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv

/*
 * Tests MeasuredObject, the wrapper that holds one fitted record, using street records made from
 * Fields. Validity combines the record's own test with the unit square, title, bounds and model
 * come from the record, and equality compares contents. In JSON the object has a single key, the
 * case name, whose inner object keeps the record under _0; decoding reverses this and throws
 * json::Error for any other shape.
 */
#include <gtest/gtest.h>

#include <string>

#include "main/analysis/MeasuredObject.h"
#include "tests/main/fits/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::Fields;

MeasuredObject street(geo::Rect bounds) {
    return MeasuredObject(Fields{.bounds = bounds}.fit());
}

TEST(MeasuredObject, IsValidOnlyInsideTheUnitSquare) {
    struct Case {
        const char* what;
        geo::Rect bounds;
        bool valid;
    };
    // An edge is the origin plus the size: 0.5 + 0.6 = 1.1 is outside, while 0 + 1 = 1 still
    // counts as inside.
    const Case cases[] = {
        {"inside", {{0.2, 0.1}, {0.6, 0.8}}, true},
        {"touching every edge", {{0, 0}, {1, 1}}, true},
        {"past the right edge", {{0.5, 0.1}, {0.6, 0.5}}, false},
        {"past the bottom edge", {{0.1, 0.5}, {0.5, 0.6}}, false},
        {"above the top", {{0.1, -0.1}, {0.5, 0.5}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(street(c.bounds).valid(), c.valid) << c.what;
    // The record's own test comes first: a street record needs sides of at least 0.04 (and
    // tests the unit square itself, so every row above is refused by it too).
    EXPECT_FALSE(street({{0.2, 0.2}, {0.02, 0.5}}).valid());
    // The bounds are the defaults here, so the paint alone refuses: 0x1000000 is one more than
    // 0xFFFFFF, the largest 24-bit value.
    EXPECT_FALSE(MeasuredObject(Fields{.paint = 0x1000000}.fit()).valid());
}

TEST(MeasuredObject, ForwardsTheRecordsInterface) {
    const MeasuredObject object(Fields{.structure = test::Structure::arch}.fit());
    EXPECT_EQ(object.title(), "Shopping street arch");
    EXPECT_EQ(object.caseName(), "street");
    EXPECT_EQ(object.bounds(), (geo::Rect{{0.2, 0.1}, {0.6, 0.8}}));
    EXPECT_EQ(object.model()->name(), "Shopping street arch");
    // Two records built separately from the same fields compare equal, so equality does not depend
    // on identity.
    EXPECT_EQ(object, MeasuredObject(Fields{.structure = test::Structure::arch}.fit()));
    EXPECT_NE(object, MeasuredObject(Fields{.structure = test::Structure::bridge}.fit()));
}

TEST(MeasuredObject, CodesAsOneCaseHoldingTheRecord) {
    const MeasuredObject object(Fields{}.fit());
    const std::string record = json::encode(Fields{}.fit());
    const std::string text = json::encode(object);
    EXPECT_EQ(text, "{\"street\":{\"_0\":" + record + "}}");
    EXPECT_EQ(json::decode<MeasuredObject>(text), object);
    // Keys that are no case name are ignored, in the outer and the inner object.
    EXPECT_EQ(
        json::decode<MeasuredObject>("{\"note\":1,\"street\":{\"x\":[],\"_0\":" + record + "}}"),
        object);
}

TEST(MeasuredObject, RefusesAnythingButOneCase) {
    const std::string record = json::encode(Fields{}.fit());
    struct Case {
        std::string text;
        json::Error::Kind kind;
    };
    // Unknown keys are ignored, so the second row has no case left, just like the first, and both
    // are a type mismatch. Once the case is known, a missing _0 or a missing field inside the
    // record is reported as a missing key instead.
    const Case cases[] = {
        {"{}", json::Error::Kind::typeMismatch},
        {"{\"unknown\":{\"_0\":" + record + "}}", json::Error::Kind::typeMismatch},
        {"{\"street\":{}}", json::Error::Kind::keyNotFound},
        {"{\"street\":{\"_0\":{}}}", json::Error::Kind::keyNotFound},
        {"[]", json::Error::Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        try {
            json::decode<MeasuredObject>(c.text);
            // Reached only if decoding returned, which for these texts is the failure.
            ADD_FAILURE() << c.text;
        } catch (const json::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.text;
            // An array is not an object at all, so its mismatch is not held to the message about
            // the number of keys.
            if (c.kind == json::Error::Kind::typeMismatch && c.text != "[]") {
                EXPECT_EQ(e.description(), json::invalidNumberOfKeys) << c.text;
            }
        }
    }
}

}  // namespace
}  // namespace qv

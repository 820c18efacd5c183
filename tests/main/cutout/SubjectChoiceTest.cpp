/*
 * Checks how a choice of subject travels through JSON and when two choices count as equal. Three
 * tests run tables of rows: choices with their exact text, odd but accepted input, and malformed
 * input with the expected error kind and path. The last test covers equality and payloads that
 * cannot be encoded. The malformed rows are decoded through a wrapper object, so each expected
 * path begins with its key, "choice".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "main/cutout/SubjectChoice.h"
#include "platform/json/Coding.h"

namespace qv {
namespace {

// The choice as the private caption file holds it, to see the paths of nested errors.
struct Caption {
    SubjectChoice choice;
    void encode(json::ObjectWriter& out) const { out.field("choice", choice); }
    static Caption decode(const json::ObjectReader& in) {
        return {in.field<SubjectChoice>("choice")};
    }
};

TEST(SubjectChoice, EachCaseHasItsExactJsonForm) {
    struct Case {
        SubjectChoice choice;
        // The text has to match to the byte, so whole numbers carry a fraction: 2 is written as
        // 2.0. A crop with a negative width keeps it as given, [-1.0,3.0], and is not standardized
        // on the way out.
        const char* json;
    } cases[] = {
        {SubjectChoice::automatic(), R"({"automatic":{}})"},
        {SubjectChoice::subject({0.25, 0.75}), R"({"subject":{"_0":[0.25,0.75]}})"},
        {SubjectChoice::crop({{0.1, 0.2}, {0.5, 0.25}}),
         R"({"crop":{"_0":[[0.1,0.2],[0.5,0.25]]}})"},
        {SubjectChoice::crop({{-0.5, 2}, {-1, 3}}), R"({"crop":{"_0":[[-0.5,2.0],[-1.0,3.0]]}})"},
        {SubjectChoice::frame(), R"({"frame":{}})"},
    };
    // Each row runs both ways, so a change to the written form and a change to the reader both
    // show up here.
    for (const auto& c : cases) {
        EXPECT_EQ(json::encode(c.choice), c.json);
        const auto back = json::decode<SubjectChoice>(c.json);
        EXPECT_EQ(back, c.choice) << c.json;
        EXPECT_EQ(back.kind(), c.choice.kind());
    }
    EXPECT_EQ(SubjectChoice().kind(), SubjectChoice::Case::automatic);
}

TEST(SubjectChoice, DecodingReadsOnlyCaseKeys) {
    const auto point = json::decode<SubjectChoice>(R"({"subject":{"_0":[0.25,0.75]}})").point();
    ASSERT_TRUE(point);
    EXPECT_EQ(point->x, 0.25);  // a quarter of the width from the left
    EXPECT_EQ(point->y, 0.75);  // three quarters of the height down from the top

    // Keys that name no case are skipped, and "Frame" with a capital is such a key. A payload
    // under "automatic" is ignored, and numbers past the second in a pair are dropped: [1,2,3]
    // reads as the point 1, 2.
    struct Case {
        const char* json;
        SubjectChoice expected;
    } accepted[] = {
        {R"({"frame":{},"note":"x"})", SubjectChoice::frame()},
        {R"({"automatic":{"_0":5}})", SubjectChoice::automatic()},
        {R"({"subject":{"_0":[1,2,3]},"Frame":{}})", SubjectChoice::subject({1, 2})},
        {R"({"crop":{"_0":[[0,0,9],[1,1,9]]}})", SubjectChoice::crop({{0, 0}, {1, 1}})},
    };
    for (const auto& c : accepted)
        EXPECT_EQ(json::decode<SubjectChoice>(c.json), c.expected) << c.json;
}

TEST(SubjectChoice, MalformedChoicesFailWithTheirKindAndPath) {
    using Kind = json::Error::Kind;
    // No case key, two case keys and an unknown key alone share this description. Rows with an
    // empty description leave the text unchecked and compare only kind and path.
    const std::string one(json::invalidNumberOfKeys);
    struct Case {
        const char* choice;
        Kind kind;
        const char* path;
        std::string description;
    } failures[] = {
        {R"({})", Kind::typeMismatch, "choice", one},
        {R"({"automatic":{},"frame":{}})", Kind::typeMismatch, "choice", one},
        {R"({"other":{}})", Kind::typeMismatch, "choice", one},
        {R"({"subject":{}})", Kind::keyNotFound, "choice.subject._0", ""},
        {R"({"subject":{"_0":null}})", Kind::valueNotFound, "choice.subject._0", ""},
        {R"({"subject":{"_0":[0.5]}})", Kind::valueNotFound, "choice.subject._0[1]", ""},
        {R"({"subject":{"_0":{"x":0,"y":0}}})", Kind::typeMismatch, "choice.subject._0", ""},
        {R"({"crop":{"_0":[[0,0]]}})", Kind::valueNotFound, "choice.crop._0[1]", ""},
        {R"({"crop":{"_0":[[0,0],[1,"1"]]}})", Kind::typeMismatch, "choice.crop._0[1][1]", ""},
        {R"({"crop":{"_0":[0,0,1,1]}})", Kind::typeMismatch, "choice.crop._0[0]", ""},
        {R"({"automatic":true})", Kind::typeMismatch, "choice.automatic", ""},
        {R"({"frame":null})", Kind::valueNotFound, "choice.frame", ""},
        {R"("frame")", Kind::typeMismatch, "choice", ""},
    };
    // An index in a path names the element that failed. A pair with one number fails at the absent
    // element, _0[1], while a string as second number of the second pair fails at _0[1][1].
    for (const auto& f : failures) {
        const std::string text = std::string(R"({"choice":)") + f.choice + "}";
        try {
            json::decode<Caption>(text);
            // Reached only when decoding did not throw; the loop still goes on to the remaining
            // rows.
            ADD_FAILURE() << "decoded " << text;
        } catch (const json::Error& e) {
            EXPECT_EQ(e.kind(), f.kind) << text;
            EXPECT_EQ(json::pathText(e.path()), f.path) << text;
            if (!f.description.empty()) {
                EXPECT_EQ(e.description(), f.description) << text;
            }
        }
    }
}

TEST(SubjectChoice, EqualityIsSameCaseAndEqualPayload) {
    const double nan = std::nan("");
    EXPECT_NE(SubjectChoice::automatic(), SubjectChoice::frame());
    EXPECT_NE(SubjectChoice::subject({0, 0}), SubjectChoice::crop({{0, 0}, {0, 0}}));
    EXPECT_NE(SubjectChoice::subject({0.5, 0.5}), SubjectChoice::subject({0.5, 0.25}));
    // NaN differs from itself, so even two choices built alike are unequal.
    EXPECT_NE(SubjectChoice::subject({nan, 0}), SubjectChoice::subject({nan, 0}));
    // Rects compare standardized, as rectangle equality does.
    EXPECT_EQ(SubjectChoice::crop({{1, 1}, {-1, -1}}), SubjectChoice::crop({{0, 0}, {1, 1}}));
    EXPECT_NE(SubjectChoice::crop({{0, 0}, {1, 1}}), SubjectChoice::crop({{0, 0}, {1, 2}}));
    // Non-finite payloads never reach a caption file.
    EXPECT_THROW(json::encode(SubjectChoice::subject({nan, 0})), json::Error);
    EXPECT_THROW(json::encode(SubjectChoice::crop(geo::Rect::null())), json::Error);
}

}  // namespace
}  // namespace qv

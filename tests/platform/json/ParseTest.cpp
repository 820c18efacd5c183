/*
 * Holds the JSON reader to its contract by feeding texts through parse: the depth limit,
 * strictness, the split between integers and doubles, and agreement of the text and byte entry
 * points. Refusals must arrive as Error, and the depth test also looks at its kind and path. A
 * small helper builds the nested texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json/Coding.h"
#include "platform/json/Value.h"

namespace qv::json {
namespace {

// Depth here counts repeats of the opener, not levels: 32 repeats of {"a":[ open 64 levels,
// exactly the default limit.
std::string nested(int depth, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "0";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonParse, DepthLimitCountsArraysAndObjects) {
    EXPECT_NO_THROW(parse(nested(64, "[", "]")));
    EXPECT_NO_THROW(parse(nested(32, "{\"a\":[", "]}")));
    for (const std::string& text :
         {nested(65, "[", "]"), nested(65, "{\"k\":", "}"), nested(33, "[{\"a\":", "}]") + ""}) {
        try {
            parse(text);
            ADD_FAILURE() << "accepted depth " << text.size();
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::dataCorrupted);
            EXPECT_TRUE(e.path().empty());
        }
    }
    // The limit is the caller's to choose.
    EXPECT_THROW(parse(nested(3, "[", "]"), Limits{2}), Error);
    // A far deeper document fails cleanly instead of exhausting the stack.
    EXPECT_THROW(parse(std::string(1'000'000, '[')), Error);
}

TEST(JsonParse, RejectsWhatIsNotOneStrictJsonValue) {
    // Besides syntax slips this covers numbers too large for a double (1e400) and broken UTF-8: a
    // lone FF byte, and C0 AF, an overlong form of the slash.
    const char* bad[] = {
        "",           "1e400",        "-1e400",  "NaN",       "Infinity",       "[1,]",
        "{\"a\":1,}", "01",           "1.",      "[1] x",     "{'a':1}",        "\"\\x41\"",
        "\"a\xff\"",  "\"\xc0\xaf\"", "// c\n1", "{\"a\" 1}", "\"unterminated", "tru",
    };
    for (const char* text : bad) {
        EXPECT_THROW(parse(text), Error) << text;
    }
    EXPECT_NO_THROW(parse(" \t\r\n{\"a\" : [ 1 , 2 ] }\n"));
    EXPECT_EQ(parse("\"\\u00e9\\/\"").get<std::string>(), "\xc3\xa9/");
}

TEST(JsonParse, IntegralLiteralsAreStoredAsExactIntegers) {
    // The value decides, not the spelling: 120000e-4 has an exponent yet equals 12, so it must be
    // stored as an integer.
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"2.0", 2},
        {"2e3", 2000},
        {"-1.5e1", -15},
        {"9007199254740993.0", 9007199254740993},  // not representable as a double
        {"9223372036854775807.0", 9223372036854775807},
        {"-9223372036854775808.0", INT64_MIN},
        {"0.0", 0},
        {"120000e-4", 12},
    };
    for (const auto& c : cases) {
        const Value v = parse(c.text);
        ASSERT_TRUE(v.is_number_integer()) << c.text;
        EXPECT_EQ(v.get<std::int64_t>(), c.value) << c.text;
    }
    // Fractions, values outside Int64 and negative zero stay doubles.
    for (const char* text : {"2.5", "1e-400", "9223372036854775808.0", "1e19", "-0.0"}) {
        // 1e-400 is too small for a double yet is accepted, and 9223372036854775808.0 is one past
        // the largest Int64.
        EXPECT_TRUE(parse(text).is_number_float()) << text;
    }
    // The sign bit is checked because -0.0 compares equal to 0.0.
    EXPECT_TRUE(std::signbit(fromValue<double>(parse("-0.0"))));
}

TEST(JsonParse, BytesEntryPointReadsTheSameDocument) {
    const std::string text = "{\"asset\":{\"version\":\"2.0\"}}";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(parse(bytes), parse(text));
}

}  // namespace
}  // namespace qv::json

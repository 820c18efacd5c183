/*
 * Pins down the exact bytes the JSON writer produces, and the Base64 coder next to it. Ordered
 * values, strings and numbers are written and compared with literal texts, and several results are
 * parsed or decoded again to show that nothing was lost. Text that JSON cannot carry, such as
 * invalid UTF-8 or a NaN, has to raise Error instead of being written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/json/Base64.h"
#include "platform/json/Coding.h"
#include "platform/json/Value.h"

namespace qv::json {
namespace {

TEST(JsonWrite, CompactKeepsFieldOrderAndGiftFormSortsEveryObject) {
    OrderedValue v = OrderedValue::object();
    v["zeta"] = "a/b";
    v["Alpha"] = OrderedValue::object();
    v["Alpha"]["b"] = 1;
    // An object inside an array inside an object: the sorted form has to reach it too, turning y,
    // x into x, y.
    v["Alpha"]["a"] = OrderedValue::array({OrderedValue{{"y", 1}, {"x", 2}}});
    v["\xc3\xa9"] = "\xf0\x9f\x8d\xb5";
    v["alpha"] = true;
    // The compact form also escapes the slash as \/, which the gift form below leaves bare.
    EXPECT_EQ(write(v, Format::compact),
              "{\"zeta\":\"a\\/b\",\"Alpha\":{\"b\":1,\"a\":[{\"y\":1,\"x\":2}]},"
              "\"\xc3\xa9\":\"\xf0\x9f\x8d\xb5\",\"alpha\":true}");
    // Byte order: upper case before lower case, multi-byte UTF-8 last.
    EXPECT_EQ(write(v, Format::giftFile),
              "{\"Alpha\":{\"a\":[{\"x\":2,\"y\":1}],\"b\":1},\"alpha\":true,\"zeta\":\"a/b\","
              "\"\xc3\xa9\":\"\xf0\x9f\x8d\xb5\"}");
}

TEST(JsonWrite, StringsEscapeOnlyWhatJsonRequiresAndMustBeUtf8) {
    EXPECT_EQ(write(OrderedValue("q\"b\\ \b\f\n\r\t\x01\x1f\x7f"), Format::giftFile),
              "\"q\\\"b\\\\ \\b\\f\\n\\r\\t\\u0001\\u001f\x7f\"");
    // In turn: a byte that never occurs in UTF-8, a two-byte sequence cut short, an overlong
    // slash, the surrogate U+D800, and U+110000, one past the last code point.
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
        try {
            write(OrderedValue(bad));
            ADD_FAILURE() << "wrote invalid UTF-8";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::invalidValue);
        }
    }
    // Every written document reads back as the same document.
    const std::string text = write(OrderedValue("\x01/\xe2\x80\xa8\""));
    EXPECT_EQ(parse(text).get<std::string>(), "\x01/\xe2\x80\xa8\"");
}

TEST(JsonWrite, DoublesAreShortestRoundTripInNlohmannsLayout) {
    // The layout switches to an exponent at 1e15 and below 0.0001, and the exponent has at least
    // two digits, so 1e-5 becomes 1e-05. Whole numbers keep a trailing .0, which marks them as
    // doubles in the text.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {100, "100.0"},
        {1e14, "100000000000000.0"},
        {1e15, "1e+15"},
        {123456789012345.6, "123456789012345.6"},
        {0.0001, "0.0001"},
        {1e-5, "1e-05"},
        {-2.5e-7, "-2.5e-07"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {1700000000.0, "1700000000.0"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text);
        const double back = parse(c.text).get<double>();
        // Needed beside the equality check, which cannot tell -0.0 from 0.0.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.text;
        EXPECT_EQ(back, c.value) << c.text;
    }
    // A float field is written from the float itself.
    EXPECT_EQ(encode(0.1f), "0.1");
    // 16777217 is 2^24 + 1, which no float holds; the literal itself already rounds to 16777216.
    EXPECT_EQ(encode(16777217.0f), "16777216.0");
    EXPECT_EQ(encode(std::numeric_limits<float>::max()), "3.4028235e+38");
    EXPECT_EQ(decode<float>(encode(std::numeric_limits<float>::max())),
              std::numeric_limits<float>::max());
    EXPECT_THROW(write(OrderedValue(std::nan(""))), Error);
    EXPECT_THROW(numberText(-std::numeric_limits<double>::infinity()), Error);
    EXPECT_EQ(encode(std::int64_t{INT64_MIN}), "-9223372036854775808");
}

// Unlike numberText, this form spells out 1e20 in full and gives words for NaN and infinity
// instead of throwing.
TEST(JsonWrite, TextFormOfADouble) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.55, "0.55"},
        {1700000000.0, "1700000000.0"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {9.9e-5, "9.9e-05"},
        {-1.5e-7, "-1.5e-07"},
        {0.0, "0.0"},
        {-2.0, "-2.0"},
        {1e20, "100000000000000000000.0"},
        {std::nan(""), "nan"},
        {-HUGE_VAL, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(doubleText(c.value), c.text);
}

TEST(JsonBase64, StandardPaddedAndStrict) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    } good[] = {
        {"", {}},
        {"AA==", {0}},
        {"AAE=", {0, 1}},
        {"AAEC", {0, 1, 2}},
        {"+/+/", {0xfb, 0xff, 0xbf}},
        {"/w==", {0xff}},
        {"AAECAw==", {0, 1, 2, 3}},
    };
    for (const auto& c : good) {
        // Empty text is a success that yields no bytes, distinct from the false result the
        // malformed texts below must give.
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
        EXPECT_EQ(base64Encode(c.bytes), c.text);
    }
    // Besides wrong lengths and padding, this refuses leftover bits that are not zero: in AB== the
    // B stands for 000001, but one byte uses only its top two bits, so the lower four must be
    // zero. AAF= fails likewise in its last two bits.
    const char* bad[] = {"A",
                         "AA",
                         "AA=",
                         "AAA",
                         "A===",
                         "====",
                         "AB==",
                         "AAF=",
                         "AA==AA==",
                         "AA=A",
                         "AA AA==",
                         "AAEC\n",
                         "-_==",
                         "AAE*",
                         "AAECAw=",
                         "AAECAw===",
                         "\xc3\xa9\x41\x41"};
    for (const char* text : bad) EXPECT_FALSE(base64Decode(text)) << text;
}

}  // namespace
}  // namespace qv::json

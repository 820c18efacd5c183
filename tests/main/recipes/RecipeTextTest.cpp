/*
 * Checks the lowest layer of recipe reading: splitting text into numbered lines, splitting a line
 * into tokens, and converting tokens to numbers. Expected values pin down the edges of each rule,
 * such as which Unicode characters separate, which number spellings are accepted and where ranges
 * end. Two small helpers reduce lines and tokens to lists of strings so that whole results can be
 * compared at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "main/recipes/RecipeText.h"

namespace qv {
namespace {

// Drops the line numbers, which the first test checks separately.
std::vector<std::string> lineTexts(std::string_view text) {
    std::vector<std::string> result;
    for (const auto& line : RecipeText::lines(text)) result.emplace_back(line.text);
    return result;
}

std::vector<std::string> tokenTexts(std::string_view line) {
    std::vector<std::string> result;
    for (const auto t : RecipeText::tokens(line)) result.emplace_back(t);
    return result;
}

using Strings = std::vector<std::string>;

TEST(RecipeTextTest, EveryLineBreakCharacterEndsALine) {
    // CR LF is two breaks; so are the vertical tab, form feed, NEL and the Unicode separators.
    EXPECT_EQ(lineTexts("a\r\nb"), (Strings{"a", "", "b"}));
    EXPECT_EQ(lineTexts("a\nb\rc\vd\fe"), (Strings{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(lineTexts("a\u0085b\u2028c\u2029d"), (Strings{"a", "b", "c", "d"}));
    // The number of lines is the number of breaks plus one, so an empty text still has one empty
    // line and a final break leaves an empty line after it.
    EXPECT_EQ(lineTexts(""), (Strings{""}));
    EXPECT_EQ(lineTexts("x\n"), (Strings{"x", ""}));
    const auto lines = RecipeText::lines("one\r\ntwo\r\nthree");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].number, 3);
    EXPECT_EQ(lines[2].text, "two");
    EXPECT_EQ(lines[4].number, 5);
}

TEST(RecipeTextTest, ALoneByteThatIsNoCharacterStaysInItsLine) {
    // 0xC2 0x85 is NEL, but a bare 0x85 is an ill-formed byte, not a line break.
    EXPECT_EQ(lineTexts("a\x85z"), (Strings{"a\x85z"}));
    // C2 A0 is the UTF-8 form of the no-break space and separates; A0 alone, checked next, is an
    // ordinary byte of its token. The z after each escape matters: a hex digit there would be read
    // as part of the escape.
    EXPECT_EQ(tokenTexts("a\xC2\xA0z"), (Strings{"a", "z"}));
    EXPECT_EQ(tokenTexts("a\xA0z"), (Strings{"a\xA0z"}));
}

TEST(RecipeTextTest, TokensSplitAtUnicodeWhiteSpaceAndStopAtComments) {
    EXPECT_EQ(tokenTexts("  box  wood\t1 2 "), (Strings{"box", "wood", "1", "2"}));
    // No-break space, ideographic space, en quad and the narrow no-break space separate tokens.
    EXPECT_EQ(tokenTexts("at\u00A01\u30002\u20003\u202F4"), (Strings{"at", "1", "2", "3", "4"}));
    // Zero-width space and the BOM are not white space.
    EXPECT_EQ(tokenTexts("a\u200Bb \uFEFFc"), (Strings{"a\u200Bb", "\uFEFFc"}));
    EXPECT_EQ(tokenTexts("box wood 1 # 2 3"), (Strings{"box", "wood", "1"}));
    // A comment needs no space before it, so the token ends right at the #.
    EXPECT_EQ(tokenTexts("paint wood 8b5a2b#glow"), (Strings{"paint", "wood", "8b5a2b"}));
    EXPECT_EQ(tokenTexts("# only a comment"), Strings{});
    EXPECT_EQ(tokenTexts(" \t "), Strings{});
}

// An empty value means that the token must be rejected, which keeps a rejection distinct from a
// valid 0.
struct NumberCase {
    const char* name;
    const char* token;
    std::optional<double> value;
};

// Names the case in test names and failure messages.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class RecipeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RecipeNumberTest, Converts) {
    const auto& c = GetParam();
    const auto value = RecipeText::number(c.token);
    // Stops the test on a mismatch, so the comparison below never dereferences an empty expected
    // value.
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.token;
    if (value) {
        EXPECT_EQ(*value, *c.value) << c.token;
    }
}

// Both ends of the range -10000 to 10000 are accepted, and the next steps outside are not. Too
// small a value becomes 0, whereas too large a one is refused. At least one digit is needed,
// before or after the point, and an exponent needs digits of its own. Spellings that the C
// library's strtod would take, such as inf, nan and 0x10, are refused.
INSTANTIATE_TEST_SUITE_P(
    Tokens, RecipeNumberTest,
    ::testing::Values(
        NumberCase{"zero", "0", 0.0}, NumberCase{"exponent", "1e3", 1000.0},
        NumberCase{"tenThousand", "10000", 10000.0},
        NumberCase{"minusTenThousand", "-10000", -10000.0},
        NumberCase{"tenThousandAsExponent", "1e4", 10000.0},
        NumberCase{"pastTenThousand", "10000.5", std::nullopt},
        NumberCase{"pastMinusTenThousand", "-10000.001", std::nullopt},
        NumberCase{"plusSign", "+2.5", 2.5}, NumberCase{"noIntegerDigits", "-.5", -0.5},
        NumberCase{"noFractionDigits", "5.", 5.0}, NumberCase{"capitalExponent", "2.5E-1", 0.25},
        NumberCase{"underflowIsZero", "1e-400", 0.0}, NumberCase{"overflow", "1e400", std::nullopt},
        NumberCase{"plusMinus", "+-2", std::nullopt}, NumberCase{"twoMinus", "--2", std::nullopt},
        NumberCase{"signAlone", "+", std::nullopt}, NumberCase{"pointAlone", ".", std::nullopt},
        NumberCase{"exponentWithoutDigits", "1e", std::nullopt},
        NumberCase{"exponentSignWithoutDigits", "1e+", std::nullopt},
        NumberCase{"twoPoints", "1.2.3", std::nullopt},
        NumberCase{"decimalComma", "1,5", std::nullopt}, NumberCase{"word", "wood", std::nullopt},
        NumberCase{"infinity", "inf", std::nullopt}, NumberCase{"notANumber", "nan", std::nullopt},
        NumberCase{"hexadecimal", "0x10", std::nullopt},
        NumberCase{"arabicIndicDigit", "\u0663", std::nullopt},
        NumberCase{"empty", "", std::nullopt}),
    ::testing::PrintToStringParamName());

TEST(RecipeTextTest, HexIntegersFollowTheSignedRadix16Rules) {
    EXPECT_EQ(RecipeText::hexInteger("8b5a2b"), 0x8b5a2b);
    EXPECT_EQ(RecipeText::hexInteger("8B5A2B"), 0x8b5a2b);
    EXPECT_EQ(RecipeText::hexInteger("+ff"), 0xff);
    EXPECT_EQ(RecipeText::hexInteger("-ff"), -0xff);
    // The two limits differ by one in magnitude: 8000000000000000 is valid with a minus sign but
    // appears in the rejected list without one.
    EXPECT_EQ(RecipeText::hexInteger("7fffffffffffffff"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(RecipeText::hexInteger("-8000000000000000"),
              std::numeric_limits<std::int64_t>::min());
    // Twenty digits are fine here, so overflow depends on the value and not on the length.
    EXPECT_EQ(RecipeText::hexInteger("00000000000000000001"), 1);
    // 10000000000000000 is 2^64, which would wrap to 0 in 64-bit arithmetic if overflow went
    // unnoticed. A trailing space is rejected too, so the whole token must be used up.
    for (const char* bad : {"8000000000000000", "10000000000000000", "0x10", "", "+", "-", "g",
                            "12 ", "+-1", "\u0661"})
        EXPECT_EQ(RecipeText::hexInteger(bad), std::nullopt) << bad;
}

TEST(RecipeTextTest, WholeNumbers) {
    EXPECT_TRUE(RecipeText::isWholeNumber(2.0));
    // Negative values count as whole, so a caller that wants a number of copies must check the
    // range as well.
    EXPECT_TRUE(RecipeText::isWholeNumber(-64.0));
    EXPECT_FALSE(RecipeText::isWholeNumber(2.5));
    EXPECT_FALSE(RecipeText::isWholeNumber(1e-9));
    EXPECT_FALSE(RecipeText::isWholeNumber(std::numeric_limits<double>::infinity()));
}

TEST(RecipeTextTest, Utf8Validation) {
    EXPECT_TRUE(RecipeText::isValidUTF8("box \u00E9\u2028\U0001F3EF"));
    // A correctly encoded U+FFFD is valid text, so finding that character after decoding does not
    // prove that the input was damaged.
    EXPECT_TRUE(RecipeText::isValidUTF8("\uFFFD"));
    // In order: an overlong form of the slash, a surrogate, a value just above U+10FFFF, a
    // sequence cut short and a lone continuation byte.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"})
        EXPECT_FALSE(RecipeText::isValidUTF8(bad));
}

}  // namespace
}  // namespace qv

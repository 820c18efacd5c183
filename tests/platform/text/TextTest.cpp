/*
 * Checks the text helpers against tables of short strings: counting and cutting by visible
 * character, trimming, finding control characters, natural ordering and strict UTF-8 decoding.
 * Characters outside ASCII are written as escapes, so invisible ones and combining sequences can
 * be read in the source. Malformed bytes appear in several tests because each helper has its own
 * rule for them.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Text.h"

namespace qv::text {
namespace {

TEST(Text, CountsUserPerceivedCharacters) {
    struct Case {
        const char* text;
        std::size_t count;
    };
    // The count is neither bytes nor code points: "e" with three marks is 7 bytes and 4 code
    // points but one character. Regional indicators pair up, so four of them make two flags, and
    // the three jamo join into one syllable.
    const Case cases[] = {
        {"", 0},
        {"Tavin", 5},
        {"e\u0301\u0302\u0303", 1},                         // combining marks
        {"\r\n", 1},                                        // one line break
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // a joined family
        {"\U0001F1EB\U0001F1F7\U0001F1EF\U0001F1F5", 2},    // two flags
        {"\u1112\u1161\u11AB", 1},                          // Hangul jamo
        {"caf\u00E9 \u00E0", 6},
    };
    for (const Case& c : cases) EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

TEST(Text, CutsWholeCharacters) {
    struct Case {
        const char* text;
        std::size_t count;
        const char* prefix;
    };
    // A count past the end gives the whole text, as with 9 for a five-letter name. A cut does not
    // split a cluster, so one character of the family string keeps all its joiners.
    const Case cases[] = {
        {"Tavin", 3, "Tav"},
        {"Tavin", 9, "Tavin"},
        {"Tavin", 0, ""},
        {"e\u0301x", 1, "e\u0301"},                         // with its mark
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467!", 1,  // the whole family
         "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    };
    for (const Case& c : cases) EXPECT_EQ(graphemePrefix(c.text, c.count), c.prefix) << c.text;
}

TEST(Text, TrimsWhiteSpaceAndNewlinesOnly) {
    // Both ends are stripped, including Unicode spaces and line separators, while the space
    // between x and y stays.
    EXPECT_EQ(trimmed(" \t\n\r\v\f\u0085\u00A0\u2028\u3000 x y \u2029\n"), "x y");
    EXPECT_EQ(trimmed("\u200Bx"), "\u200Bx");  // a zero-width space is a format character
    // Text is blank when nothing but white space is in it, so the empty string counts as blank.
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank(" \n\u2003"));
    EXPECT_FALSE(isBlank("\u200B"));
    EXPECT_FALSE(isBlank(" ."));
    // Bytes that are not UTF-8 are never trimmed away.
    EXPECT_EQ(trimmed(" \xff "), "\xff");
}

TEST(Text, FindsControlAndFormatCharacters) {
    struct Case {
        const char* text;
        bool withLineFeeds;  // the answer where line feeds are allowed
        bool without;        // and where they are not
    };
    // The flag changes the answer only for the line feed; a carriage return or tab is reported
    // either way. Format characters such as the joiner and the soft hyphen count too, and
    // malformed UTF-8 is reported as if it held a control.
    const Case cases[] = {
        {"plain words, caf\u00E9", false, false},
        {"two\nlines", false, true},
        {"carriage\rreturn", true, true},
        {"tab\there", true, true},
        {"zero\u200Dwidth joiner", true, true},
        {"soft\u00ADhyphen", true, true},
        {"next\u0085line", true, true},
        {"bidi\u202Eoverride", true, true},
        {"not \xff UTF-8", true, true},
        {"\u2028line separator", false, false},  // a separator, not a control
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsControl(c.text, true), c.withLineFeeds) << c.text;
        EXPECT_EQ(containsControl(c.text, false), c.without) << c.text;
    }
}

// Digit runs compare by value and letters without regard to case. Different spellings can
// therefore be equal, such as 007 and 7, which is why the result is a weak ordering.
TEST(Text, OrdersNamesNaturally) {
    using std::weak_ordering;
    struct Case {
        const char* a;
        const char* b;
        weak_ordering order;
    };
    // The first difference decides: in the last row 9 is less than 10, so the later 2 against 1 no
    // longer matters.
    const Case cases[] = {
        {"IMG_2.jpg", "IMG_10.jpg", weak_ordering::less},
        {"img_2.JPG", "IMG_2.jpg", weak_ordering::equivalent},
        {"file007.png", "file7.png", weak_ordering::equivalent},
        {"2", "10", weak_ordering::less},
        {"a", "a0", weak_ordering::less},
        {"b", "A", weak_ordering::greater},
        {"abc", "abd", weak_ordering::less},
        {"", "a", weak_ordering::less},
        {"\u00C9t\u00E9", "\u00E9T\u00C9", weak_ordering::equivalent},
        // Runs longer than any integer compare by value without overflowing.
        {"x99999999999999999999999", "x100000000000000000000000", weak_ordering::less},
        {"x18446744073709551617", "x18446744073709551616", weak_ordering::greater},
        {"photo 9 (2)", "photo 10 (1)", weak_ordering::less},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(naturalCompare(c.a, c.b), c.order) << c.a << " / " << c.b;
        // The order is antisymmetric.
        const weak_ordering reverse = c.order < 0   ? weak_ordering::greater
                                      : c.order > 0 ? weak_ordering::less
                                                    : weak_ordering::equivalent;
        // Each row is also checked with its arguments swapped, so the table needs a pair in one
        // direction only.
        EXPECT_EQ(naturalCompare(c.b, c.a), reverse) << c.b << " / " << c.a;
    }
}

TEST(Text, DecodesOnlyStrictUtf8) {
    EXPECT_EQ(scalars("a\u00E9\U0001F600"), std::u32string(U"a\u00E9\U0001F600"));
    // In turn: an overlong form, a surrogate, a value above U+10FFFF, a sequence cut short and a
    // lone continuation byte. Each must make the whole decode fail and not yield a replacement
    // character.
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"})
        EXPECT_FALSE(scalars(bad)) << bad;
}

}  // namespace
}  // namespace qv::text

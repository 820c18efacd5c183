/*
 * Checks the text side of HTTP: escaping, form encoding, splitting URLs and request targets, and
 * reading query items. The parsers leave percent escapes in paths and queries as they stand;
 * decoding happens later, on single names and values. Malformed input gives an empty result.
 */
#include <gtest/gtest.h>

#include "platform/http/Http.h"

namespace qv::http {
namespace {

TEST(Escape, KeepsOnlyTheUnreservedCharacters) {
    EXPECT_EQ(escape("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(escape("a+b c&d=e/f?g'h"), "a%2Bb%20c%26d%3De%2Ff%3Fg%27h");
    // Escaping works on bytes: é is two bytes in UTF-8 and gives two escapes.
    EXPECT_EQ(escape("é"), "%C3%A9");
    EXPECT_EQ(formEncode({{"code", "a+b"}, {"redirect_uri", "http://127.0.0.1:5/callback"}}),
              "code=a%2Bb&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fcallback");
    EXPECT_EQ(formEncode({}), "");
}

TEST(ParseURL, ReadsThePartsOfAbsoluteURLs) {
    const auto url = parseURL("HTTPS://Drive.Google.COM:8443/drive/u/0/folders/x%20y?id=1&b#list");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "drive.google.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/drive/u/0/folders/x%20y");
    EXPECT_EQ(url->query, "id=1&b");
    EXPECT_EQ(url->fragment, "list");

    const auto bare = parseURL("http://user@127.0.0.1");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->host, "127.0.0.1");
    EXPECT_EQ(bare->path, "");
    EXPECT_FALSE(bare->port);
    // A missing query is told apart from an empty one, as is a missing port.
    EXPECT_FALSE(bare->query);

    const auto mail = parseURL("mailto:someone@example.com");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->host, "");
}

TEST(ParseURL, RefusesTextOutsideTheURLSet) {
    // Among these, 65536 is one past the largest port and %4 lacks its second digit.
    for (const char* text : {"", "drive.google.com/drive/folders/abc", "://x", "1http://x",
                             "http://x/a b", "http://x/%zz", "http://x/%4", "http://x:65536/",
                             "http://x:8o/", "http://x/<a>", "http://[::1/", "http://x/\xC3\xA9"})
        EXPECT_FALSE(parseURL(text)) << text;
    EXPECT_TRUE(parseURL("http://[::1]:80/"));
}

TEST(ParseRequestTarget, TakesAnAbsolutePathWithItsQuery) {
    const auto target = parseRequestTarget("/callback?code=a%2Bb&state=s");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->path, "/callback");
    EXPECT_EQ(target->query, "code=a%2Bb&state=s");
    EXPECT_FALSE(parseRequestTarget("callback"));
    // Two leading slashes would introduce a host, not a path.
    EXPECT_FALSE(parseRequestTarget("//evil.example/callback"));
    EXPECT_FALSE(parseRequestTarget("/call back"));
}

TEST(QueryItems, DecodesNamesAndValuesAndKeepsPlusSigns) {
    const auto items = queryItems("code=a%2Bb+c&flag&empty=&bad=%zz&x%3Dy=1");
    // Five items go in and four come out: the one with the malformed escape %zz is dropped.
    // Splitting at = comes before decoding, so x%3Dy=1 gives the name x=y.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].name, "code");
    EXPECT_EQ(items[0].value, "a+b+c");
    EXPECT_EQ(items[1].name, "flag");
    EXPECT_FALSE(items[1].value);
    EXPECT_EQ(items[2].value, "");
    EXPECT_EQ(items[3].name, "x=y");
    EXPECT_EQ(percentDecode("%41%62c"), "Abc");
    EXPECT_FALSE(percentDecode("%4"));
}

}  // namespace
}  // namespace qv::http

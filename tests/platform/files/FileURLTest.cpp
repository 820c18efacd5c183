/*
 * Pins how file URLs are written, parsed, split, normalised and coded as JSON. Most tests are
 * tables of path and expected text, and fromPath() is their usual way in. Standardizing works on
 * the text alone, while canonical() consults the disk, so only that test builds real folders and
 * links.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/FileURL.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::files {
namespace {

TEST(FileURL, WritesThePathPercentEncoded) {
    struct Case {
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        {"/", "file:///"},
        {"/Users/me/My Photos", "file:///Users/me/My%20Photos"},
        {"/a/100%/b#c?d", "file:///a/100%25/b%23c%3Fd"},
        {"/keep/-._~!$&'()*+,;=:@", "file:///keep/-._~!$&'()*+,;=:@"},
        {"/caf\u00E9/\"q\"", "file:///caf%C3%A9/%22q%22"},
        {std::string("/raw/\xff\x01", 7), "file:///raw/%FF%01"},  // not UTF-8: still saved
        {"//twice//slashed///", "file:///twice/slashed"},
    };
    for (const Case& c : cases) {
        const FileURL url = FileURL::fromPath(c.path);
        EXPECT_EQ(url.string(), c.text) << c.path;
        EXPECT_EQ(FileURL::parse(c.text), url) << c.text;
    }
}

TEST(FileURL, ReadsOnlyFileURLs) {
    EXPECT_EQ(FileURL::parse("file:///a/b/")->path(), "/a/b");
    // The scheme may be in any case, "localhost" counts as no host, and an escaped slash decodes
    // to an ordinary separator.
    EXPECT_EQ(FileURL::parse("FILE://localhost/a%2fb")->path(), "/a/b");
    EXPECT_EQ(FileURL::parse("file:///a%c3%a9")->path(), "/a\u00E9");
    // Refused are other schemes and hosts, relative forms, queries and fragments, broken escapes
    // and characters that should have been escaped. %00 is refused as well, since a zero byte
    // would end the path in system calls.
    for (const char* bad : {"", "/a/b", "file:", "file:/a", "file://a", "file://server/a",
                            "http:///a", "https://example.com/a.jpg", "file:///a b",
                            "file:///a?query", "file:///a#top", "file:///%", "file:///%4",
                            "file:///%zz", "file:///a%00b", "file:///caf\u00E9", "file:///a\tb"})
        EXPECT_FALSE(FileURL::parse(bad)) << bad;
}

TEST(FileURL, NamesItsComponents) {
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* parent;
    };
    // The extension follows the last dot, unless that dot begins the name or ends it: ".hidden"
    // and "ends." have none, while ".x.quorvel" has one. The root is its own parent.
    const Case cases[] = {
        {"/p/IMG_2.JPG", "IMG_2.JPG", "JPG", "/p"},
        {"/p/a.tar.gz", "a.tar.gz", "gz", "/p"},
        {"/p/.hidden", ".hidden", "", "/p"},
        {"/p/.x.quorvel", ".x.quorvel", "quorvel", "/p"},
        {"/p/README", "README", "", "/p"},
        {"/p/ends.", "ends.", "", "/p"},
        {"/top", "top", "", "/"},
        {"/", "", "", "/"},
    };
    for (const Case& c : cases) {
        const FileURL url = FileURL::fromPath(c.path);
        EXPECT_EQ(url.lastComponent(), c.last) << c.path;
        EXPECT_EQ(url.pathExtension(), c.extension) << c.path;
        EXPECT_EQ(url.parent().path(), c.parent) << c.path;
    }
    EXPECT_EQ(FileURL::fromPath("/p").appending("a b").path(), "/p/a b");
    EXPECT_EQ(FileURL::fromPath("/").appending("x").path(), "/x");
}

TEST(FileURL, StandardizesLexically) {
    struct Case {
        const char* path;
        const char* standardized;
    };
    // ".." at the root stays there, so "/a/../../b" goes to "/", stays at "/" and ends as "/b".
    // Names that merely begin with a dot are kept.
    const Case cases[] = {
        {"/a/./b", "/a/b"},     {"/a/b/..", "/a"},    {"/a/../../b", "/b"}, {"/..", "/"},
        {"/a/.b/c", "/a/.b/c"}, {"/a/...", "/a/..."}, {"/./.", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileURL::fromPath(c.path).standardized().path(), c.standardized) << c.path;
}

TEST(FileURL, CanonicalResolvesTheParentButNotTheFile) {
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "real");
    std::filesystem::create_directory_symlink(temp / "real", temp / "link");
    temp.write("real/photo.jpg", "x");
    std::filesystem::create_symlink(temp / "real/photo.jpg", temp / "real/alias.jpg");
    // The temporary folder may itself lie behind a link, so the expected path is resolved too.
    const std::string real = std::filesystem::canonical(temp / "real").native();

    EXPECT_EQ(temp.url("link/photo.jpg").canonical().path(), real + "/photo.jpg");
    EXPECT_EQ(temp.url("real/./photo.jpg").canonical().path(), real + "/photo.jpg");
    // The last component stays a link, so the alias keeps its own name.
    EXPECT_EQ(temp.url("real/alias.jpg").canonical().path(), real + "/alias.jpg");
    // Without a parent to resolve, the standardized path stands.
    EXPECT_EQ(temp.url("gone/./x.jpg").canonical(), temp.url("gone/x.jpg").standardized());
}

TEST(FileURL, FromARelativePathIsAbsolute) {
    const FileURL url = FileURL::fromPath("some/file.jpg");
    EXPECT_EQ(url.path(), (std::filesystem::current_path() / "some/file.jpg").native());
    EXPECT_EQ(FileURL::fromPath("").path(), std::filesystem::current_path().native());
}

TEST(FileURL, CodesAsItsText) {
    const FileURL url = FileURL::fromPath("/My Photos/a/b.jpg");
    // Slashes are escaped when encoding, but the plain form is accepted when decoding.
    EXPECT_EQ(json::encode(url), "\"file:\\/\\/\\/My%20Photos\\/a\\/b.jpg\"");
    EXPECT_EQ(json::decode<FileURL>("\"file:///My%20Photos/a/b.jpg\""), url);
    try {
        json::decode<FileURL>("\"https://example.com/\"");
        FAIL();
    } catch (const json::Error& e) {
        EXPECT_EQ(e.kind(), json::Error::Kind::dataCorrupted);
    }
}

}  // namespace
}  // namespace qv::files

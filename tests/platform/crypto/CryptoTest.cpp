/*
 * Checks hashing, random seeds and UUIDs against known answers and general properties. Fixed
 * inputs pin down the digest and the text forms; random values are checked for range, shape and
 * the absence of repeats. The UUID tests build on one another: text made from a random one must
 * parse back, and the JSON form is the same text in quotes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/Uuid.h"

namespace qv::crypto {
namespace {

TEST(Sha256, IsLowerCaseHexOfTheDigest) {
    EXPECT_EQ(sha256Hex(std::string_view("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Bytes, not text: a NUL and a byte past ASCII are hashed like any other.
    const std::string bytes("a\0\xff", 3);
    EXPECT_EQ(sha256Hex(bytes).size(), 64u);
    EXPECT_NE(sha256Hex(bytes), sha256Hex(std::string_view("a")));
}

TEST(RandomSeed, StaysInOneToTwoToTheSixtyThreeMinusOne) {
    std::set<std::int64_t> seen;
    // The upper bound needs no check, as it is the largest value the type holds. Repeats among
    // 2000 draws from so wide a range are practically impossible, yet up to nine are let pass.
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t seed = randomSeed();
        ASSERT_GE(seed, 1);
        seen.insert(seed);
    }
    EXPECT_GT(seen.size(), 1990u);
}

TEST(Uuid, RandomOnesAreVersionFourInUpperCase) {
    const Uuid id = Uuid::random();
    const std::string text = id.text();
    ASSERT_EQ(text.size(), 36u);
    // With groups of 8, 4, 4, 4 and 12 digits, index 14 opens the third group and holds the
    // version. Index 19 opens the fourth, whose top two bits are 10 and so leave 8, 9, A or B.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    for (char c : text) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-');
    EXPECT_EQ(Uuid::parse(text), id);
    EXPECT_NE(Uuid::random(), id);
}

TEST(Uuid, ReadsOnlyTheCanonicalFormInEitherCase) {
    const std::string upper = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    ASSERT_TRUE(Uuid::parse(upper));
    EXPECT_EQ(Uuid::parse(upper)->text(), upper);
    EXPECT_EQ(Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), Uuid::parse(upper));
    // In turn: empty, no hyphens, braces, a digit short, an underscore for the last hyphen, a
    // letter that is no hex digit, and a trailing space.
    for (const char* bad :
         {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC_0C247A3E6E5F",
          "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F "})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(Uuid, CodesAsItsText) {
    const auto id = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(json::encode(id), "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"");
    EXPECT_EQ(json::decode<Uuid>("\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\""), id);
    EXPECT_THROW(json::decode<Uuid>("\"not a uuid\""), json::Error);
}

}  // namespace
}  // namespace qv::crypto

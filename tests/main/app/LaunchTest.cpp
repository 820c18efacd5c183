#include <gtest/gtest.h>

#include <fstream>

#include "main/app/Launch.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

struct LaunchCase {
    const char* name;
    std::vector<std::string> arguments;
    bool demo;
    std::vector<std::string> remaining;
    std::size_t gifts;
};

class LaunchArgumentsTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchArgumentsTest, ReadsTheDemoFlagAfterTakingTheGifts) {
    test::TempFolder temp;
    const std::string gift = (temp / "Postcard.quorvel").string();
    std::ofstream(gift) << "gift";
    std::vector<std::string> arguments;
    for (const std::string& a : GetParam().arguments) arguments.push_back(a == "GIFT" ? gift : a);
    const LaunchArguments launch = LaunchArguments::read(arguments);
    EXPECT_EQ(launch.demo, GetParam().demo);
    EXPECT_EQ(launch.remaining, GetParam().remaining);
    ASSERT_EQ(launch.gifts.size(), GetParam().gifts);
    for (const std::string& path : launch.gifts) EXPECT_EQ(path, gift);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchArgumentsTest,
    ::testing::Values(
        LaunchCase{"DemoAlone", {"quorvel", "--demo"}, true, {"quorvel", "--demo"}, 0},
        // The program path is never read: a path ending in "--demo" is an ordinary run.
        LaunchCase{"ProgramPathEndingInDemo", {"/opt/build--demo"}, false, {"/opt/build--demo"}, 0},
        LaunchCase{"ProgramPathIsDemo", {"--demo"}, false, {"--demo"}, 0},
        LaunchCase{"Album",
                   {"quorvel", "--album", "/no/such/folder"},
                   false,
                   {"quorvel", "--album", "/no/such/folder"},
                   0},
        LaunchCase{"DemoAmongOthers",
                   {"quorvel", "--album", "/x", "--demo"},
                   true,
                   {"quorvel", "--album", "/x", "--demo"},
                   0},
        // Gift files leave the line before "--album" is read, so a gift never names the album.
        LaunchCase{
            "GiftBeforeAlbum", {"quorvel", "GIFT", "--album"}, false, {"quorvel", "--album"}, 1},
        LaunchCase{"GiftsWithDemo",
                   {"quorvel", "GIFT", "--demo", "GIFT"},
                   true,
                   {"quorvel", "--demo"},
                   2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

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

// A start that prints and ends: what it prints where, and its status. Every other line runs.
struct AnswerCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<int> status;  // none: the application runs
    const char* output;         // a part of standard output
    const char* error;          // a part of standard error
};

class LaunchAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(LaunchAnswerTest, PrintsUsageOrVersionOnlyWhenAsked) {
    const LaunchArguments launch = LaunchArguments::read(GetParam().arguments);
    ASSERT_EQ(launch.answer.has_value(), GetParam().status.has_value());
    if (!launch.answer) return;
    EXPECT_EQ(launch.answer->status, *GetParam().status);
    const auto contains = [](const std::string& text, const char* part) {
        return *part ? text.find(part) != std::string::npos : text.empty();
    };
    EXPECT_TRUE(contains(launch.answer->output, GetParam().output)) << launch.answer->output;
    EXPECT_TRUE(contains(launch.answer->error, GetParam().error)) << launch.answer->error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchAnswerTest,
    ::testing::Values(
        AnswerCase{"Help", {"/opt/bin/quorvel", "--help"}, 0, "Usage: quorvel [options]", ""},
        AnswerCase{"ShortHelpAmongOthers", {"quorvel", "--demo", "-h"}, 0, "--album <FOLDER>", ""},
        AnswerCase{"Version", {"quorvel", "--version"}, 0, "Quorvel 0.", ""},
        AnswerCase{"ShortVersion", {"quorvel", "-v"}, 0, "Quorvel 0.", ""},
        // The usage goes to standard error; nothing to standard output.
        AnswerCase{"UnknownOption", {"quorvel", "--demi"}, 2, "", "Usage: quorvel"},
        AnswerCase{"UnknownBeatsHelp", {"quorvel", "--help", "--bogus"}, 2, "", "bogus"},
        AnswerCase{"SingleDashDemo", {"quorvel", "-demo"}, 2, "", "Unknown options"},
        AnswerCase{"Demo", {"quorvel", "--demo"}, std::nullopt, "", ""},
        AnswerCase{"Album", {"quorvel", "--album", "/no/such/folder"}, std::nullopt, "", ""},
        // "--album" without its folder is the album reading's to ignore, as before.
        AnswerCase{"AlbumWithoutFolder", {"quorvel", "--album"}, std::nullopt, "", ""},
        AnswerCase{"PlainArgument", {"quorvel", "/no/such/file"}, std::nullopt, "", ""},
        AnswerCase{"ProgramOnly", {"quorvel"}, std::nullopt, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv

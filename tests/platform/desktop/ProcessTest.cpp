/*
 * Feeds made-up /proc stat lines to parseStat, then asks ownIdentity and processInfo about real
 * processes. The live half covers this process and a spawned sleep, so it needs a mounted /proc
 * and a sleep program on the PATH.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/desktop/Process.h"

extern char** environ;

namespace qv::desktop {
namespace {

// Fields 4 to 21 of /proc/<pid>/stat, then the start time and the rest.
std::string stat(std::string_view pidAndName, std::string_view state = "S") {
    std::string text = std::string(pidAndName) + " " + std::string(state);
    // Each filler field holds its own number, so a parser that is one field off reads 21 or 4096
    // as the start time instead of 98765.
    for (int field = 4; field <= 21; ++field) text += " " + std::to_string(field);
    return text + " 98765 4096 12\n";
}

TEST(ProcessStat, CountsFieldsAfterTheLastParenthesis) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> pid;
        char state;
    };
    // The name may hold spaces and parentheses: in "42 (a) S 1 (b))" the state is the Z after the
    // last one, not the S inside. The '?' of the rows without a pid is never compared.
    for (const auto& [text, pid, state] : {
             Case{stat("42 (quorvel)"), 42, 'S'},
             Case{stat("42 (Web Content)", "R"), 42, 'R'},
             Case{stat("42 (a) S 1 (b))", "Z"), 42, 'Z'},
             Case{stat("42 ())"), 42, 'S'},
             Case{"42 (short) S 1 2 3\n", std::nullopt, '?'},
             Case{"(nameless) S 1", std::nullopt, '?'},
             Case{"42 no parentheses", std::nullopt, '?'},
             Case{"", std::nullopt, '?'},
         }) {
        const auto info = parseStat(text);
        ASSERT_EQ(info.has_value(), pid.has_value()) << text;
        if (!info) continue;
        EXPECT_EQ(info->identity.pid, *pid) << text;
        EXPECT_EQ(info->state, state) << text;
        EXPECT_EQ(info->startTicks, 98765u) << text;
    }
}

TEST(ProcessInfo, NamesThisProcess) {
    const AppIdentity me = ownIdentity();
    EXPECT_EQ(me.pid, ::getpid());
    EXPECT_EQ(me.bundle, std::filesystem::read_symlink("/proc/self/exe").string());
    ASSERT_TRUE(me.launched);
    // The margin of 1 tolerates a launch date that comes out slightly ahead of the clock.
    EXPECT_LE(me.launched->sinceReferenceDate, json::Date::now().sinceReferenceDate + 1);
    EXPECT_TRUE(me.matches(ownIdentity()));
}

// Another program is another executable with its own launch date, and a process that has ended
// and been reaped is no process.
TEST(ProcessInfo, NamesAChildAndForgetsItWhenItEnds) {
    pid_t child = 0;
    // The argument list takes pointers to mutable characters, so the strings are arrays and not
    // literals.
    char program[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {program, seconds, nullptr};
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    const auto info = processInfo(child);
    ASSERT_TRUE(info);
    EXPECT_NE(info->identity.bundle, ownIdentity().bundle);
    EXPECT_TRUE(info->identity.bundle->ends_with("/sleep"));
    EXPECT_NEAR(info->identity.launched->sinceReferenceDate, json::Date::now().sinceReferenceDate,
                2);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(processInfo(child));
    // To kill() 0 and -1 stand for many processes, so neither may name one here.
    EXPECT_FALSE(processInfo(0));
    EXPECT_FALSE(processInfo(-1));
}

}  // namespace
}  // namespace qv::desktop

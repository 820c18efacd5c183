#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/launcher/OpenURL.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::launcher {
namespace {

// PATH set to one folder for a scope.
class ScopedPath {
public:
    explicit ScopedPath(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// Whether the browser counts as opened for each way xdg-open may go: a sign-in that waits for a
// browser that never came waits out its whole time.
TEST(OpenURL, TellsWhetherXdgOpenCouldHandTheAddressOn) {
    struct Case {
        const char* what;
        const char* script;  // the body of a stand-in xdg-open; none: there is no xdg-open
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"handed on", "exit 0", "https://accounts.example/sign-in", true},
        {"no browser set up", "exit 3", "https://accounts.example/sign-in", false},
        {"the action failed", "exit 4", "https://accounts.example/sign-in", false},
        {"the browser keeps it", "exec /bin/sleep 5", "http://127.0.0.1:9/", true},
        {"no xdg-open", nullptr, "https://accounts.example/sign-in", false},
        {"not a web address", "exit 0", "/etc/passwd", false},
        {"an option", "exit 0", "--help", false},
    };
    for (const Case& c : cases) {
        test::TempFolder bin;
        if (c.script) {
            const auto script = bin.write("xdg-open", std::string("#!/bin/sh\n") + c.script + "\n");
            ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        }
        const ScopedPath path(bin.path());
        EXPECT_EQ(openURL(c.url), c.opened) << c.what;
    }
}

}  // namespace
}  // namespace qv::launcher

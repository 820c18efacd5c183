/*
 * Checks how folder lookups answer to the environment: an absolute value is used, while an unset,
 * empty or relative one leads to a fallback. Each case changes the variables of the running
 * process, calls the lookup straight after, and compares the path. Since that environment is
 * shared by the whole process, each test puts the old values back at its end, by hand or through a
 * scoped guard, so that later tests see the settings they started with.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/Locations.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

// Sets or unsets one variable for a scope and puts the old value back.
class ScopedVariable {
public:
    // The old value is copied into a string before set runs, because changing the environment may
    // invalidate the pointer getenv returned. An unset variable leaves saved_ empty, which the
    // destructor turns back into an unset.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        set(value);
    }
    ~ScopedVariable() { set(saved_ ? saved_->c_str() : nullptr); }
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(DataHome, FollowsTheBaseDirectoryRules) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string saved = savedData ? savedData : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    struct Case {
        const char* value;  // nullptr: unset
        std::string expected;
    };
    const Case cases[] = {
        {"/data/me", "/data/me"},
        {nullptr, home + "/.local/share"},
        {"", home + "/.local/share"},
        {"relative/data", home + "/.local/share"},
    };
    for (const Case& c : cases) {
        if (c.value)
            setenv("XDG_DATA_HOME", c.value, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(dataHome(), fs::path(c.expected)) << (c.value ? c.value : "(unset)");
    }
    // savedData is only tested for null here, since its text may be gone by now; the copy supplies
    // the value.
    if (savedData)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(BaseFolders, TakeOnlyAnAbsoluteVariable) {
    struct Case {
        const char* variable;
        fs::path (*folder)();
        fs::path fallback;
    };
    const Case folders[] = {
        {"XDG_CONFIG_HOME", configHome, homeFolder() / ".config"},
        {"XDG_CACHE_HOME", cacheHome, homeFolder() / ".cache"},
    };
    for (const Case& f : folders) {
        ScopedVariable variable(f.variable, nullptr);
        EXPECT_EQ(f.folder(), f.fallback) << f.variable << " unset";
        // The same guard is reused for all values, so the destructor still restores what was there
        // before the first change.
        for (const char* ignored : {"", "relative/folder"}) {
            variable.set(ignored);
            EXPECT_EQ(f.folder(), f.fallback) << f.variable << "=" << ignored;
        }
        variable.set("/somewhere/else");
        EXPECT_EQ(f.folder(), fs::path("/somewhere/else")) << f.variable;
    }
}

TEST(RuntimeFolders, FallBackToTheCacheWithoutARuntimeDirectory) {
    ScopedVariable cache("XDG_CACHE_HOME", "/cache");
    ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(runtimeDirectory(), fs::path("/run/user/1000"));
    EXPECT_EQ(privateRuntimeBase(), fs::path("/run/user/1000"));
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // deduce.
    for (const char* missing : {static_cast<const char*>(nullptr), "", "run/user"}) {
        runtime.set(missing);
        EXPECT_EQ(runtimeDirectory(), std::nullopt) << (missing ? missing : "(unset)");
        EXPECT_EQ(privateRuntimeBase(), fs::path("/cache/Quorvel"))
            << (missing ? missing : "(unset)");
    }
}

TEST(ConfigDirectories, KeepAbsoluteEntriesInOrder) {
    struct Case {
        const char* value;  // nullptr: unset
        std::vector<fs::path> expected;
    };
    // Empty and relative entries are dropped without disturbing the order: "/a::relative:/b:"
    // leaves /a, then /b. When nothing absolute remains, the answer is /etc/xdg.
    const Case cases[] = {
        {nullptr, {"/etc/xdg"}},
        {"", {"/etc/xdg"}},
        {"/b:/a", {"/b", "/a"}},
        {"/a::relative:/b:", {"/a", "/b"}},
        {"relative:also/relative", {"/etc/xdg"}},
        {":/only", {"/only"}},
    };
    for (const Case& c : cases) {
        ScopedVariable variable("XDG_CONFIG_DIRS", c.value);
        EXPECT_EQ(configDirectories(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
}  // namespace qv::files

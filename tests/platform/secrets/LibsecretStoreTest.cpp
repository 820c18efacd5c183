/*
 * Tests the secret store against a real keyring daemon while keeping away from the user's own
 * session. A keyring test runs twice: the outer run starts this same binary again, limited to that
 * test, inside a private session bus with a temporary home, and then only judges its exit status
 * and output. An environment variable tells the inner run to carry on to the actual test body. The
 * last test needs no keyring and points the process at a bus that does not exist.
 */
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/secrets/LibsecretStore.h"

extern char** environ;

namespace qv::secrets {
namespace {

namespace fs = std::filesystem;

// Set in the run of this binary that the outer test starts inside its own session.
constexpr const char* kInSession = "QUORVEL_TEST_KEYRING_SESSION";

// Looks for the program in each PATH entry in turn and needs execute permission on it. An unset
// PATH counts as empty and finds nothing.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        const auto colon = rest.find(':');
        // For the last entry colon is npos, and substr then takes all that is left.
        const fs::path candidate = fs::path(rest.substr(0, colon)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

// A status of -1 means the child could not be started or did not exit normally; otherwise it is
// the exit code.
struct Run {
    int status = -1;
    std::string output;
};

// Runs the current test again in a private session bus whose keyring daemon has an unlocked
// login keyring (a throw-away password), all its files in a temporary home.
Run runInKeyringSession() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path home =
        fs::temp_directory_path() / ("quorvel-keyring-" + std::to_string(getpid()));
    fs::create_directories(home / "run");
    // The runtime directory has to be accessible to its owner only.
    fs::permissions(home / "run", fs::perms::owner_all);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // Drops what would lead the child back to the user's bus, display, keyring or files. HOME
        // and the XDG directories it needs are added again below, so no name appears twice.
        if (entry.starts_with("DBUS_") || entry.starts_with("DISPLAY=") ||
            entry.starts_with("WAYLAND_") || entry.starts_with("XDG_") ||
            entry.starts_with("HOME=") || entry.starts_with("GNOME_KEYRING"))
            continue;
        environment.emplace_back(entry);
    }
    for (const auto& [name, value] : {std::pair{"HOME", home},
                                      {"XDG_DATA_HOME", home / "data"},
                                      {"XDG_CONFIG_HOME", home / "config"},
                                      {"XDG_CACHE_HOME", home / "cache"},
                                      {"XDG_RUNTIME_DIR", home / "run"}})
        environment.push_back(std::string(name) + "=" + value.string());
    environment.push_back(std::string(kInSession) + "=1");

    // After sh -c, the binary becomes $0 and the filter $1. The exec replaces the shell, so the
    // test's exit code comes back through dbus-run-session, and && keeps the test from starting if
    // the daemon fails. The link to the binary is resolved here because in the shell it would name
    // the shell.
    const std::vector<std::string> argv{
        "dbus-run-session",
        "--",
        "sh",
        "-c",
        "printf quorvel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
        "exec \"$0\" \"$@\"",
        fs::read_symlink("/proc/self/exe").string(),
        filter};
    // These arrays only point into the strings of argv and environment, which must stay unchanged
    // until the spawn.
    std::vector<char*> args, env;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors share one pipe, so a failure message shows both in the order written.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    Run run;
    char buffer[4096];
    // Reading ends once the last write end is closed, which is why the parent has closed its own
    // first. Waiting for the child before reading could hang, as a full pipe would block it.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, n);
    ::close(pipeFds[0]);
    // posix_spawnp returns an error number directly, and there is a child to wait for only when it
    // returns 0.
    if (spawned == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // With an error code the removal does not throw, so leftover files cannot fail the test.
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return run;
}

// The tool the keyring session needs that is not installed, if any.
std::optional<std::string> missingTool() {
    for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon"})
        if (!onPath(tool)) return tool;
    return std::nullopt;
}

void expectPassesInKeyringSession() {
    const Run run = runInKeyringSession();
    EXPECT_EQ(run.status, 0) << run.output;
    // The exit code alone is not enough: a run that skips its test also exits with 0 but reports
    // no passed test.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;
}

// The outer run of a keyring test starts the inner one in its own session and ends there.
#define QV_IN_KEYRING_SESSION()                                                       \
    if (!std::getenv(kInSession)) {                                                   \
        if (const auto tool = missingTool())                                          \
            GTEST_SKIP() << *tool << " is not installed (scripts/setup installs it)"; \
        expectPassesInKeyringSession();                                               \
        return;                                                                       \
    }

void lockEveryCollection() {
    GError* error = nullptr;
    // The collections must be loaded here, or the list fetched below would be empty and nothing
    // would be locked.
    SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_TRUE(service) << (error ? error->message : "");
    GList* collections = secret_service_get_collections(service);
    secret_service_lock_sync(service, collections, nullptr, nullptr, &error);
    // The list and its entries belong to the caller. They are released before the assertion, which
    // returns from this function on failure.
    g_list_free_full(collections, g_object_unref);
    g_object_unref(service);
    ASSERT_FALSE(error) << error->message;
}

// The tests can share one key because each keyring session starts with a new, empty home.
const SecretKey kKey{"org.quorvel.Quorvel.test", "oauth-credentials"};

TEST(LibsecretStore, KeepsReplacesAndRemovesSecretsInAKeyring) {
    QV_IN_KEYRING_SESSION();
    LibsecretStore store("org.quorvel.Quorvel.Test");
    EXPECT_FALSE(store.load(kKey));
    EXPECT_FALSE(store.peek(kKey).exists);

    // Quotes and a non-ASCII letter show that the text comes back byte for byte.
    const std::string json = R"({"accessToken":"ya29.é","expiresAt":1.5})";
    ASSERT_EQ(store.save(kKey, json, "Quorvel test"), 0);
    EXPECT_EQ(store.load(kKey), json);
    const Presence found = store.peek(kKey);
    EXPECT_TRUE(found.exists);
    EXPECT_EQ(found.secret, json);

    // The same key again replaces the secret. The two loads that follow show that another account,
    // or a store with another name, does not see it.
    ASSERT_EQ(store.save(kKey, "second", "Quorvel test"), 0);
    EXPECT_EQ(store.load(kKey), "second");
    EXPECT_FALSE(store.load({kKey.service, "another account"}));
    EXPECT_FALSE(LibsecretStore("org.quorvel.Quorvel.Other").load(kKey));

    store.remove(kKey);
    EXPECT_FALSE(store.load(kKey));
    EXPECT_FALSE(store.peek(kKey).exists);
    store.remove(kKey);  // nothing left: still fine
}

TEST(LibsecretStore, PeeksAtALockedItemWithoutUnlockingIt) {
    QV_IN_KEYRING_SESSION();
    LibsecretStore store("org.quorvel.Quorvel.Test");
    ASSERT_EQ(store.save(kKey, "hidden", "Quorvel test"), 0);
    // Locking comes after the save, which needs the keyring open.
    lockEveryCollection();
    const Presence locked = store.peek(kKey);
    EXPECT_TRUE(locked.exists);
    // The item is still reported, but its secret stays unread because the keyring is locked.
    EXPECT_FALSE(locked.secret);
}

TEST(LibsecretStore, WithoutASessionBusHoldsNothingAndRefusesToSave) {
    if (std::getenv(kInSession)) GTEST_SKIP() << "runs outside the keyring session";
    // Before libsecret's first use in this process, which reads the address once.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus", 1);
    // The outer runs of the tests above do their keyring work in a child process, so they have not
    // used libsecret in this one.
    LibsecretStore store("org.quorvel.Quorvel.Test");
    EXPECT_FALSE(store.load(kKey));
    EXPECT_FALSE(store.peek(kKey).exists);
    EXPECT_NE(store.save(kKey, "secret", "Quorvel test"), 0);
}

}  // namespace
}  // namespace qv::secrets
